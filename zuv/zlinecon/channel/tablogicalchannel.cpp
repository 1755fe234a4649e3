/*
 * Shows and edits one channel of the live preset: name, colour, gain, delay, polarity, EQs, mute
 * and meters. The constructor builds the widgets first, then gives the EQ model its preset, binds
 * the plain editors through the preset connector with addresses relative to the channel, and
 * connects the signals last. Edits go into the preset, and its change signals lead back to the
 * update methods, which read the preset afresh. Monitoring data takes a separate path and touches
 * just meters and footer. The channel can vanish from the preset while the page lives, so the
 * update methods that read it check for it first.
 */
#include "zuv/zlinecon/channel/tablogicalchannel.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/inputselection.h"
#include "tebik/config/devicefamily.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/zlinecon/controllerwindowlogic.h"
#include "tebil/zlinecon/inputsourcelabel.h"
#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"
#include "zuv/zlinecon/eq/eqsourcetoggle.h"
#include "zuv/zlinecon/eq/eqtableview.h"
#include "zuv/zlinecon/dashboard/outputmetergrid.h"
#include "zuv/zlinecon/channel/yurelcusconconnector.h"
#include "zuv/zlinecon/eq/yureleqgui.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <qwt_scale_widget.h>

namespace ZlineCon {

namespace {

const QString TabGainTag = QStringLiteral("gain");
const QString TabInputTypeTag = QStringLiteral("inputtype");
const QString TabMuteTag = QStringLiteral("mute");
const QString TabEqTag = QStringLiteral("eq");
const QString TabDeviceTag = QStringLiteral("device");
// The number of input levels a complete monitoring record holds; updateMonitoring() treats a list
// of another length as no level at all.
constexpr int TabLevelCount = 12;
// The whole life of the toast, fade included.
constexpr int ToastMs = 5000;

// Sizes passed through here follow the UI scale; a bare number given to a widget does not.
int tabPx(int n)
{
    return Tebik::UiScale::px(n);
}

QPushButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(Tebik::themedIcon(icon, 0));
    button->setFixedSize(tabPx(21), tabPx(21));
    return button;
}

//! The axis title goes into the tool tip: the plot keeps its room for the curves.
void moveAxisTitleToToolTip(QwtPlot *plot, int axis)
{
    QwtScaleWidget *widget = plot->axisWidget(axis);
    if (!widget)
        return;
    // The title has to be copied before the next line clears it.
    widget->setToolTip(widget->title().text());
    widget->setTitle(QString());
}

// The colour comes in by value, so the caller's constant keeps its own alpha.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

// The full-strength EQ colours. onBypassEqToggled() derives the faded ones from these constants,
// never from the colours in use.
const QColor TabLogicalChannel::OwnEqColour(88, 176, 52);
const QColor TabLogicalChannel::InactiveEqColour(100, 100, 100);
const QColor TabLogicalChannel::ExternalEqColour(151, 149, 255);

// The action manager, the phase action and the custom controller connector may be null, and the
// page then goes without their functions. The preset and the sync manager are used without a check
// and must outlive the page's use of them.
TabLogicalChannel::TabLogicalChannel(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager,
                                     Tebil::Cus::DeviceWatcher *watcher, YurelCusConConnector *cusConConnector,
                                     const Tebik::DeviceConfigRepo *repository, QAction *showPhaseAction,
                                     ActionManager *actionManager, Tebik::TIAddr channel, QWidget *parent)
    : ChannelPage(channel, parent)
    , mPreset(preset)
    , mSyncManager(syncManager)
    , mWatcher(watcher)
    , mCusConConnector(cusConConnector)
    , mRepository(repository)
    , mShowPhaseAction(showPhaseAction)
    , mActionManager(actionManager)
    , mEqModel(new Amp2EqTableModel(watcher, repository, this))
    , mConnector(new Tebik::UiPresetConnector(preset, this))
    , mAddEqAction(new QAction(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-add"), 1),
                               tr("Add EQ"), this))
    , mShowPhaseBox(new QCheckBox(tr("Show Phase"), this))
    , mToast(new QLabel(tr("Settings have been copied to your clipboard"), this))
    , mToastEffect(new QGraphicsOpacityEffect(mToast))
    , mToastAnimation(new QPropertyAnimation(mToastEffect, "opacity", this))
{
    // Must come first: the code below works on the widgets created there.
    buildForm();
    const Tebik::TIAddr &address = channelAddress();
    // The editors are bound further down with addresses relative to this one, so the single tag
    // "gain" there means this channel's gain.
    mConnector->setBaseAddress(address);
    mBodyLayout->setContentsMargins(tabPx(10), tabPx(10), 0, tabPx(10));

    auto *settingsMenu = new QMenu(this);
    // A greyed entry says why in its tool tip.
    settingsMenu->setToolTipsVisible(true);
    // Without an action manager the menu stays empty, and copy and paste below are null, which
    // also leaves out their shortcuts and the toast.
    if (mActionManager)
        settingsMenu->addActions(mActionManager->actionsFor(address));
    mSettingsButton->setMenu(settingsMenu);
    QAction *copy = mActionManager ? mActionManager->copyAction(address) : nullptr;
    QAction *paste = mActionManager ? mActionManager->pasteAction(address) : nullptr;
    if (copy) {
        mCopyButton->setToolTip(copy->text());
        connect(mCopyButton, &QPushButton::clicked, copy, &QAction::trigger);
    }
    mAddEqButton->setIcon(Tebik::themedIcon(QStringLiteral("circle-add"), 0));
    mAddEqButton->setToolTip(mAddEqAction->text());
    mAddEqButton->setFixedHeight(tabPx(160));
    mEqTable->setFixedHeight(tabPx(160));

    // The order of the two EQ steps matters: this one creates the source switch and gives the
    // model its preset, and finishEqSection() connects that switch and hands the model to plot and
    // table.
    setupEqSection();
    mMeterGrid->setChannel(mPreset, address, mFooter, true);
    finishEqSection();

    mDelayEditor->setAvailableUnits({Tebik::Delay192Editor::Unit::Ms, Tebik::Delay192Editor::Unit::M,
                                     Tebik::Delay192Editor::Unit::Ft, Tebik::Delay192Editor::Unit::SamplesCurrent});
    mMuteButton->setIcon(Tebik::GlobalStyleParams::instance()->muteIcon());
    mPhaseButton->setIcon(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("phase-invert"), 4));
    mPhaseButton->setToolTip(tr("Inverted Polarity"));
    mPhaseButton->setText(tr("Inverted Polarity"));
    mColourButton->setText(tr("Colour..."));
    mColourButton->setTitle(tr("Pick Channel Colour..."));

