/*
 * Binds one channel of the live preset to a strip of widgets. Gain and polarity go through the
 * connector in both directions, while header, input, speaker preset, outputs and mute are
 * recomputed from the preset when onPresetValueChanged sees a matching address. The constructor
 * only wires things up: the header texts and meter columns are filled by refreshAll, whose first
 * call needs an info list to create the columns. Monitoring data takes a separate path through
 * updateMonitoring to the meters and the footer.
 */
#include "zuv/zlinecon/dashboard/logicalchannelcontrol.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/zlinecon/controllerwindowlogic.h"
#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"
#include "zuv/zlinecon/dashboard/outputmetergrid.h"
#include "zuv/zlinecon/channel/yurelcusconconnector.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_scale_widget.h>

namespace ZlineCon {

namespace {

const QString StripGainTag = QStringLiteral("gain");
const QString StripNameTag = QStringLiteral("name");
const QString StripColourTag = QStringLiteral("colour");
const QString StripInputTypeTag = QStringLiteral("inputtype");
const QString StripMuteTag = QStringLiteral("mute");
const QString StripRefTag = QStringLiteral("speaker-preset-ref");

int stripPx(int n)
{
    return Tebik::UiScale::px(n);
}

// The style property tells the strip's buttons apart; the checked state is used as the on state of
// mute and polarity.
QPushButton *makeStripButton(const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setMinimumWidth(38);
    button->setProperty("ziz4_style", style);
    button->setFixedSize(stripPx(21), stripPx(21));
    return button;
}

} // namespace

// The order matters towards the end: addresses given to the connector are relative to the base
// address set before them, and the closing mConnector->refreshAll comes after the slider's
// converters, so the first value shown is already converted. The header keeps its placeholders "X"
// and "Name" until refreshAll of this class runs.
LogicalChannelControl::LogicalChannelControl(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager,
                                             Tebik::TIAddr channel, YurelCusConConnector *cusConConnector,
                                             ActionManager *actionManager, QWidget *parent)
    : QWidget(parent)
    , mPreset(preset)
    , mChannel(std::move(channel))
    , mSyncManager(syncManager)
    , mConnector(new Tebik::UiPresetConnector(preset, this))
    , mCusConConnector(cusConConnector)
{
    resize(205, 551);
    auto *top = new QVBoxLayout(this);
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);

    mHeadFrame = new QFrame(this);
    mHeadFrame->setFrameShape(QFrame::NoFrame);
    mHeadFrame->setProperty("ziz4_style", QStringLiteral("lc_header"));
    auto *head = new QHBoxLayout(mHeadFrame);
    mLetterLabel = new QLabel(QStringLiteral("X"), mHeadFrame);
    QFont bold = mLetterLabel->font();
    bold.setWeight(QFont::Bold);
    mLetterLabel->setFont(bold);
    // Names come from devices and files: they show as typed, never as markup.
    mLetterLabel->setTextFormat(Qt::PlainText);
    mNameLabel = new QLabel(tr("Name"), mHeadFrame);
    mNameLabel->setTextFormat(Qt::PlainText);
    head->addWidget(mLetterLabel);
    head->addWidget(mNameLabel, 1);
    top->addWidget(mHeadFrame);