    const Tebik::TIAddr gain = address.child(TabGainTag);
    // Asking for the range of an item that is not in the preset is avoided; the scale then shows
    // -80 to 20 dB, which matches the slider's starting range of -800 to 200.
    const std::pair<double, double> range =
        preset->contains(gain) ? preset->valueRange(gain) : std::pair<double, double>(-80.0, 20.0);
    mGainScale->setScaleDiv(Tebik::makeScaleDiv(range.first, range.second, 10, 1, 3));
    mGainScale->setScaleDraw(new Tebik::DecibelScaleDraw);
    mGainScale->setBorderDist(tabPx(12), tabPx(12));
    mGainScale->setMargin(0);
    mGainSlider->setSumMarkerVisible(true);
    mFooter->setChannel(address, true);
    mFooter->setDeviceTypeId(Tebik::deviceTypeIdOf(syncManager->device()));
    mFooter->setFixedHeight(tabPx(24));

    mConnector->connectEditor(mGainBox, Tebik::TIAddr{TabGainTag});
    mConnector->connectEditor(mGainSlider, Tebik::TIAddr{TabGainTag});
    // The slider works in whole positions and the preset in a fractional gain. The first converter
    // turns a position into the preset's value, the second turns the value back into a position.
    mConnector->setValueConverters(
        mGainSlider, [](const QVariant &position) { return QVariant(sliderPositionToGain(position.toInt())); },
        [](const QVariant &value) { return QVariant(gainToSliderPosition(value.toDouble())); });
    mConnector->addRangeWidget(mGainBox);
    mConnector->addRangeWidget(mGainSlider);
    mConnector->connectEditor(mPhaseButton, Tebik::TIAddr{QStringLiteral("phase-inversion")});
    mConnector->connectEditor(mColourButton, Tebik::TIAddr{QStringLiteral("colour")});
    mConnector->connectEditor(mDelayEditor, Tebik::TIAddr{QStringLiteral("delay192")});
    mConnector->addRangeWidget(mDelayEditor);
    mConnector->connectEditor(mBypassEqButton, Tebik::TIAddr{QStringLiteral("bypass-eq")});
    // The box says whether the delay is on, the preset whether it is bypassed. Ticking the box
    // gives true, which is written as bypass-delay = false. Negation undoes itself, so one
    // function serves both directions.
    const auto invert = [](const QVariant &value) { return QVariant(!value.toBool()); };
    mConnector->setValueConverters(mDelayCheckBox, invert, invert);
    mConnector->connectEditor(mDelayCheckBox, Tebik::TIAddr{QStringLiteral("bypass-delay")});
    if (mCusConConnector) {
        mCusConConnector->connectGainSlider(mGainSlider, address);
        mCusConConnector->connectDelay192Editor(mDelayEditor, address);
    }
    auto *validator = new Tebil::DeviceStringValidator(this);
    validator->setupForDevice(Tebik::lineControllerTypeId, 1);
    mNameEdit->setValidator(validator);
    Tebik::repolishOnValidation(mNameEdit, [](const QString &name) {
        return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Channel);
    });
    mConnector->connectEditor(mNameEdit, Tebik::TIAddr{QStringLiteral("name")});

    mInputMeter->setRange(-60, 0, 7);
    mInputMeter->setScaleDraw(new Tebik::DecibelScaleDraw);
    mInputMeter->setThickness(tabPx(21));
    mInputMeter->setCornerRadius(tabPx(Tebik::GlobalStyleParams::instance()->defaultCornerRadius()));
    mInputMeter->setContentsMargins(0, 0, tabPx(5), 0);
    // Comes after the scale, thickness and margins are set, because the width is taken from the
    // meter's minimum size hint as it stands then.
    fitInputMeter();

    mMuteButton->setFixedSize(tabPx(21), tabPx(21));
    mUnderEqTable->setSpacing(tabPx(10));

    if (copy)
        addShortcut(QKeySequence::Copy, copy);
    if (paste)
        addShortcut(QKeySequence::Paste, paste);

    mToast->setProperty("ziz4_style", QStringLiteral("toast"));
    mToast->hide();
    mToast->raise();
    mToast->setGraphicsEffect(mToastEffect);
    mToastAnimation->setDuration(ToastMs);
    // The easing curve bends the progress before the key values are looked up. InOutQuad reaches
    // 0.7 after about 61 % of the time, so of 5000 ms the toast is fully opaque for roughly 3060
    // ms and fades over the rest.
    mToastAnimation->setKeyValueAt(0.0, 1.0);
    mToastAnimation->setKeyValueAt(0.7, 1.0);
    mToastAnimation->setKeyValueAt(1.0, 0.0);
    mToastAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // Hidden at the end, since a fully transparent label would still lie over the page and take
    // the mouse.
    connect(mToastAnimation, &QPropertyAnimation::finished, mToast, &QWidget::hide);

    // Connected to the action and not to the button, so the toast also appears when the copy comes
    // from the menu or the shortcut.
    if (copy)
        connect(copy, &QAction::triggered, this, &TabLogicalChannel::showCopyToast);
    connect(mPreset, &Tebik::DPreset::presetChanged, this, &TabLogicalChannel::updateAll);
    // The signal's change type is passed on as a plain int; the handler treats insertions and
    // removals alike.
    connect(mPreset, &Tebik::DPreset::structureChanged, this,
            [this](const Tebik::TIAddr &parentAddress, Tebik::ChangeType type, const Tebik::TIAddr &relative) {
                onStructureChanged(parentAddress, int(type), relative);
            });
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &TabLogicalChannel::onValueChanged);
    // Speaker preset names and output details are looked up in this list, so a new list can change
    // what the page shows although the preset stayed the same.
    connect(mSyncManager, &Tebil::SyncManagerAmp2::xoverPresetInfoListChanged, this, &TabLogicalChannel::updateAll);
    connect(mFooter, &ChannelFooterWidget::inputSettingsRequested, this, &ChannelPage::inputSettingsRequested);
    connect(mFooter, &ChannelFooterWidget::outputSettingsRequested, this, &ChannelPage::outputSettingsRequested);
    connect(mFooter, &ChannelFooterWidget::changeSpeakerPresetRequested, this,
            &ChannelPage::changeSpeakerPresetRequested);
    connect(mMuteButton, &QPushButton::clicked, this, &TabLogicalChannel::onMuteClicked);
    connect(mDelayCheckBox, &QCheckBox::toggled, this, &TabLogicalChannel::onDelayToggled);

    // toggled() is emitted on a change alone. A bypassed delay leaves its box unticked, as it was
    // created, so no signal comes and the editor would not look bypassed; the two handlers are
    // therefore called once by hand, after updateAll() has loaded the values.
    updateAll();
    onBypassEqToggled(mBypassEqButton->isChecked());
    onDelayToggled(mDelayCheckBox->isChecked());
}

TabLogicalChannel::~TabLogicalChannel() = default;

// Creates and places the widgets without touching the preset. Column 1 of the body grid holds the
// name row, plot, EQ table and button row and takes the spare width; the input meter stands to its
// left, gain and output meters to its right. Row 1, the plot's, takes the spare height.
void TabLogicalChannel::buildForm()
{
    setObjectName(QStringLiteral("ZlineCon__TabLogicalChannel"));
    resize(935, 623);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mBodyLayout = new QGridLayout;
    mBodyLayout->setHorizontalSpacing(0);
    mBodyLayout->setRowStretch(1, 1);
    mBodyLayout->setColumnStretch(1, 1);
    outer->addLayout(mBodyLayout, 1);

    mTopElements = new QGridLayout;
    mTopElements->setHorizontalSpacing(9);
    mTopElements->setContentsMargins(0, 0, 9, 0);
    mTopElements->addWidget(new QLabel(tr("Channel Name and Colour"), this), 0, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    mNameEdit = new Tebik::LineEdit(this);
    mNameEdit->setProperty("blockPos", QStringLiteral("left"));
    mColourButton = new Tebik::ColourButton(this);
    mColourButton->setProperty("blockPos", QStringLiteral("right"));
    nameRow->addWidget(mNameEdit);
    nameRow->addWidget(mColourButton);
    mTopElements->addLayout(nameRow, 1, 0);
    mTopElements->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 2, 1);
    mCopyButton = iconButton(QStringLiteral("copy"), this);
    mSettingsButton = iconButton(QStringLiteral("menu"), this);
    mSettingsButton->setProperty("ziz4_style", QStringLiteral("text"));
    mTopElements->addWidget(mCopyButton, 0, 2, 2, 1);
    mTopElements->addWidget(mSettingsButton, 0, 3, 2, 1);
    mBodyLayout->addLayout(mTopElements, 0, 1);

    mGainBoxLayout = new QVBoxLayout;
    auto *gainLabel = new QLabel(tr("Gain (dB)"), this);
    gainLabel->setProperty("ziz4_style", QStringLiteral("secondary"));
    mGainBox = new QDoubleSpinBox(this);
    // Without this, typing -12.5 would send -1 and -12 to the preset on the way; now the value
    // goes out when the entry is finished.
    mGainBox->setKeyboardTracking(false);
    mGainBox->setDecimals(1);
    mGainBox->setSingleStep(0.1);
    mGainBoxLayout->addWidget(gainLabel);
    mGainBoxLayout->addWidget(mGainBox);
    mBodyLayout->addLayout(mGainBoxLayout, 0, 2);

    mMeterGrid = new OutputMeterGridWidget(this);
    mBodyLayout->addWidget(mMeterGrid, 0, 3, 6, 1);

    mEqGui = new YurelEqGui(this);
    mEqGui->setMinimumSize(400, 200);
    mEqGui->setSizePolicy(QSizePolicy::Expanding, mEqGui->sizePolicy().verticalPolicy());
    mEqGui->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    mBodyLayout->addWidget(mEqGui, 1, 1);

    mInputMeter = new Tebik::ScaleLevelMeter(this);
    mInputMeter->setMinimumWidth(20);
    mBodyLayout->addWidget(mInputMeter, 1, 0, 5, 1);

    auto *actionButtons = new QGridLayout;
    actionButtons->setRowStretch(0, 1);
    actionButtons->setColumnStretch(0, 1);
    actionButtons->setSpacing(tabPx(2));
    mGainScale = new QwtScaleWidget(QwtScaleDraw::LeftScale, this);
    mGainSlider = new Tebik::FancySlider(Qt::Vertical, this);
    // Integer positions, ten times the -80 to 20 dB the scale falls back to. The converters set in
    // the constructor translate between them and the gain.
    mGainSlider->setRange(-800, 200);
    mGainSlider->setSingleStep(1);
    mGainSlider->setPageStep(10);
    mGainSlider->setFocusPolicy(Qt::WheelFocus);
    actionButtons->addWidget(mGainScale, 0, 0);
    actionButtons->addWidget(mGainSlider, 0, 1);
    mWrapMute = new QHBoxLayout;
    mMuteButton = new QPushButton(this);
    mMuteButton->setCheckable(true);
    mMuteButton->setMinimumWidth(38);
    mMuteButton->setProperty("ziz4_style", QStringLiteral("mute"));
    mWrapMute->addWidget(mMuteButton);
    actionButtons->addLayout(mWrapMute, 1, 1);
    mBodyLayout->addLayout(actionButtons, 1, 2, 5, 1);

    mEqTableLayout = new QHBoxLayout;
    mEqTableLayout->setSpacing(0);
    mEqTableLayout->setContentsMargins(0, 0, 9, 0);
    mEqTable = new QTableView(this);
    mEqTable->setProperty("blockPos", QStringLiteral("left"));
    mAddEqButton = new QPushButton(this);
    mAddEqButton->setProperty("large", true);
    mAddEqButton->setProperty("blockPos", QStringLiteral("right"));
    mEqTableLayout->addWidget(mEqTable);
    mEqTableLayout->addWidget(mAddEqButton);
    mBodyLayout->addLayout(mEqTableLayout, 2, 1, 2, 1);
    mBodyLayout->addItem(new QSpacerItem(20, 5), 4, 1);

    mUnderEqTable = new QHBoxLayout;
    mBypassEqButton = new QPushButton(tr("Bypass EQ"), this);
    mBypassEqButton->setCheckable(true);
    mToggleEqButton = new QPushButton(tr("Toggle ON/OFF"), this);
    mFlattenEqButton = new QPushButton(tr("Flatten EQ"), this);
    mDelayCheckBox = new QCheckBox(tr("Delay"), this);
    mDelayEditor = new Tebik::Delay192Editor(this);
    mPhaseButton = new QPushButton(tr("Inverted Polarity"), this);
    mPhaseButton->setCheckable(true);
    mUnderEqTable->addWidget(mBypassEqButton);
    mUnderEqTable->addWidget(mToggleEqButton);
    mUnderEqTable->addWidget(mFlattenEqButton);
    mUnderEqTable->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mUnderEqTable->addWidget(mDelayCheckBox);
    mUnderEqTable->addWidget(mDelayEditor);
    mUnderEqTable->addWidget(mPhaseButton);
    // updatePolarityLabel() finds this row's cell by its position (5, 1); a row moved elsewhere in
    // the grid needs the same change there.
    mBodyLayout->addLayout(mUnderEqTable, 5, 1);

    mFooter = new ChannelFooterWidget(this);
    mFooter->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    mFooter->setProperty("ziz4_style", QStringLiteral("lc_footer"));
    outer->addWidget(mFooter);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back. finishEqSection() later takes the focus from the EQ table, and Tab then steps
    // over it.
    setTabOrder(mNameEdit, mSettingsButton);
    setTabOrder(mSettingsButton, mGainBox);
    setTabOrder(mGainBox, mEqTable);
    setTabOrder(mEqTable, mAddEqButton);
    setTabOrder(mAddEqButton, mBypassEqButton);
    setTabOrder(mBypassEqButton, mDelayCheckBox);
}