    auto *body = new QFrame(this);
    body->setProperty("ziz4_style", QStringLiteral("lc_body"));
    auto *bodyLayout = new QVBoxLayout(body);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setRowStretch(3, 1);
    auto *caption = new QLabel(tr("Gain (dB)"), body);
    caption->setProperty("ziz4_style", QStringLiteral("secondary"));
    grid->addWidget(caption, 0, 0, 2, 1);
    mGainBox = new QDoubleSpinBox(body);
    // Without keyboard tracking the box reports a typed value when editing ends, not after every
    // keystroke, so half-typed gains do not reach the preset.
    mGainBox->setKeyboardTracking(false);
    mGainBox->setDecimals(1);
    mGainBox->setSingleStep(0.1);
    grid->addWidget(mGainBox, 2, 0);
    // Its width is provisional: showEvent replaces it with the slider's groove margin. The grid
    // owns the item, and the member is kept for that change.
    mGainSpacer = new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    grid->addItem(mGainSpacer, 2, 1);
    auto *sliderLayout = new QHBoxLayout;
    sliderLayout->setSpacing(0);
    // An expanding spacer without a size of its own pushes scale and slider to the right edge.
    sliderLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mGainScale = new QwtScaleWidget(QwtScaleDraw::LeftScale, body);
    mGainSlider = new Tebik::FancySlider(Qt::Vertical, body);
    mGainSlider->setFocusPolicy(Qt::WheelFocus);
    // The slider works in whole positions, not in dB; the converters installed below translate in
    // both directions.
    mGainSlider->setRange(-800, 200);
    mGainSlider->setPageStep(10);
    sliderLayout->addWidget(mGainScale);
    sliderLayout->addWidget(mGainSlider);
    grid->addLayout(sliderLayout, 3, 0, 2, 2);
    auto *actionButtons = new QHBoxLayout;
    // Leaves a gap as wide as one button before mute and polarity.
    mActionSpacer = new QSpacerItem(stripPx(21), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    actionButtons->addItem(mActionSpacer);
    actionButtons->setSpacing(stripPx(2));
    mMuteButton = makeStripButton(QStringLiteral("mute"), body);
    mPhaseButton = makeStripButton(QStringLiteral("action"), body);
    actionButtons->addWidget(mMuteButton);
    actionButtons->addWidget(mPhaseButton);
    grid->addLayout(actionButtons, 5, 0);
    mMeterGrid = new OutputMeterGridWidget(body);
    mMeterGrid->setMinimumWidth(15);
    grid->addWidget(mMeterGrid, 0, 2, 6, 1);
    bodyLayout->addLayout(grid);
    top->addWidget(body, 1);

    mFooter = new ChannelFooterWidget(this);
    mFooter->setProperty("ziz4_style", QStringLiteral("lc_footer"));
    mFooter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mFooter->setMinimumHeight(30);
    top->addWidget(mFooter);

    const Tebik::TIAddr gain = mChannel.child(StripGainTag);
    // The range is read once, at construction. If the preset has no gain node for this channel,
    // the scale falls back to -80 to 20.
    const std::pair<double, double> range =
        preset->contains(gain) ? preset->valueRange(gain) : std::pair<double, double>(-80.0, 20.0);
    auto *draw = new Tebik::DecibelScaleDraw;
    draw->setZeroColour(QColor(0xaa, 0xaa, 0xaa));
    mGainScale->setScaleDraw(draw);
    mGainScale->setBorderDist(stripPx(12), stripPx(12));
    mGainScale->setScaleDiv(Tebik::makeScaleDiv(range.first, range.second, 10, 1, 3));
    mGainScale->setMargin(0);
    mGainSlider->setSumMarkerVisible(true);
    mMuteButton->setIcon(Tebik::GlobalStyleParams::instance()->muteIcon());
    mPhaseButton->setIcon(Tebik::themedIcon(QStringLiteral("phase-invert"), 0));

    mConnector->setBaseAddress(mChannel);
    mConnector->connectEditor(mGainBox, Tebik::TIAddr{StripGainTag});
    mConnector->connectEditor(mGainSlider, Tebik::TIAddr{StripGainTag});
    mConnector->connectEditor(mPhaseButton, Tebik::TIAddr{QStringLiteral("phase-inversion")});
    if (mCusConConnector)
        mCusConConnector->connectGainSlider(mGainSlider, mChannel);
    if (actionManager) {
        mHeadFrame->setContextMenuPolicy(Qt::ActionsContextMenu);
        // With ActionsContextMenu Qt builds the header's context menu from the widget's own action
        // list; adding actions does not transfer their ownership.
        mHeadFrame->addActions(actionManager->actionsFor(mChannel));
    }
    mFooter->setChannel(mChannel, false);
    mFooter->setDeviceTypeId(Tebik::deviceTypeIdOf(syncManager->device()));
    mFooter->setFixedHeight(stripPx(24));
    // The first converter runs from slider to preset, the second from preset to slider. The two
    // have to stay inverse to each other, or the slider would move away from the value it has just
    // written.
    mConnector->setValueConverters(
        mGainSlider, [](const QVariant &position) { return QVariant(sliderPositionToGain(position.toInt())); },
        [](const QVariant &gain) { return QVariant(gainToSliderPosition(gain.toDouble())); });
    mConnector->addRangeWidget(mGainBox);
    mConnector->addRangeWidget(mGainSlider);
    // The grid gets the footer because it also fills and places the footer's output buttons. The
    // last argument leaves out the mute buttons per output; here mMuteButton acts for all of them.
    // This has to precede the first rebuild, which does nothing without a preset.
    mMeterGrid->setChannel(mPreset, mChannel, mFooter, false);

    connect(mPreset, &Tebik::DPreset::valueChanged, this, &LogicalChannelControl::onPresetValueChanged);
    connect(mFooter, &ChannelFooterWidget::inputSettingsRequested, this,
            &LogicalChannelControl::inputSettingsRequested);
    connect(mFooter, &ChannelFooterWidget::outputSettingsRequested, this,
            &LogicalChannelControl::outputSettingsRequested);
    connect(mFooter, &ChannelFooterWidget::changeSpeakerPresetRequested, this,
            &LogicalChannelControl::changeSpeakerPresetRequested);
    // clicked, unlike toggled, is not emitted by setChecked, so updateMuteState can set the button
    // without writing the mutes back.
    connect(mMuteButton, &QPushButton::clicked, this, &LogicalChannelControl::onMuteClicked);
    mConnector->refreshAll();
}

LogicalChannelControl::~LogicalChannelControl() = default;

// A null list keeps the existing columns and refreshes the rest. The rebuild comes first because
// updateMuteState hands the grid one flag per column and needs the new column count.
void LogicalChannelControl::refreshAll(const Tebik::XoverPresetInfoList *infoList)
{
    if (infoList)
        mMeterGrid->rebuild(*infoList);
    updateHeader();
    checkInput();
    mConnector->refreshAll();
    updateMuteState();
}

void LogicalChannelControl::onPresetValueChanged(const Tebik::TIAddr &address)
{
    // Gain and polarity have no branch here, as the connector follows them.
    if (address == mChannel.child(StripColourTag) || address == mChannel.child(StripNameTag)) {
        updateHeader();
    } else if (address == mChannel.child(StripInputTypeTag)) {
        checkInput();
    } else if (!address.isEmpty()
               && (address.last().tag == QLatin1String("input-ref")
                   || address.last().tag == QLatin1String("speaker-component-channel-id"))) {
        updateOutputs();
        // The header names the routed outputs as well.
        updateHeader();
    } else if (!address.isEmpty() && address.last().tag == StripMuteTag) {
        updateMuteState();
    } else if (address.containsTag(StripRefTag)) {
        checkSpeakerPreset();
    }
}

// Relabels and rebinds the existing columns; their number changes only in rebuild.
void LogicalChannelControl::updateOutputs()
{
    if (!mPreset->contains(mChannel))
        return;
    mMeterGrid->updateOutputs(Tebil::xoverPresetInfoOfChannel(*mPreset, mChannel, mSyncManager->xoverPresetInfoList()),
                              Tebil::Amp2::componentChannelOutputs(*mPreset, mChannel));
}

void LogicalChannelControl::updateHeader()
{
    // Change signals can arrive when the preset no longer holds this channel. The header then
    // keeps what it last showed; the other update methods guard themselves the same way.
    if (!mPreset->contains(mChannel))
        return;
    mLetterLabel->setText(Tebil::Amp2::routingSourceName(mPreset, mChannel));
    mNameLabel->setText(mPreset->value(mChannel.child(StripNameTag)).toString());
    const QColor colour = mPreset->value(mChannel.child(StripColourTag)).value<QColor>();
    // Keeps the texts readable on whatever colour the channel has.
    const QColor text = Tebik::GlobalStyleParams::instance()->contrastColour(colour);
    // The rules carry no selector, so they apply to the frame and to the two labels inside it.
    mHeadFrame->setStyleSheet(QStringLiteral("\n\t\t\tbackground: %1;\n\t\t\tcolor: %2;\n\t")
                                  .arg(colour.name(), text.name()));
}

void LogicalChannelControl::checkInput()
{
    if (!mPreset->contains(mChannel))
        return;
    const int input = mPreset->value(mChannel.child(StripInputTypeTag)).toInt();
    // Whether an input counts as selected depends on the choices this device offers, so the same
    // stored number can be valid on one device and missing on another.
    mFooter->setInputMissing(
        isInputUnselected(input, Tebil::inputChoicesForDevice(mSyncManager->device()->deviceData())));
    checkSpeakerPreset();
}

void LogicalChannelControl::checkSpeakerPreset()
{
    if (!mPreset->contains(mChannel))
        return;
    const Tebik::XoverPresetInfoProvider::Info info =
        Tebil::xoverPresetInfoOfChannel(*mPreset, mChannel, mSyncManager->xoverPresetInfoList());
    // An info without channel categories stands for a preset that could not be resolved.
    mFooter->setSpeakerPresetMissing(info.channelCategories.isEmpty());
}

void LogicalChannelControl::updateMuteState()
{
    // While onMuteClicked writes, the signals of single outputs are ignored, so half-finished
    // states do not reach the button.
    if (mWritingMute || !mPreset->contains(mChannel))
        return;
    const Tebil::Amp2::MuteStates states = Tebil::Amp2::MuteStates::fromPreset(*mPreset, mChannel);
    // With two outputs: one muted gives extMute and an unchecked button, both muted give a checked
    // button without extMute, none muted gives neither.
    Tebik::setStyleFlag(mMuteButton, "extMute", states.isChanPartiallyMuted() && !states.areAllOutputsMuted());
    mMuteButton->setChecked(states.areAllOutputsMuted());
    mMuteButton->setToolTip(OutputMeterGridWidget::channelMuteToolTip(states));
    mMeterGrid->updateMutes(states.channelMutes());
}

// Qt has already flipped the button, so checked is the wanted state. A partly muted channel shows
// an unchecked button, so the first click mutes the remaining outputs and the next one unmutes
// them all.
void LogicalChannelControl::onMuteClicked(bool checked)
{
    mWritingMute = true;
    Tebil::Amp2::setChannelOutputsMute(*mPreset, mChannel, checked);
    mWritingMute = false;
    // Catches up on the signals skipped during the write and sets the button from what the preset
    // now holds, not from the click.
    updateMuteState();
}

void LogicalChannelControl::updateMonitoring(const Tebik::MonitoringData &data, float channelLevel)
{
    mMeterGrid->updateMonitoring(data);
    const Tebik::TIAddr mute = mChannel.child(StripMuteTag);
    // This is the mute node of the channel itself, not the summary of its outputs shown by
    // mMuteButton. A missing node counts as not muted.
    mFooter->updateStatus(data, channelLevel, mPreset->contains(mute) && mPreset->value(mute).toBool());
}

void LogicalChannelControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The header is a direct child, so its geometry and the event position share this widget's
    // coordinates.
    if (mHeadFrame->geometry().contains(event->pos()))
        Q_EMIT openTabRequested(mChannel);
}

void LogicalChannelControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The spacer takes the margin right of the slider's groove, so that the gain box lines up with
    // the groove. Changing a spacer's size does not trigger a new layout, so the layout has to be
    // invalidated afterwards.
    mGainSpacer->changeSize(mGainSlider->grooveRightMargin(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (layout())
        layout()->invalidate();
}

} // namespace ZlineCon