void TabLogicalChannel::setupEqSection()
{
    auto *phaseControl = new Tebik::PlotControl(Tebik::PlotControl::BottomRight, mEqGui->canvas());
    auto *phaseRow = new QHBoxLayout(phaseControl);
    // Its ground hides the curve; a margin around the box would hide it where nothing is shown.
    phaseRow->setContentsMargins(0, 0, 0, 0);
    phaseRow->addWidget(mShowPhaseBox);
    // On the canvas the switch would hide the curve at the top of the axis, where bands high in frequency
    // and gain lie: it stands in the row above the plot, at its right end in the room the spacer keeps
    // beside the name, and the canvas keeps its height. Made without a parent it leaves its place to the
    // layout instead of following a corner.
    mSourceControl = new ToggleEqSrcPlotControl(nullptr);
    mTopElements->addWidget(mSourceControl, 1, 1, Qt::AlignRight | Qt::AlignVCenter);

    // The same colours, with the bypass fade applied, are set again by onBypassEqToggled() at the
    // end of the constructor.
    mEqModel->setColours(OwnEqColour, InactiveEqColour, ExternalEqColour);
    mEqModel->setCompactCells(true);
    mEqModel->setPreset(mPreset, channelAddress());
}

// Needs the model and the source switch from setupEqSection(). Connects the EQ plot, table,
// buttons and menus to the model and sets how the table looks and scrolls.
void TabLogicalChannel::finishEqSection()
{
    setupEqTableView(mEqGui, mEqTable, mEqModel);
    mEqTable->setSelectionMode(QAbstractItemView::NoSelection);
    // A click opens a cell's editor straight away; with selection and focus switched off the table
    // has no current cell to move around by keyboard.
    mEqTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mEqTable->setFocusPolicy(Qt::NoFocus);
    // The bands scroll within the room the plot's column leaves them: sized to its bands, a channel with many
    // (a custom controller's among them) widened the page, and with it the window past a 1366 px screen, and
    // each page asked for another width as its bands were fitted.
    mEqTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    mEqTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mEqTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mEqTable->horizontalHeader()->setMinimumSectionSize(tabPx(50));
    mEqTable->horizontalHeader()->setDefaultSectionSize(tabPx(50));
    mEqTable->horizontalHeader()->hide();
    mEqTable->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    mEqTable->verticalHeader()->hide();
    mEqTable->setProperty("ziz4_style", QStringLiteral("eq"));
    // Read back from the table because its layout is not that of mEqModel: here an EQ is a column,
    // while in mEqModel it is a row, as removeRow(column) in the context menu shows.
    QAbstractItemModel *shown = mEqTable->model();
    // The column widths are measured from the cell texts, so changed texts as well as new columns
    // call for another fit.
    connect(shown, &QAbstractItemModel::dataChanged, this, &TabLogicalChannel::fitEqColumns);
    connect(shown, &QAbstractItemModel::modelReset, this, &TabLogicalChannel::fitEqColumns);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &TabLogicalChannel::fitEqColumns);
    connect(shown, &QAbstractItemModel::columnsInserted, this, &TabLogicalChannel::fitEqColumns);
    mEqTable->setContextMenuPolicy(Qt::CustomContextMenu);

    moveAxisTitleToToolTip(mEqGui, QwtPlot::xBottom);
    moveAxisTitleToToolTip(mEqGui, QwtPlot::yLeft);
    moveAxisTitleToToolTip(mEqGui, QwtPlot::yRight);

    mCopyPaste = new Zuv::Sui::EqCopyPasteManager(0, mRepository, mEqModel, 1, this);
    mCopyPaste->setPasteViaClone(true);
    mEqGui->addAction(mCopyPaste->copyAction());
    mEqGui->addAction(mCopyPaste->pasteAction());
    connect(mCopyPaste, &Zuv::Sui::EqCopyPasteManager::eqsPasted, this, &TabLogicalChannel::onEqsPasted);

    // Resizing the left axis moves the canvas; eventFilter() then lines the rows above and below
    // up with it.
    if (QWidget *leftAxis = mEqGui->axisWidget(QwtPlot::yLeft))
        leftAxis->installEventFilter(this);
    mEqGui->setPhaseAxisForced(true);
    mEqGui->addAction(mAddEqAction);
    mEqGui->setMinimumHeight(tabPx(100));
    mEqGui->setDisplayMode(YurelEqGui::Total);
    mEqGui->setDeviceWatcher(mWatcher);

    connect(mSourceControl, &ToggleEqSrcPlotControl::modeChanged, this, &TabLogicalChannel::onEqSourceModeChanged);
    connect(mEqModel, &QAbstractItemModel::modelReset, this, &TabLogicalChannel::updateAddEqEnabled);
    connect(mEqTable, &QWidget::customContextMenuRequested, this, &TabLogicalChannel::showEqContextMenu);
    // The action holds the state and the box follows it. A click on the box flips the action,
    // whose toggled() comes back through setShowPhase(). The box is connected to toggle(), which
    // flips and does not set, so this works only while box and action agree.
    if (mShowPhaseAction) {
        connect(mShowPhaseAction, &QAction::toggled, this, &TabLogicalChannel::setShowPhase);
        connect(mShowPhaseBox, &QCheckBox::toggled, mShowPhaseAction, &QAction::toggle);
        // The action may have been switched on before this page existed, and toggled() would not
        // report that.
        setShowPhase(mShowPhaseAction->isChecked());
    }
    connect(mAddEqAction, &QAction::triggered, mEqModel, [this] { mEqModel->appendItem(); });
    connect(mAddEqButton, &QPushButton::clicked, mEqModel, [this] { mEqModel->appendItem(); });
    connect(mBypassEqButton, &QPushButton::toggled, this, &TabLogicalChannel::onBypassEqToggled);
    connect(mFlattenEqButton, &QPushButton::clicked, this, &TabLogicalChannel::flattenEqs);
    connect(mToggleEqButton, &QPushButton::clicked, this, &TabLogicalChannel::toggleEqsActive);
}

// The keys work while the focus is inside this page, so several channel pages can use the same
// keys for their own actions without ambiguity. The shortcut belongs to the page and not to the
// action, so the action's enabled state has to be asked for: with paste greyed, the keys do
// nothing.
void TabLogicalChannel::addShortcut(const QKeySequence &keys, QAction *action)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
}

// Reads the whole page anew. The meters are rebuilt first because updateOutputs() and updateMute()
// fill them. With the channel gone from the preset, the steps that read it return early and the
// page keeps what it last showed.
void TabLogicalChannel::updateAll()
{
    if (mPreset->contains(channelAddress())) {
        qDebug().noquote() << "updateMeterStruct in" << channelAddress().toString();
        mMeterGrid->rebuild(mSyncManager->xoverPresetInfoList());
    }
    updateInput();
    updateOutputs();
    updateSpeakerPreset();
    updateAddEqEnabled();
    mConnector->refreshAll();
    updateMute();
}

// A change directly below a device item refreshes the whole page. Elsewhere an EQ that was added
// or removed matters just for the free slots, as the model keeps the table itself. Both addresses
// can be empty, and last() needs an entry, hence the checks.
void TabLogicalChannel::onStructureChanged(const Tebik::TIAddr &parent, int, const Tebik::TIAddr &relative)
{
    if (!parent.isEmpty() && parent.last().tag == TabDeviceTag)
        updateAll();
    else if (!relative.isEmpty() && relative.last().tag == TabEqTag)
        updateAddEqEnabled();
}

// Compares tags and not the channel, so a change in another channel refreshes this page too. The
// fallback flags sit under the device and not under the channel, so a test for this channel's
// address would miss them. The speaker preset reference is searched for along the whole address
// because its values can lie deeper.
void TabLogicalChannel::onValueChanged(const Tebik::TIAddr &address)
{
    if (address.isEmpty())
        return;
    const QString &last = address.last().tag;
    if (last == TabInputTypeTag || last == QLatin1String("fallback-to-aes")
        || last == QLatin1String("fallback-to-analog"))
        updateInput();
    if (last == QLatin1String("input-ref") || last == QLatin1String("speaker-component-channel-id"))
        updateOutputs();
    if (address.containsTag(QStringLiteral("speaker-preset-ref")))
        updateSpeakerPreset();
    if (last == TabMuteTag)
        updateMute();
}

void TabLogicalChannel::updateInput()
{
    if (!mPreset->contains(channelAddress()))
        return;
    const int type = mPreset->value(channelAddress().child(TabInputTypeTag)).toInt();
    // A preset without the flag counts as one with the flag off.
    const auto deviceFlag = [this](const char *tag) {
        const Tebik::TIAddr address{TabDeviceTag, QString::fromLatin1(tag)};
        return mPreset->contains(address) && mPreset->value(address).toBool();
    };
    const bool analog = deviceFlag("fallback-to-analog");
    const bool aes = deviceFlag("fallback-to-aes");
    mFooter->setInputText(inputSourceLabel(type, analog, aes));
    // The type is checked against the inputs this device offers, so the same preset value can be
    // fine on one device and reported as missing on another.
    mFooter->setInputMissing(
        isInputUnselected(type, Tebil::inputChoicesForDevice(mSyncManager->device()->deviceData())));
}

void TabLogicalChannel::updateOutputs()
{
    if (!mPreset->contains(channelAddress()))
        return;
    mMeterGrid->updateOutputs(
        Tebil::xoverPresetInfoOfChannel(*mPreset, channelAddress(), mSyncManager->xoverPresetInfoList()),
        Tebil::Amp2::componentChannelOutputs(*mPreset, channelAddress()));
    // The output meters share the page's width with the button row, so the room for the text is
    // measured again.
    updatePolarityLabel();
}

void TabLogicalChannel::updateSpeakerPreset()
{
    if (!mPreset->contains(channelAddress()))
        return;
    const Tebik::XoverPresetInfoProvider::Info info =
        Tebil::xoverPresetInfoOfChannel(*mPreset, channelAddress(), mSyncManager->xoverPresetInfoList());
    // Information without channel categories is taken as a sign that the channel has no known
    // speaker preset.
    mFooter->setSpeakerPresetMissing(info.channelCategories.isEmpty());
    mFooter->setSpeakerPresetName(Tebil::displayNameWithDetail(info));
}

// The button is down only when all outputs are muted. With one of two muted it stays up and
// extMute marks the partial mute, so the next click arrives as checked and mutes both.
// setChecked() does not emit clicked(), so showing the state never writes it back.
void TabLogicalChannel::updateMute()
{
    if (mWritingMute || !mPreset->contains(channelAddress()))
        return;
    const Tebil::Amp2::MuteStates states = Tebil::Amp2::MuteStates::fromPreset(*mPreset, channelAddress());
    const bool all = states.areAllOutputsMuted();
    mMuteButton->setProperty("extMute", states.isChanPartiallyMuted() && !all);
    mMuteButton->setChecked(all);
    mMuteButton->setToolTip(OutputMeterGridWidget::channelMuteToolTip(states));
    mMeterGrid->updateMutes(states.channelMutes());
    mInputMeter->setMuteStyle(states.isChanExplicitlyMuted());
}

// Muting can write several outputs, and their valueChanged() signals would paint half-finished
// states. mWritingMute holds updateMute() back until the writing is done, and one call then shows
// the result.
void TabLogicalChannel::onMuteClicked(bool checked)
{
    mWritingMute = true;
    // A flag left set would stop updateMute() for good. The click has already flipped the button,
    // so after a failure the refresh also brings it back to what the preset holds before the
    // exception goes on.
    try {
        Tebil::Amp2::setChannelOutputsMute(*mPreset, channelAddress(), checked);
    } catch (...) {
        mWritingMute = false;
        updateMute();
        throw;
    }
    mWritingMute = false;
    updateMute();
}

// The box is ticked when the delay is active, so the bypass look is its opposite. The editor is
// restyled, not disabled.
void TabLogicalChannel::onDelayToggled(bool checked)
{
    Tebik::setStyleFlag(mDelayEditor, "isBypass", !checked);
}

// The output meters take the data in any case. Without exactly TabLevelCount input levels, for
// example with an empty list, the input meter drops to its lower limit of -60 and the footer keeps
// its last status.
void TabLogicalChannel::updateMonitoring(const Tebik::MonitoringData &data, double heldLevelDb)
{
    mMeterGrid->updateMonitoring(data);
    const QList<float> levels = data.inputLevels();
    if (levels.size() != TabLevelCount) {
        mInputMeter->setValue(mInputMeter->lowerLimit());
        return;
    }
    mInputMeter->setValue(Tebil::channelInputLevel(levels, data, channelAddress(), Tebik::DeviceSpecMini()));
    const Tebik::TIAddr mute = channelAddress().child(TabMuteTag);
    mFooter->updateStatus(data, float(heldLevelDb), mPreset->contains(mute) && mPreset->value(mute).toBool());
}

// Replaces the meter grid's own minimum in the size hint by the width the given number of outputs
// needs. With a hint of 1200, a minimum of 150 and 300 needed, the result is 1350.
int TabLogicalChannel::widthFeeding(int outputs) const
{
    // The meter grid has a column of the page's layout to itself, and asks for no more than its minimum. The
    // polarity text counts in what the page asks for: a window that opens with the room shows it.
    return sizeHint().width() - mMeterGrid->minimumSizeHint().width() + mMeterGrid->minimumWidthFor(outputs);
}

void TabLogicalChannel::showCopyToast()
{
    // Stopping before the end does not emit finished(), so a second copy restarts the toast at
    // full opacity and the label is not hidden in between.
    mToastAnimation->stop();
    mToast->resize(mToast->sizeHint());
    const QPoint settings = mSettingsButton->mapTo(this, QPoint(0, 0));
    // The toast ends where the menu button begins: with the button at x = 800 and a toast 250 wide
    // it starts at x = 550. The width is final because the label was resized first.
    mToast->move(settings.x() - mToast->width(), settings.y());
    mToast->show();
    mToast->raise();
    mToastAnimation->start();
}

void TabLogicalChannel::updatePolarityLabel()
{
    // The row measured as it is now: the window's style sheet and the plot's axes (the row's margins) widen it
    // after the page was built, and a first measure kept from before showed the text where it did not fit; the
    // page then needed more than it had and widened its window. The text never counts in what the page needs at
    // least: it shows where there is room for it, and gives way first when the page narrows.
    const bool shown = !mPhaseButton->text().isEmpty();
    // Measured with the mnemonic flag, so an ampersand in a translation that marks a shortcut
    // letter adds no width.
    const int textWidth = mPhaseButton->fontMetrics().size(Qt::TextShowMnemonic, polarityText()).width();
    // The minimum leaves the text out. With a hint of 150 and a text of 110 it is 40, and the row
    // can shrink to the icon.
    mPhaseButton->setMinimumWidth(mPhaseButton->sizeHint().width() - (shown ? textWidth : 0));
    // The width is the same whether the text is shown or not: a row of 700 with the text has 590
    // without it, and 590 + 110 is 700 again. With 690 available both cases hide the text, so it
    // cannot flicker on and off.
    const int withText = mUnderEqTable->sizeHint().width() + (shown ? 0 : textWidth);
    const QLayoutItem *cell = mBodyLayout->itemAtPosition(5, 1);
    // A cell not laid out yet has no width, which hides the text until a resize or layout request
    // measures again.
    const int available = cell ? cell->geometry().width() : 0;
    setPolarityTextShown(withText <= available);
}

// The measured and the shown text must be the same string, or the fit would be judged by the wrong
// width.
QString TabLogicalChannel::polarityText()
{
    return tr("Inverted Polarity");
}

// With the text gone, the icon and the tool tip set in the constructor still name the button.
void TabLogicalChannel::setPolarityTextShown(bool shown)
{
    mPhaseButton->setText(shown ? polarityText() : QString());
}

// The position is in the table's viewport coordinates. Beside the cells there is no valid index,
// and the menu then has no remove entry. Columns count from 0 and the labels from 1: column 2
// reads "Remove EQ 3" and removes row 2 of the model. The caller owns the menu; deleting it early
// also takes it off its parent.
std::unique_ptr<QMenu> TabLogicalChannel::eqContextMenu(const QPoint &position)
{
    static const QIcon removeIcon = Tebik::themedIcon(QStringLiteral("circle-remove"), 0);
    const QModelIndex index = mEqTable->indexAt(position);
    auto menu = std::make_unique<QMenu>(this);
    // A greyed entry says why in its tool tip.
    menu->setToolTipsVisible(true);
    menu->addAction(mCopyPaste->copyAction());
    menu->addAction(mCopyPaste->pasteAction());
    menu->addSeparator();
    menu->addAction(mAddEqAction);
    if (index.isValid()) {
        const int column = index.column();
        QAction *remove = menu->addAction(removeIcon, tr("Remove EQ %1").arg(column + 1));
        const bool external = index.data(Amp2EqTableModel::ExternalRole).toBool();
        remove->setEnabled(!external);
        if (external)
            remove->setToolTip(tr("EQ %1 is set by the device's Custom Controller, not by this channel: it is "
                                  "removed there.")
                                   .arg(column + 1));
        connect(remove, &QAction::triggered, mEqModel, [this, column] { mEqModel->removeRow(column); });
    }
    return menu;
}

void TabLogicalChannel::showEqContextMenu(const QPoint &position)
{
    const std::unique_ptr<QMenu> menu = eqContextMenu(position);
    // exec() returns when the menu closes, and the menu is deleted after that.
    menu->exec(mEqTable->viewport()->mapToGlobal(position));
}

// Writes gain and type of the channel's EQs and leaves their other values alone.
void TabLogicalChannel::flattenEqs()
{
    const Tebik::TIBAList eqs{channelAddress(), TabEqTag, Tebik::TIBA::Wildcard{}};
    for (Tebik::TreeItem *eq : mPreset->items(eqs)) {
        eq->setChildValue(TabGainTag, 0.0);
        eq->setChildValue(QStringLiteral("eqtype"), 4);
    }
}

// Flips each EQ by itself, so a mixed set stays mixed: on, off, on becomes off, on, off, and a
// second click restores it.
void TabLogicalChannel::toggleEqsActive()
{
    const Tebik::TIBAList actives{channelAddress(), TabEqTag, Tebik::TIBA::Wildcard{}, QStringLiteral("active")};
    for (Tebik::TreeItem *active : mPreset->items(actives))
        active->setValue(!active->value().toBool());
}

// A bypassed EQ stays visible but faded. The alpha is applied to the constant colours, so repeated
// toggling does not fade them further.
void TabLogicalChannel::onBypassEqToggled(bool checked)
{
    const double alpha = checked ? BypassAlpha : 1.0;
    mEqModel->setColours(withAlpha(OwnEqColour, alpha), withAlpha(InactiveEqColour, alpha),
                         withAlpha(ExternalEqColour, alpha));
    Tebik::setStyleFlag(mEqTable, "isBypass", checked);
    mEqTable->viewport()->update();
}

void TabLogicalChannel::setShowPhase(bool on)
{
    mEqGui->setPhaseShown(on);
    // Without the blocker, switching the action on from outside would tick the box, whose
    // toggled() would flip the action straight back off.
    const QSignalBlocker blocker(mShowPhaseBox);
    mShowPhaseBox->setChecked(on);
}

void TabLogicalChannel::onEqSourceModeChanged(EqMode mode)
{
    switch (mode) {
    case EqMode::Local:
        mEqGui->setDisplayMode(YurelEqGui::Local);
        break;
    case EqMode::External:
        mEqGui->setDisplayMode(YurelEqGui::External);
        break;
    // A mode that is neither local nor external shows the total, the display finishEqSection()
    // starts with.
    default:
        mEqGui->setDisplayMode(YurelEqGui::Total);
        break;
    }
}

void TabLogicalChannel::updateAddEqEnabled()
{
    const bool canAdd = mEqModel->canAppendItem();
    mAddEqButton->setEnabled(canAdd);
    mAddEqAction->setEnabled(canAdd);
    const QString reason =
        canAdd ? QString() : tr("Every EQ slot of this channel is taken, the Custom Controller's bands included.");
    // An empty tool tip makes a QAction fall back to its text, so clearing the reason is enough
    // here. A button has no such fallback and gets the action's text explicitly.
    mAddEqAction->setToolTip(reason);
    mAddEqButton->setToolTip(canAdd ? mAddEqAction->text() : reason);
}

// Of the handlers on this page, this is the one that submits the preset to the sync manager
// itself.
void TabLogicalChannel::onEqsPasted()
{
    mSyncManager->presetSubmit(0);
}

// Gives the rows around the plot the width of the left axis as left margin and the right axis's
// end border distance as right margin. An axis 48 wide and a distance of 6 give 48, 0, 6, 0;
// without a right axis the right margin is 0. The event is passed on, as the axis still has to
// handle its resize.
bool TabLogicalChannel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == mEqGui->axisWidget(QwtPlot::yLeft)) {
        const int left = mEqGui->axisWidget(QwtPlot::yLeft)->width();
        int start = 0;
        int end = 0;
        if (QwtScaleWidget *right = mEqGui->axisWidget(QwtPlot::yRight))
            right->getBorderDistHint(start, end);
        for (QLayout *layout : {static_cast<QLayout *>(mUnderEqTable), static_cast<QLayout *>(mEqTableLayout),
                                static_cast<QLayout *>(mTopElements)})
            layout->setContentsMargins(left, 0, end, 0);
    }
    return ChannelPage::eventFilter(watched, event);
}

// The update can change the button and so cause another layout request. That ends by itself,
// because measuring again gives the same answer and nothing changes any more.
bool TabLogicalChannel::event(QEvent *event)
{
    const bool handled = ChannelPage::event(event);
    // The row can fill while the page keeps its size: a custom controller's delay total beside the delay
    // takes room the polarity text had. The page's layout has placed the row anew by now.
    if (event->type() == QEvent::LayoutRequest)
        updatePolarityLabel();
    return handled;
}

void TabLogicalChannel::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize before the row is measured.
    ChannelPage::resizeEvent(event);
    updatePolarityLabel();
}

void TabLogicalChannel::fitInputMeter()
{
    // Never narrower than its labels need: "-60" and "0 dB" must stay whole in a large font,
    // which a window's style sheet may give only after the tab was built.
    mInputMeter->setFixedWidth(std::max(tabPx(62), mInputMeter->minimumSizeHint().width()));
}

void TabLogicalChannel::fitEqColumns()
{
    const QAbstractItemModel *model = mEqTable->model();
    // The table's font comes from the style sheet once the table is polished.
    const QFontMetrics metrics = mEqTable->fontMetrics();
    // Room on both sides of the text plus a little slack. With a style margin of 2 at scale 1 this
    // is 2 * (2 + 1) + 4 = 10, so a text 45 wide needs a column of 55 instead of the minimum of
    // 50.
    const int margin = 2 * (mEqTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, mEqTable) + 1) + tabPx(4);
    for (int column = 0; column < model->columnCount(); ++column) {
        int width = tabPx(50);
        for (int row = 0; row < model->rowCount(); ++row)
            width = qMax(width, metrics.horizontalAdvance(model->index(row, column).data().toString()) + margin);
        // Data changes can come often; an unchanged width is not set again, which spares the table
        // a new layout.
        if (mEqTable->columnWidth(column) != width)
            mEqTable->setColumnWidth(column, width);
    }
}

// Fonts and margins from a style sheet are in force by the time the page is shown, so widths
// measured during construction are corrected here.
void TabLogicalChannel::showEvent(QShowEvent *event)
{
    fitInputMeter();
    fitEqColumns();
    ChannelPage::showEvent(event);
    static const int twoPx = tabPx(2);
    // The mute button and the gain box take their right margin from the slider's groove, to line
    // up with it. A groove margin of 12 with twoPx at 2 leaves 10 for the mute button and 12 for
    // the box.
    const int margin = mGainSlider->grooveRightMargin();
    mWrapMute->setContentsMargins(0, 0, margin - twoPx, 0);
    mGainBoxLayout->setContentsMargins(tabPx(5), 0, margin, 0);
}

} // namespace ZlineCon
