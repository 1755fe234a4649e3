/*
 * Runs a beam optimiser for one loudspeaker system, shows what the resulting filters do, and
 * writes them to the system's preset on request. setSpeaker binds the system, restores its stored
 * settings and starts a delayed, asynchronous build of the array; onArrayBuilt then hands the
 * array to the views and a clone of it to the algorithm. Changes of areas and settings reach mAlgo
 * through refreshAreas, applyAlgorithmPreset and pushOptimizerParams, and a finished run comes
 * back into mArray through onComputationFinished. mSyncState, mResultStale and mArrayReady track
 * whether that array may be written, which apply allows only in the states Off and InSync.
 */
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"
#include "zuv/dadui/beamsteering/beamsteeringsideview.h"
#include "zuv/dadui/beamsteering/beamsteeringtopview.h"
#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"
#include "zuv/dadui/beamsteering/directivityplot.h"
#include "zuv/dadui/beamsteering/mom2analyser.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/beamsteering/multifreqoptimizer.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/overlays/progressanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/windowgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcBeamsteeringDialog, "zuv.dad.beamsteeringdialog")

namespace Zuv {
namespace Dad {

namespace {

// The area model's hover outline role: it changes nothing the optimiser sees.
constexpr int kAreaOutlineRole = 523;
// The one code whose parameters come from the advanced settings: applyAlgorithmPreset leaves them
// alone for it, and only for it does restoreFromBeamBlob load the stored parameters.
constexpr int kCustomAlgorithm = int(Tebil::Mom::AlgorithmCode::Custom);

// The order in which the algorithm combo lists its codes; the 2D ones only for 2D systems.
constexpr int kAlgorithmsBefore2d[] = {9, 8, 6, 5};
constexpr int kAlgorithms2d[] = {10, 11};
constexpr int kAlgorithmsAfter2d[] = {7, 0, 1, 2, 4, 3};
// The level-decay combo, from "Constant" down to -6 dB per doubling.
constexpr int kLevelDecayOrder[] = {1, 2, 3, 0, 4, 5, 6};

QPushButton *makeBeamDialogButton(const QString &text, const char *objectName, const char *icon, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
    // one, for instance while a number is being typed in the settings.
    button->setAutoDefault(false);
    if (icon)
        button->setIcon(Tebik::themedIcon(QString::fromLatin1(icon), 0));
    return button;
}

QLabel *makeBeamDialogLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// The order counts too: the same two areas listed the other way round are a different list, and
// refreshAreas then takes it as a change.
bool sameSoundAreas(const QList<QPair<Tebil::ListenerAreaObject *, double>> &a,
                    const QList<QPair<Tebil::ListenerAreaObject *, double>> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Compared as doubles: a NaN adjustment never matches.
        if (a.at(i).first != b.at(i).first || !(a.at(i).second == b.at(i).second))
            return false;
    }
    return true;
}

/*!
 * A page settings scroll in: downwards only, so it is as wide as the
 * settings and their scroll bar.
 */
class SettingsPage : public QScrollArea
{
public:
    explicit SettingsPage(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
    }

    // Both hints replace the width only. The height stays that of a plain scroll area, so a layout
    // may make the page lower than its settings, which then scroll.
    QSize minimumSizeHint() const override { return withSettingsWidth(QScrollArea::minimumSizeHint()); }
    QSize sizeHint() const override { return withSettingsWidth(QScrollArea::sizeHint()); }

protected:
    // QScrollArea installs itself as event filter on the widget it holds, so the layout requests
    // of the settings arrive here without further set-up.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The settings grow with the style the window gives them, and the page with them.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize withSettingsWidth(QSize hint) const
    {
        // The horizontal bar is switched off, so missing width could not be scrolled to. With
        // settings at least 300 wide, a scroll bar of 14 and no frame, the page asks for 314.
        // Without a widget the hint stays as it is.
        if (const QWidget *settings = widget())
            hint.setWidth(settings->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width()
                          + 2 * frameWidth());
        return hint;
    }
};

//! Clears a flag when it goes out of scope, also when a setter throws.
class FlagScope
{
public:
    // The flag is set to false at the end, not to its earlier value, so two scopes on the same
    // flag must not be nested: the inner one would end the outer one's protection.
    explicit FlagScope(bool &flag)
        : mFlag(flag)
    {
        mFlag = true;
    }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &mFlag;
};

} // namespace

BeamsteeringDialog::BeamsteeringDialog(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QDialog(parent)
    , mManager(manager)
    , mViewState(new BeamsteeringSharedViewState(this))
    , mListenerModel(manager ? manager->listenerObjectsModel() : nullptr)
    , mScenario(manager ? manager->scenario() : nullptr)
    , mAreasInSight(new AudienceInSightOfSpeakerModel(mListenerModel, this))
    , mAreaModel(new BeamsteeringAreaModel(mAreasInSight, mListenerModel, this))
    , mAlgo(new Tebil::BeamsteeringAlgoMom(this))
    , mAnalyser(new Mom2Analyser(mAlgo, parent))
    , mBusyAnimation(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
    , mProgressAnimation(new Tebik::ProgressAnimation(this))
{
    // Creates the widgets that the rest of the constructor, the slots and the sync indicator use
    // without a null check, so it has to come first.
    buildForm();
    mSideView->setup(mAreaModel, mAreasTable, mViewState);

    mContrastSlider->setMaximum(4);
    mStateIndicator->setDiameter(QSize(Tebik::UiScale::px(48), Tebik::UiScale::px(48)));
    mStateIndicator->setFixedSize(Tebik::UiScale::px(48), Tebik::UiScale::px(48));
    updateSyncIndicator();
    mBusyAnimation->setText(tr("Building it..."));
    // Single-shot, and started again by each rebuildArray: a quick run of changes to the system
    // leads to one array build after the last of them.
    mBuildTimer.setSingleShot(true);
    mBuildTimer.setInterval(ArrayBuildDelayMs);

    mAreaDistributionPlot->setAudienceModel(mAreasInSight);
    mSettingsPage->hide();

    mAreasTable->setModel(mAreaModel);
    mAreasHint = Tebik::EmptyRoomHint::belowRows(mAreasTable);
    updateAreasHint();
    mAreasTable->setItemDelegate(new Tebik::FancyTableDelegate(mAreasTable));
    mAreasTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mAreasTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    mProgressAnimation->setFixedSize(Tebik::UiScale::px(200), Tebik::UiScale::px(130));
    // The stage texts are longer than the panel is wide.
    mProgressAnimation->caption()->setWordWrap(true);
    mProgressTimer.setInterval(ProgressPollMs);
    // Unlike the build timer this one repeats: it polls the algorithm's progress from the start of
    // optimising until onAlgorithmStateChanged or onCancelRequested stops it.
    mProgressTimer.setSingleShot(false);

    // Connected after the widgets have their first contents, so filling them runs no slot. The two
    // calls that follow set by hand what the signals would otherwise have set: the buttons for the
    // algorithm's present state and the message about areas out of sight.
    connectSignals();
    onAlgorithmStateChanged();
    updateOutOfSightMessage();
}

BeamsteeringDialog::~BeamsteeringDialog()
{
    // The watcher must not report into a half-destroyed dialog.
    mArrayWatcher.disconnect(this);
    mArrayWatcher.cancel();
    // The analyser was created with the dialog's parent, not with the dialog, so it does not go
    // with the dialog's children. It is deleted here, while mAlgo, which it was given and which is
    // a child of the dialog, still exists.
    delete mAnalyser.data();
}

QWidget *BeamsteeringDialog::buildMomSettings()
{
    auto *group = new QGroupBox(tr("MOM Settings"), this);
    group->setObjectName(QStringLiteral("momSettings"));
    auto *grid = new QGridLayout(group);

    grid->addWidget(makeBeamDialogLabel(tr("SPL Distribution"), "label", group), 0, 0);
    mSplDistributionBox = new QComboBox(group);
    mSplDistributionBox->setObjectName(QStringLiteral("splDistributionBox"));
    // Its choices before anything measures it: the page the settings scroll in does as it takes them, and a box
    // keeps the least width it measured then.
    for (const int code : kLevelDecayOrder)
        mSplDistributionBox->addItem(QIcon(), levelDecayName(code), code);
    grid->addWidget(mSplDistributionBox, 0, 1);

    grid->addWidget(makeBeamDialogLabel(tr("Algorithm"), "qualityLabel", group), 1, 0);
    mQualityBox = new QComboBox(group);
    mQualityBox->setObjectName(QStringLiteral("qualityBox"));
    // Its algorithms come with each system the dialog opens for and are measured then (setSpeaker).
    mQualityBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(mQualityBox, 1, 1);

    grid->addWidget(makeBeamDialogLabel(tr("Priority"), "label_15", group), 2, 0);
    auto *priorityRow = new QHBoxLayout;
    QLabel *splLabel = makeBeamDialogLabel(tr("SPL"), "label_16", group);
    splLabel->setToolTip(tr("<p>Maximize SPL on <span style=\" font-weight:700;\">Sound</span> areas. Ignore "
                            "<span style=\" font-weight:700;\">Silence</span> areas.</p>"));
    mContrastSlider = new QSlider(Qt::Horizontal, group);
    mContrastSlider->setObjectName(QStringLiteral("contrastSlider"));
    // The same five steps that restoreFromBeamBlob accepts from a stored set-up and that
    // OptimizerParams::forAlgorithm gets as its contrast.
    mContrastSlider->setRange(0, 4);
    mContrastSlider->setPageStep(1);
    mContrastSlider->setTickPosition(QSlider::TicksBelow);
    QLabel *contrastLabel = makeBeamDialogLabel(tr("Contrast"), "label_17", group);
    contrastLabel->setToolTip(
        tr("<p>Maximize contrast in SPL between <span style=\" font-weight:700;\">Sound</span> and <span "
           "style=\" font-weight:700;\">Silence</span> areas. Suppress side lobes, sometimes at the cost of "
           "somewhat lower overall SPL.</p>"));
    priorityRow->addWidget(splLabel);
    priorityRow->addWidget(mContrastSlider, 1);
    priorityRow->addWidget(contrastLabel);
    grid->addLayout(priorityRow, 2, 1);

    grid->setRowMinimumHeight(3, Tebik::UiScale::px(8));
    mStateIndicator = new Tebik::LedIndicator(group);
    mStateIndicator->setObjectName(QStringLiteral("stateIndicator"));
    grid->addWidget(mStateIndicator, 4, 0, 2, 1, Qt::AlignCenter);
    mResetBeamButton = makeBeamDialogButton(tr("Reset Beam"), "resetBeamButton", "backspace", group);
    grid->addWidget(mResetBeamButton, 4, 1);
    mRunOptimizerButton = makeBeamDialogButton(tr("Run MOM"), "runOptimizerButton", "target", group);
    mRunOptimizerButton->setProperty("important", true);
    grid->addWidget(mRunOptimizerButton, 5, 1);
    mFailureMsg = new QLabel(group);
    mFailureMsg->setObjectName(QStringLiteral("failureMsg"));
    mFailureMsg->setWordWrap(true);
    mFailureMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mFailureMsg->hide();
    grid->addWidget(mFailureMsg, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    mAdvancedButton = makeBeamDialogButton(tr("Advanced"), "advancedButton", nullptr, group);
    // Its checked state is what shows the advanced page, so code opens the page by checking the
    // button, as onAlgorithmChanged does for the custom algorithm.
    mAdvancedButton->setCheckable(true);
    grid->addWidget(mAdvancedButton, 8, 0);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget *BeamsteeringDialog::buildAreaSettings()
{
    auto *group = new QGroupBox(tr("Area Settings"), this);
    group->setObjectName(QStringLiteral("areaSettings"));
    auto *column = new QVBoxLayout(group);

    mAreasTable = new Tebik::RowWiseHoverTableView(group);
    mAreasTable->setObjectName(QStringLiteral("areasTable"));
    mAreasTable->setMinimumHeight(100);
    mAreasTable->setFocusPolicy(Qt::NoFocus);
    mAreasTable->setSelectionMode(QAbstractItemView::NoSelection);
    mAreasTable->setShowGrid(false);
    // The table takes neither focus nor selection, so its cells are of use only through their
    // editors, and these have to open on every kind of trigger.
    mAreasTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mAreasTable->verticalHeader()->hide();
    mAreasTable->setProperty("hasHeader", true);
    column->addWidget(mAreasTable, 1);

    mExtraAreasMsg = new QLabel(group);
    mExtraAreasMsg->setObjectName(QStringLiteral("extraAreasMsg"));
    mExtraAreasMsg->setWordWrap(true);
    column->addWidget(mExtraAreasMsg);

    // The page on top is also read as state: applyAlgorithmPreset and priorityPolicy ask for it to
    // decide whether the side lobe box or the three mute boxes count. Whoever switches pages
    // changes the optimiser's input as well.
    mVirtAreaWidget = new QStackedWidget(group);
    mVirtAreaWidget->setObjectName(QStringLiteral("virtAreaWidget"));
    mVirtAreaPage1D = new QWidget;
    mVirtAreaPage1D->setObjectName(QStringLiteral("virtAreaPage1D"));
    auto *muteRow = new QHBoxLayout(mVirtAreaPage1D);
    muteRow->setContentsMargins(0, 0, 0, 0);
    const auto makeMuteBox = [this](const QString &text, const char *name, const QString &tip) {
        auto *box = new QCheckBox(text, mVirtAreaPage1D);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(tip);
        return box;
    };
    mMuteCeiling = makeMuteBox(tr("Mute Ceiling"), "muteCeiling", tr("Suppress upwards radiation"));
    mMuteFloor = makeMuteBox(tr("Mute Floor"), "muteFloor", tr("Suppress sound <i>in front of</i> audience"));
    mMuteWall = makeMuteBox(tr("Mute Wall"), "muteWall", tr("Suppress sound <i>behind</i> audience"));
    muteRow->addWidget(mMuteCeiling);
    muteRow->addWidget(mMuteFloor);
    muteRow->addWidget(mMuteWall);
    muteRow->addStretch(1);
    mVirtAreaPage2D = new QWidget;
    mVirtAreaPage2D->setObjectName(QStringLiteral("virtAreaPage2D"));
    auto *lobeRow = new QHBoxLayout(mVirtAreaPage2D);
    lobeRow->setContentsMargins(0, 0, 0, 0);
    mSuppressSideLobesBox = new QCheckBox(tr("Suppress Side Lobes everywhere (experimental)"), mVirtAreaPage2D);
    mSuppressSideLobesBox->setObjectName(QStringLiteral("suppressSideLobesBox"));
    lobeRow->addWidget(mSuppressSideLobesBox);
    lobeRow->addStretch(1);
    mVirtAreaWidget->addWidget(mVirtAreaPage1D);
    mVirtAreaWidget->addWidget(mVirtAreaPage2D);
    // Holds until a system is bound; setSpeaker then picks the page that fits its mode.
    mVirtAreaWidget->setCurrentIndex(1);
    column->addWidget(mVirtAreaWidget);
    return group;
}

void BeamsteeringDialog::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__BeamsteeringDialog"));
    setWindowTitle(tr("Dialog"));
    resize(Tebik::UiScale::px(1135), Tebik::UiScale::px(908));
    // That size suits a large screen; on a smaller one the dialog opens within it.
    Tebik::keepWindowOnScreen(this);

    auto *grid = new QGridLayout(this);

    mTabWidget = new QTabWidget(this);
    mTabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Returns the page and not the view, since the page is what the tab widget knows: setSpeaker
    // looks up the index of the top view's page with it, and onTabChanged compares the current
    // page with it.
    const auto addTab = [this](QWidget *view, const char *pageName, const char *viewName, const QString &title) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageName));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        view->setObjectName(QString::fromLatin1(viewName));
        layout->addWidget(view);
        mTabWidget->addTab(page, title);
        return page;
    };
    mSideView = new BeamsteeringSideView;
    mTopView = new BeamsteeringTopView;
    mAreaDistributionPlot = new BsdAreaDistributionPlot;
    mDirectivityPlot = new DirectivityPlot;
    addTab(mSideView, "tabMapping", "mapping", tr("Mapping"));
    mTabTopView = addTab(mTopView, "tabTopView", "mappingTop", tr("Top View"));
    mTabAreaDistribution =
        addTab(mAreaDistributionPlot, "tabAreaDistribution", "areaDistributionPlot", tr("SPL Distribution"));
    addTab(mDirectivityPlot, "tabDirectivity", "directivityPlot", tr("Directivity"));
    mTabWidget->setCurrentIndex(0);
    grid->addWidget(mTabWidget, 0, 0, 2, 2);

    // The advanced settings are higher than a small screen leaves the window: they scroll as a whole beside
    // the views.
    mSettings = new OptimizerSettingsGroup;
    mSettingsPage = new SettingsPage(this);
    mSettingsPage->setObjectName(QStringLiteral("advancedPage"));
    mSettingsPage->setWidget(mSettings);
    // Column 2 over the full height, beside the views and the rows below them. While the page is
    // hidden the column takes no room, and holdTheSettingsRoom makes up for that by widening the
    // views.
    grid->addWidget(mSettingsPage, 0, 2, 5, 1);

    // The views and the advanced settings leave a small screen too little height for the area and MOM settings
    // below the views: these scroll then, rather than be cut by the window's edge.
    auto *groups = new QWidget;
    groups->setObjectName(QStringLiteral("settingsRow"));
    auto *row = new QHBoxLayout(groups);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buildAreaSettings(), 1);
    row->addWidget(buildMomSettings(), 1);
    auto *groupsPage = new SettingsPage(this);
    groupsPage->setObjectName(QStringLiteral("settingsPage"));
    groupsPage->setWidget(groups);
    grid->addWidget(groupsPage, 2, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    mApplyButton = makeBeamDialogButton(tr("Apply to Scenario"), "applyButton", nullptr, this);
    mApplyButton->setProperty("important", true);
    mApplyButton->setToolTip(tr("Apply and keep dialogue open"));
    mOkButton = makeBeamDialogButton(tr("Use in Scenario and Finish"), "okButton", "check", this);
    mOkButton->setProperty("important", true);
    mOkButton->setToolTip(tr("Use and close dialogue"));
    mCancelButton = makeBeamDialogButton(tr("Cancel"), "cancelButton", nullptr, this);
    buttons->addStretch(1);
    buttons->addWidget(mApplyButton);
    buttons->addWidget(mOkButton);
    buttons->addWidget(mCancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Spare height goes to the views alone; the settings below them keep the height their hints
    // ask for and scroll when they get less.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void BeamsteeringDialog::connectSignals()
{
    connect(mSettings->analyserButton, &QPushButton::clicked, mAnalyser.data(), &QWidget::show);
    connect(mSettings->recomputeFirButton, &QPushButton::clicked, this, &BeamsteeringDialog::recomputeFir);
    connect(&mProgressTimer, &QTimer::timeout, this, &BeamsteeringDialog::updateProgress);
    connect(mProgressAnimation, &Tebik::ProgressAnimation::cancelRequested, this,
            &BeamsteeringDialog::onCancelRequested);
    connect(&mBuildTimer, &QTimer::timeout, this, &BeamsteeringDialog::startArrayBuild);
    connect(&mArrayWatcher, &QFutureWatcherBase::finished, this, &BeamsteeringDialog::onArrayBuilt);
    connect(mApplyButton, &QPushButton::clicked, this, &BeamsteeringDialog::apply);
    connect(mOkButton, &QPushButton::clicked, this, &BeamsteeringDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &BeamsteeringDialog::reject);
    connect(mRunOptimizerButton, &QPushButton::clicked, this, &BeamsteeringDialog::runMom);
    connect(mResetBeamButton, &QPushButton::clicked, this, &BeamsteeringDialog::resetBeam);
    connect(mAdvancedButton, &QPushButton::toggled, this, [this](bool shown) {
        // The views give the settings back their room before the settings show: showing lays the dialog out at once.
        if (shown)
            mTabWidget->setMinimumWidth(0);
        mSettingsPage->setVisible(shown);
        holdTheSettingsRoom();
    });
    connect(mQualityBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &BeamsteeringDialog::onAlgorithmChanged);
    connect(mSplDistributionBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &BeamsteeringDialog::refreshAreas);
    connect(mContrastSlider, &QSlider::valueChanged, this, &BeamsteeringDialog::onPriorityChanged);
    connect(mTabWidget, &QTabWidget::currentChanged, this, &BeamsteeringDialog::onTabChanged);
    connect(mAlgo, &Tebil::AbstractBeamsteeringAlgo::stateChanged, this, &BeamsteeringDialog::onAlgorithmStateChanged);
    connect(mAlgo, &Tebil::AbstractBeamsteeringAlgo::computationFinished, this,
            &BeamsteeringDialog::onComputationFinished);
    connect(mAlgo, &Tebil::AbstractBeamsteeringAlgo::computationCancelled, this,
            &BeamsteeringDialog::onComputationCancelled);
    connect(mAreasInSight, &AudienceInSightOfSpeakerModel::nAreasOutOfSightChanged, this,
            &BeamsteeringDialog::updateOutOfSightMessage);
    connect(mAreaModel, &QAbstractItemModel::dataChanged, this, &BeamsteeringDialog::onAreasDataChanged);
    connect(mAreaModel, &QAbstractItemModel::rowsRemoved, this, &BeamsteeringDialog::refreshAreas);
    connect(mAreaModel, &QAbstractItemModel::rowsInserted, this, &BeamsteeringDialog::refreshAreas);
    connect(mAreaModel, &QAbstractItemModel::modelReset, this, &BeamsteeringDialog::refreshAreas);
    connect(mSettings, &OptimizerSettingsGroup::settingChanged, this, &BeamsteeringDialog::onSettingChanged);
    connect(mSettings, &OptimizerSettingsGroup::spacingChanged, this, &BeamsteeringDialog::onSpacingChanged);
    connect(mSettings, &OptimizerSettingsGroup::firizationSettingChanged, this,
            &BeamsteeringDialog::onFirizationSettingChanged);
    // Connected to clicked, which setChecked does not emit: restoreFromBeamBlob can set the three
    // boxes one after the other without a projection of the areas for each. setSpeaker calls
    // refreshAreas once afterwards.
    for (QCheckBox *box : {mMuteCeiling, mMuteWall, mMuteFloor})
        connect(box, &QCheckBox::clicked, this, &BeamsteeringDialog::refreshAreas);
    connect(mSuppressSideLobesBox, &QCheckBox::clicked, this, &BeamsteeringDialog::onAlgorithmChanged);
}

Tebil::BeamLoudspeakerSystemObject *BeamsteeringDialog::speaker() const
{
    return mSpeaker.data();
}

bool BeamsteeringDialog::isTwoDimensional() const
{
    return mSpeaker && mSpeaker->beamsteeringMode() == 1;
}

// Binding and unbinding.

void BeamsteeringDialog::openFor(QObject *system)
{
    // Bound before it is shown: the title, the algorithm list and the visible tabs are then in
    // place when setVisible measures the least width of the dialog.
    setSpeaker(system);
    if (isHidden() || isMinimized())
        showNormal();
    raise();
}

void BeamsteeringDialog::setSpeaker(QObject *system)
{
    // An object of another type casts to null and is treated like a null pointer: the dialog is
    // unbound.
    auto *beam = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(system);
    // Unbinding twice is harmless; a system that is gone has already cleared the pointer.
    if (beam && beam == mSpeaker.data())
        return;
    // Drops the connections made at the end of this method for the earlier system. Without this a
    // change or the end of that system would still rebuild or close a dialog that shows another
    // one.
    if (mSpeaker)
        disconnect(mSpeaker, nullptr, this, nullptr);
    mSpeaker = beam;

    // The models get the new system, or null, ahead of the early return, so unbinding reaches them
    // too.
    mAreasInSight->setSpeaker(beam);
    mAreaModel->setSystem(beam);
    if (!beam) {
        updateApplyButtons();
        return;
    }

    const bool twoD = isTwoDimensional();
    {
        // Clearing and filling the box would otherwise run onAlgorithmChanged on a half-filled
        // list, which moves the slider, loads a preset and marks the result stale.
        const QSignalBlocker blocker(mQualityBox);
        mQualityBox->clear();
        const auto addAlgorithmItem = [this](int code) { mQualityBox->addItem(QIcon(), algorithmName(code), code); };
        for (const int code : kAlgorithmsBefore2d)
            addAlgorithmItem(code);
        if (twoD) {
            for (const int code : kAlgorithms2d)
                addAlgorithmItem(code);
        }
        for (const int code : kAlgorithmsAfter2d)
            addAlgorithmItem(code);
        // Row 0 is code 9 with or without the 2D algorithms. It stands for a system without a
        // stored set-up; otherwise restoreFromBeamBlob selects the stored code next.
        mQualityBox->setCurrentIndex(0);
        // The box keeps the smallest it measured when the dialog was first laid out, with the choices it had
        // then (none before the first system); only its size hint follows the choices, in the final font.
        mQualityBox->ensurePolished();
        mQualityBox->setMinimumWidth(mQualityBox->sizeHint().width());
    }

    mTabWidget->setTabVisible(mTabWidget->indexOf(mTabTopView), twoD);
    // The filter keeps the list to areas in the speaker's plane, a limit that applies to 1D
    // systems only. A 2D system can aim at areas beside that plane, so it gets the unfiltered
    // list.
    mAreasInSight->setInSightFilterEnabled(!twoD);
    if (twoD) {
        mVirtAreaWidget->setCurrentWidget(mVirtAreaPage2D);
        mTopView->setup(mAreaModel, mAreasTable, mViewState);
    } else {
        mVirtAreaWidget->setCurrentWidget(mVirtAreaPage1D);
        mTopView->setSpeaker(nullptr, nullptr);
    }

    // The order matters. The stored choices come first, because the preset is made from the
    // algorithm and contrast they select. refreshAreas then projects the areas with those
    // parameters and may turn InSync into OutOfSync, so syncStateFromSpeaker comes last and gives
    // the system's own filter state the final word.
    restoreFromBeamBlob();
    applyAlgorithmPreset();
    updateTitle();
    rebuildArray();
    refreshAreas();
    syncStateFromSpeaker();

    // Connected last, so the filter state that restoreFromBeamBlob may set on the system is not
    // answered by these slots. When the system is destroyed the dialog closes, and closing a
    // visible QDialog calls reject, which unbinds.
    connect(beam, &QObject::destroyed, this, &QWidget::close);
    connect(beam, &Tebil::AbstractPersistentObject::somethingChanged, this, &BeamsteeringDialog::onSpeakerChanged);
    connect(beam, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
            &BeamsteeringDialog::onComponentChanged);
}

void BeamsteeringDialog::accept()
{
    // apply needs the system still bound, so it comes first and the unbinding last. Unbinding at
    // the end also stops the dialog from following the system while it is closed.
    apply();
    QDialog::accept();
    setSpeaker(nullptr);
}

void BeamsteeringDialog::reject()
{
    QDialog::reject();
    setSpeaker(nullptr);
}

void BeamsteeringDialog::restoreFromBeamBlob()
{
    Tebik::DPreset *preset = mSpeaker ? mSpeaker->dspPreset() : nullptr;
    const std::optional<Tebil::Mom::BeamBlob> blob =
        preset ? Tebil::Mom::BeamBlob::fromPreset(*preset) : std::optional<Tebil::Mom::BeamBlob>();
    if (!blob) {
        qCDebug(lcBeamsteeringDialog) << "No beam-blob could be read, leaving UI state as is";
        // Only steered filters need a set-up to be traced to: outputs that carry the definition's own filters
        // (Off) stay as they are, and merely opening the window changes nothing in the scenario.
        if (mSpeaker && mSpeaker->filterState() != Tebil::Dad::Off)
            mSpeaker->setFilterState(Tebil::Dad::NotReproducible);
        return;
    }
    mMuteCeiling->setChecked(blob->virtual_areas.mute_ceiling);
    mMuteFloor->setChecked(blob->virtual_areas.mute_floor);
    mMuteWall->setChecked(blob->virtual_areas.mute_wall);
    mAreaModel->setAreaSettings(blob->areas);
    // For the other algorithms the stored parameters are not needed: applyAlgorithmPreset derives
    // them again from the code, the contrast and the side lobe box.
    if (blob->quality == kCustomAlgorithm) {
        mAlgo->setOptimizerParams(blob->optimizer_params);
        showOptimizerParams();
    }
    // Cleared first, so that updatePrioritySlider may replace the value left by the earlier
    // system. A stored contrast of 3 is then set and marked as kept, and later refreshes leave it
    // unless the policy forces a value. A stored 7 is outside the slider's range and is passed
    // over, which leaves the choice to the policy.
    mPriorityKept = false;
    selectAlgorithm(blob->quality);
    if (blob->contrast >= 0 && blob->contrast <= 4) {
        mContrastSlider->setValue(blob->contrast);
        mPriorityKept = true;
    }
    // Looked up by code because rows and codes differ in this box: code 0 is in row 3.
    mSplDistributionBox->setCurrentIndex(mSplDistributionBox->findData(blob->spl_distribution));
}

void BeamsteeringDialog::syncStateFromSpeaker()
{
    if (!mSpeaker)
        return;
    switch (mSpeaker->effectiveFilterState()) {
    case Tebil::Dad::Off:
    case Tebil::Dad::Uninitialized: // nothing was ever computed: nothing to keep in step
        setSyncState(Off);
        break;
    case Tebil::Dad::UpToDate:
        setSyncState(InSync);
        break;
    default: // NeedRecompute, NotReproducible and filters of another algorithm version
        setSyncState(OutOfSync);
        break;
    }
}

void BeamsteeringDialog::updateTitle()
{
    if (mSpeaker)
        setWindowTitle(tr("Beamsteering: %1").arg(mSpeaker->name()));
}

// Areas and targets.

void BeamsteeringDialog::refreshAreas()
{
    updateAreasHint();
    if (!mSpeaker)
        return;
    // Before applyAlgorithmPreset, which reads the slider: the first silence area or mute may
    // change which priorities are allowed.
    updatePrioritySlider();

    const QList<QPair<Tebil::ListenerAreaObject *, double>> sound = mAreaModel->soundAreas();
    // Guards the user's choice in the distribution plot. The plot jumps to the area only when the
    // list has changed and now holds exactly one; a refresh for another reason, such as a mute
    // box, leaves the selection alone.
    if (!sameSoundAreas(sound, mCachedSoundAreas)) {
        mCachedSoundAreas = sound;
        if (sound.size() == 1)
            mAreaDistributionPlot->selectArea(sound.first().first);
    }

    applyAlgorithmPreset();

    const QList<Tebil::ListenerAreaObject *> silence = mAreaModel->silenceAreas();
    if (isTwoDimensional()) {
        // Only this planar projection takes the element spacing from the settings, so a new
        // spacing means new targets for a 2D system but not for a 1D one.
        Tebil::projectListenerAreasPlanar(mSpeaker, mCachedSoundAreas, silence, levelDecay(), *mAlgo,
                                          readOptimizerParams().spacing);
        // The segments come from the mute boxes, which a 2D system does not use. Setting an empty
        // list removes those of a 1D system shown before.
        mSideView->setVirtualAreas({});
    } else {
        const Tebil::Mom::VirtualAreas mutes{mMuteCeiling->isChecked(), mMuteFloor->isChecked(),
                                             mMuteWall->isChecked()};
        const std::vector<Tebil::Mom::SilenceSegment> segments =
            Tebil::projectListenerAreas(mSpeaker, mCachedSoundAreas, silence, mutes, levelDecay(), *mAlgo);
        std::vector<VirtualAreaSegment> virtualAreas;
        virtualAreas.reserve(segments.size());
        for (const Tebil::Mom::SilenceSegment &s : segments)
            virtualAreas.push_back({s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z});
        mSideView->setVirtualAreas(virtualAreas);
    }

    // Needed beside the sync state: during a run markOutOfSync does nothing, and this flag is what
    // makes onComputationFinished end in OutOfSync when the areas changed while the run was going
    // on.
    mResultStale = true;
    markOutOfSync();
    mAreaModel->setLevelDecay(levelDecay());
}

void BeamsteeringDialog::onAreasDataChanged(const QModelIndex &, const QModelIndex &, const QVector<int> &roles)
{
    // Hovering over a row must not make a good result stale. A change with the outline role alone
    // is skipped; that role together with another one, or an empty list, which in Qt means that
    // every role may have changed, leads to a refresh.
    if (roles.size() == 1 && roles.first() == kAreaOutlineRole)
        return;
    refreshAreas();
}

void BeamsteeringDialog::updateOutOfSightMessage()
{
    const int n = mAreasInSight->nAreasOutOfSight();
    mExtraAreasMsg->setVisible(n > 0);
    // The box wraps it: its last word never stands alone on a line.
    mExtraAreasMsg->setText(
        Tebik::lastWordsKeptTogether(tr("%n area(s) outside speaker plane not eligible for beamsteering", "", n)));
}

void BeamsteeringDialog::updateAreasHint()
{
    mAreasHint->setText(mAreaModel->rowCount() > 0
                            ? QString()
                            : tr("No audience area lies in the array's plane: add one in front of it on the "
                                 "Audience tab to aim the beam at."));
}

void BeamsteeringDialog::onSpeakerChanged(const QString &column)
{
    // A new name touches the title alone. Placement and the make-up of the system change the
    // geometry, so the array is built again and the areas are projected again. Other columns are
    // ignored, which keeps the dialog usable while unrelated properties are edited.
    if (column == QLatin1String("name")) {
        updateTitle();
    } else if (Tebil::LoudspeakerSystemObject::isPlacementKey(column)
               || column == QLatin1String("calc.n_components_wo_baseframe")
               || column == QLatin1String("calc.base_setup")) {
        markOutOfSync();
        rebuildArray();
        refreshAreas();
    }
}

// Any change on a component may alter the array, so no column is looked at here.
void BeamsteeringDialog::onComponentChanged()
{
    rebuildArray();
    refreshAreas();
}

// The array.

void BeamsteeringDialog::rebuildArray()
{
    // What failed on the earlier array says nothing about the new one.
    showFailure(QString());
    // The dialog stays disabled through the delay and the build; onArrayBuilt enables it again.
    // Nothing can be run or applied meanwhile on an array that no longer matches the system.
    setEnabled(false);
    mArrayWatcher.cancel();
    // Starting a running timer begins its interval anew. Together with the cancel above this means
    // that only the last of several calls in a row has its array shown.
    mBuildTimer.start();
    // Blocks apply and updateApplyButtons until the new array is in place, even if the sync state
    // changes while the build is running.
    mArrayReady = false;
    mApplyButton->setEnabled(false);
    mOkButton->setEnabled(false);
}

void BeamsteeringDialog::startArrayBuild()
{
    QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> future =
        Tebil::Dad::beamsteeringArrayFor(mSpeaker.data(), mManager, 0);
    if (future != mArrayWatcher.future())
        mArrayWatcher.setFuture(future);
}

void BeamsteeringDialog::onArrayBuilt()
{
    // Cancelled by rebuildArray, which has started the timer for the next build: the dialog stays
    // disabled until that one reports.
    if (mArrayWatcher.isCanceled())
        return;
    setEnabled(true);

    const QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> done = mArrayWatcher.future();
    std::shared_ptr<Tebil::BeamsteeringArray> array;
    // Asked first because a build that ended without a result has nothing that result() could
    // return. array then stays null and is handled as a failed build.
    if (Tebik::AsyncFuture::hasResult(done))
        array = done.result();
    if (!array || array->outputCount() == 0) {
        // No system (unbound meanwhile) or a speaker model that failed: nothing the views or the
        // optimiser could work on. The views keep what they show; nothing can be applied.
        if (mSpeaker)
            qCWarning(lcBeamsteeringDialog) << "The beam-steering array of" << mSpeaker->name() << "could not be built";
        mArray.reset();
        updateApplyButtons();
        return;
    }
    mArray = array;

    if (!mArray->hasFirstOutputFir()) {
        qCWarning(lcBeamsteeringDialog) << "BSA has no beam FIRs, resetting";
        // Without beam filters there is nothing to be in step with the settings, so the array gets
        // the designed filters and the state becomes Off, from which it can still be applied.
        setSyncState(Off);
        resetArrayFilters();
    }

    mSideView->setSpeaker(mSpeaker.data(), mArray);
    if (isTwoDimensional())
        mTopView->setSpeaker(mSpeaker.data(), mArray);
    mAreaDistributionPlot->setArray(mArray);
    mDirectivityPlot->setArray(mArray);
    // The algorithm works on its own copy, so a run does not change the array the views draw. Its
    // filters reach mArray only in onComputationFinished.
    mAlgo->setArray(mArray->clone());

    // Set once views and algorithm have the new array. updateApplyButtons has to be called by
    // hand, because the sync state may not have changed and setSyncState would then do nothing.
    mArrayReady = true;
    updateApplyButtons();
}

// Computation.

void BeamsteeringDialog::showFailure(const QString &failure)
{
    mFailureMsg->setText(failure.isEmpty() ? QString() : tr("Beam steering failed: %1").arg(failure));
    mFailureMsg->setVisible(!failure.isEmpty());
}

// Starts a full run. Clearing mResultStale makes the flag tell, from here on, whether areas or
// optimiser settings have changed since this run began.
void BeamsteeringDialog::runMom()
{
    showFailure(QString());
    mAlgo->runOptimizer();
    mResultStale = false;
    setSyncState(Computing);
}

// Repeats only the last step, turning the optimiser's present result into filters. mResultStale is
// left as it is: if the areas changed after the last full run, the new filters still end as
// OutOfSync.
void BeamsteeringDialog::recomputeFir()
{
    showFailure(QString());
    mAlgo->runFirization();
    setSyncState(Computing);
}

void BeamsteeringDialog::onComputationFinished()
{
    mBusyAnimation->setBusy(false);
    showFailure(QString());
    // The result belongs to the array the algorithm was given. With a build waiting in the timer,
    // a build running or no array at all, that array is no longer the one to show, and the result
    // is dropped.
    if (!mBuildTimer.isActive() && !mArrayWatcher.isRunning() && mArray) {
        try {
            mArray->setFilterStacks(mAlgo->firResult().first);
        } catch (const std::exception &e) {
            // Stacks for another array than the one shown: as good as a result of a changed array.
            qCWarning(lcBeamsteeringDialog) << "Computation result does not fit the array:" << e.what();
            setSyncState(OutOfSync);
            return;
        }
        // The filters fit the array either way and are shown either way. The flag decides whether
        // they also answer the current areas and settings, and so whether they may be applied.
        setSyncState(mResultStale ? OutOfSync : InSync);
        mSideView->updateExtent();
        mSideView->startMapping();
        mTopView->updateAllItems();
        mAreaDistributionPlot->recompute();
        mDirectivityPlot->refreshIfVisible();
    } else {
        qCDebug(lcBeamsteeringDialog) << "Throwing away computation result: Array has changed...";
        setSyncState(OutOfSync);
    }
}

void BeamsteeringDialog::onComputationCancelled()
{
    // A run that failed ends here as well as one the user stopped. Its text is shown if there is
    // one, and an empty text hides the message.
    showFailure(mAlgo->failure());
    setSyncState(OutOfSync);
}

// Puts the designed filters back on the shown array only; the system's preset is not touched
// before apply. Returns false if the array is missing, is empty or refuses the filters.
bool BeamsteeringDialog::resetArrayFilters()
{
    // The array of no system (unbound, or a failed build) has no outputs to give filters.
    if (!mArray || mArray->outputCount() == 0)
        return false;
    try {
        mArray->applyDesignedFirs();
        return true;
    } catch (const std::exception &e) {
        // A beam preset whose outputs do not match the definition: the array keeps what it has.
        qCWarning(lcBeamsteeringDialog) << "Beam filters could not be reset:" << e.what();
        return false;
    }
}

void BeamsteeringDialog::resetBeam()
{
    resetArrayFilters();
    mSideView->updateExtent();
    mSideView->startMapping();
    mAreaDistributionPlot->recompute();
    mDirectivityPlot->refreshIfVisible();
    // Off is one of the two states apply accepts, so the reset can be written to the scenario, and
    // the system is then marked Off instead of UpToDate.
    setSyncState(Off);
}

void BeamsteeringDialog::onCancelRequested()
{
    // Stopped first: another tick of the timer would run updateProgress and replace the text set
    // below with a stage text.
    mProgressTimer.stop();
    mProgressAnimation->setText(QStringLiteral("STOPPING"));
    mAlgo->cancel();
    Q_EMIT progressChanged(mAlgo->progress(), Tebik::WinProgressState::Paused);
}

// Translates the algorithm's state into what the user can do and see. Optimising shows the
// progress panel and its cancel request, making the filters shows the plain busy animation, and
// the two exclude each other. Called once by the constructor and then on every change of state.
void BeamsteeringDialog::onAlgorithmStateChanged()
{
    const int s = mAlgo->state();
    if (s == Tebil::AbstractBeamsteeringAlgo::Optimizing) {
        mProgressTimer.start();
        Q_EMIT progressChanged(mAlgo->progress(), Tebik::WinProgressState::Normal);
    } else {
        mProgressTimer.stop();
        Q_EMIT progressChanged(0.0, Tebik::WinProgressState::NoProgress);
    }
    mBusyAnimation->setBusy(s == Tebil::AbstractBeamsteeringAlgo::Firizing);
    mProgressAnimation->setRunning(s == Tebil::AbstractBeamsteeringAlgo::Optimizing);
    mRunOptimizerButton->setEnabled(s == Tebil::AbstractBeamsteeringAlgo::Ready
                                    || s == Tebil::AbstractBeamsteeringAlgo::ResultReady);
    if (s == Tebil::AbstractBeamsteeringAlgo::NotReady)
        mRunOptimizerButton->setToolTip(
            tr("Nothing to aim at yet: set an area of Area Settings to Sound (an audience area in the array's "
               "plane)."));
    else if (s == Tebil::AbstractBeamsteeringAlgo::Optimizing || s == Tebil::AbstractBeamsteeringAlgo::Firizing)
        mRunOptimizerButton->setToolTip(tr("MOM is running: a new run can start once this one ends."));
    else
        mRunOptimizerButton->setToolTip(tr("Compute the beam filters that aim the array at its Sound areas."));
    // Filters that a running computation is about to replace are not reset. In the other states,
    // NotReady included, a reset needs no targets.
    mResetBeamButton->setEnabled(s != Tebil::AbstractBeamsteeringAlgo::Optimizing
                                 && s != Tebil::AbstractBeamsteeringAlgo::Firizing);
    // Filters can be made again only from a finished optimiser result.
    mSettings->recomputeFirButton->setEnabled(s == Tebil::AbstractBeamsteeringAlgo::ResultReady);
    updateApplyButtons();
}

void BeamsteeringDialog::updateProgress()
{
    const double x = mAlgo->progress();
    const Tebil::Mom::OptimizerParams &params = mAlgo->optimizerParams();
    Tebik::WinProgressState state = Tebik::WinProgressState::Normal;
    QString text;
    // This plan has stages of its own, so the text follows its milestones instead of fixed limits.
    // With post-optimisation, progress beyond the walks reads "Stage 3..." up to 0.99; without it
    // the same progress already reads "Computing FIRs...".
    if (params.masterplan == 4) {
        // The stages end where the optimiser puts them on its progress.
        const Tebil::Mom::FancySchemeMilestones stages = Tebil::Mom::fancySchemeMilestones(params.use_postoptim);
        if (x < stages.baseNode)
            text = tr("Stage 1...");
        else if (x < stages.walks)
            text = tr("Stage 2...");
        else if (params.use_postoptim && x < 0.99)
            text = tr("Stage 3...");
        else
            text = tr("Computing FIRs...");
    } else if (params.go_strategy == 1 && x < 0.3) {
        // No useful measure exists in this phase. At a progress of 0.1 the panel gets -1.0 and so
        // shows no fraction, while progressChanged carries 0.1 together with the state
        // Indeterminate.
        text = tr("Devising filter strategy...\n(may take a few minutes)");
        state = Tebik::WinProgressState::Indeterminate;
    } else {
        // The limits are tested from the lowest up, so each text covers the range up to its own
        // limit: 0.45 is past 0.3 and below 0.5 and gives "Turning some knobs...".
        text = x < 0.3 ? QStringLiteral("Meditating about beams...")
                       : x < 0.5 ? QStringLiteral("Turning some knobs...")
                                 : x < 0.7 ? QStringLiteral("Fine-tuning treble...")
                                           : QStringLiteral("Makin' beam beautiful...");
    }
    mProgressAnimation->setProgress(state == Tebik::WinProgressState::Indeterminate ? -1.0 : x);
    mProgressAnimation->setText(text);
    Q_EMIT progressChanged(x, state);
}

// Sync state and applying.

void BeamsteeringDialog::setSyncState(SyncState state)
{
    // An unchanged state touches neither the indicator nor the buttons. Code that changes another
    // condition of the buttons, such as mArrayReady, has to call updateApplyButtons itself.
    if (state == mSyncState)
        return;
    mSyncState = state;
    updateSyncIndicator();
    updateApplyButtons();
}

void BeamsteeringDialog::markOutOfSync()
{
    // Only InSync can be lost. In the state Off there are no beam filters that could lag behind,
    // and while Computing the outcome is left to onComputationFinished, which looks at
    // mResultStale.
    if (mSyncState == InSync)
        setSyncState(OutOfSync);
}

void BeamsteeringDialog::updateSyncIndicator()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // The fixed colours serve as a fallback when there is no style instance, so the indicator can
    // be drawn without one.
    const QColor background = style ? style->meterBackground() : QColor(Qt::darkGray);
    const QColor syncing = style ? style->linkIndicatorSyncing() : QColor(Qt::yellow);
    const QColor inSync = style ? style->linkIndicatorInSync() : QColor(Qt::green);
    switch (mSyncState) {
    case Off:
        mStateIndicator->setBrush(background);
        mStateIndicator->setToolTip(tr("Beam filters turned off"));
        break;
    case Computing:
        mStateIndicator->setBrush(syncing);
        mStateIndicator->setToolTip(tr("Beam filters are currently computed..."));
        break;
    case InSync:
        mStateIndicator->setBrush(inSync);
        mStateIndicator->setToolTip(tr("Beam filters in sync with MOM Settings"));
        break;
    case OutOfSync:
        // The one state that alternates between two colours instead of showing one, so it stands
        // out as the state that asks for a new run.
        mStateIndicator->fade(syncing, inSync, OutOfSyncFadeMs);
        mStateIndicator->setToolTip(tr("Run MOM to sync beam filters to settings"));
        break;
    }
}

void BeamsteeringDialog::updateApplyButtons()
{
    const bool enabled = mArrayReady && mSpeaker && (mSyncState == Off || mSyncState == InSync);
    mApplyButton->setEnabled(enabled);
    mOkButton->setEnabled(enabled);
}

void BeamsteeringDialog::apply()
{
    // Reachable through the buttons only while they are enabled; accept comes here by other keys too.
    if (!mArrayReady || !mSpeaker || !mArray || !(mSyncState == Off || mSyncState == InSync))
        return;
    Tebik::DPreset *preset = mSpeaker->dspPreset();
    if (!preset)
        return;
    try {
        // The filters go first. The settings and the filter state are written only after this has
        // succeeded, so a failed transfer leaves no stored set-up that describes filters the
        // preset does not hold.
        mArray->transferFirsToPreset(preset);
    } catch (const std::exception &e) {
        // The transfer checks everything before it writes: the preset is as it was.
        qCWarning(lcBeamsteeringDialog) << "Beam filters not applied:" << e.what();
        Tebik::Prompt::instance().critical(this, tr("Apply to Scenario"),
                                           tr("The beam filters could not be written: %1")
                                               .arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    storeBeamBlob();
    mSpeaker->setFilterState(mSyncState != Off ? Tebil::Dad::UpToDate : Tebil::Dad::Off);
}

// Stores the set-up from which restoreFromBeamBlob fills the dialog next time. The parameters are
// stored for each algorithm, though they are read back only for the custom one.
void BeamsteeringDialog::storeBeamBlob()
{
    Tebik::DPreset *preset = mSpeaker ? mSpeaker->dspPreset() : nullptr;
    if (!preset || !mListenerModel)
        return;
    Tebil::Mom::BeamBlob blob;
    blob.areas = mAreaModel->areaSettings();
    blob.spl_distribution = levelDecay();
    blob.quality = algorithm();
    blob.optimizer_params = readOptimizerParams();
    blob.virtual_areas = {mMuteCeiling->isChecked(), mMuteFloor->isChecked(), mMuteWall->isChecked()};
    // Computed from the areas already placed in the blob, so blob.areas must be filled before this
    // line. The hash then belongs to exactly the settings stored beside it.
    blob.scenario_hash = Tebil::BeamLoudspeakerSystemObject::scenarioHash(*mSpeaker, blob.areas, *mListenerModel);
    blob.contrast = mContrastSlider->value();
    blob.reserved = 0;
    // The id tells a stored set-up whose filters are switched off from one whose filters are in
    // use.
    Tebil::Mom::BeamBlob::toPreset(*preset, blob,
                                   mSyncState == Off ? Tebil::Mom::BeamBlob::AlgorithmIdOff
                                                     : Tebil::Mom::BeamBlob::AlgorithmIdOn);
}

void BeamsteeringDialog::onTabChanged()
{
    // Follows the tab, so the plot is told it is active only while its page is the current one.
    mAreaDistributionPlot->setActive(mTabWidget->currentWidget() == mTabAreaDistribution);
}

// The optimiser settings.

Tebil::Mom::OptimizerParams BeamsteeringDialog::readOptimizerParams() const
{
    return mSettings->readParams();
}

void BeamsteeringDialog::showOptimizerParams()
{
    // Writing the form can raise the same change signals as a user's edit. Without the flag
    // onSettingChanged would answer them, switch the algorithm to Custom and push a half-written
    // form back to mAlgo.
    const FlagScope updating(mUpdatingUi);
    mSettings->writeParams(mAlgo->optimizerParams());
}

void BeamsteeringDialog::pushOptimizerParams()
{
    mAlgo->setOptimizerParams(readOptimizerParams());
}

// Derives the optimiser's parameters from the algorithm, the priority slider and the side lobe
// box, gives them to mAlgo and then shows them in the form. Must run again whenever one of the
// three changes. The custom algorithm is left out, since its parameters are the user's own.
void BeamsteeringDialog::applyAlgorithmPreset()
{
    const int a = algorithm();
    if (a == kCustomAlgorithm)
        return;
    // The box belongs to the 2D page. It may still be checked from an earlier 2D system, and that
    // must not affect a 1D system.
    const bool suppress =
        mVirtAreaWidget->currentWidget() == mVirtAreaPage2D && mSuppressSideLobesBox->isChecked();
    Tebil::Mom::OptimizerParams params;
    try {
        params = Tebil::Mom::OptimizerParams::forAlgorithm(a, mContrastSlider->value(), suppress);
    } catch (const std::out_of_range &) {
        return; // no algorithm listed yet, or a code without a preset: the record stays
    }
    mAlgo->setOptimizerParams(params);
    showOptimizerParams();
}

void BeamsteeringDialog::selectAlgorithm(int code)
{
    // A code that is not in the list, such as a 2D one for a 1D system, gives row -1: the box then
    // shows nothing, algorithm returns -1, and applyAlgorithmPreset keeps the parameters there
    // are.
    mQualityBox->setCurrentIndex(mQualityBox->findData(code));
}

int BeamsteeringDialog::algorithm() const
{
    const QVariant data = mQualityBox->currentData();
    // -1 stands for no selection. It has to be told apart from 0, which is the code of a listed
    // algorithm and is also what an invalid value would convert to.
    return data.isValid() ? data.toInt() : -1;
}

int BeamsteeringDialog::levelDecay() const
{
    // The code stored with the row, not the row itself: row 0 gives 1, and row 3 gives 0.
    return mSplDistributionBox->currentData().toInt();
}

PriorityPolicy BeamsteeringDialog::priorityPolicy() const
{
    // Contrast needs something to keep quiet. A silence area is enough; otherwise the boxes of the
    // current page decide, the three mutes for a 1D system and the side lobe box for a 2D one.
    bool contrast = !mAreaModel->silenceAreas().isEmpty();
    if (!contrast) {
        if (mVirtAreaWidget->currentWidget() == mVirtAreaPage1D)
            contrast = mMuteWall->isChecked() || mMuteFloor->isChecked() || mMuteCeiling->isChecked();
        else
            contrast = mSuppressSideLobesBox->isChecked();
    }
    return priorityPolicyFor(algorithm(), contrast, mSuppressSideLobesBox->isChecked());
}

void BeamsteeringDialog::updatePrioritySlider()
{
    if (!mSpeaker)
        return;
    const PriorityPolicy policy = priorityPolicy();
    // Forced sets the value and forgets the user's, so the next Free phase starts from the
    // policy's default. Free sets that default once and then keeps what the slider shows. Frozen
    // locks the slider without moving it, so a return to Free finds the same value. Moving the
    // slider here also runs onPriorityChanged.
    switch (policy.mode) {
    case PriorityPolicy::Forced:
        mContrastSlider->setValue(policy.value);
        mContrastSlider->setEnabled(false);
        mPriorityKept = false;
        break;
    case PriorityPolicy::Free:
        if (!mPriorityKept)
            mContrastSlider->setValue(policy.value);
        mContrastSlider->setEnabled(true);
        mPriorityKept = true;
        break;
    case PriorityPolicy::Frozen:
        mContrastSlider->setEnabled(false);
        mPriorityKept = true;
        break;
    }
}

void BeamsteeringDialog::setVisible(bool visible)
{
    // Measured in the fonts the style gives the settings, polished now, and before the show places the dialog at
    // its least size on the screen: held only later, the room would widen the dialog once it shows.
    if (visible && isHidden()) {
        ensurePolished();
        // Not shown yet, the widgets count as hidden: what changed their sizes since they were laid out (the
        // style, the choices the system brought) told no layout that holds them, and each would measure its
        // widgets as they were.
        for (QWidget *widget : findChildren<QWidget *>()) {
            widget->updateGeometry();
            if (QLayout *laidOut = widget->layout())
                laidOut->invalidate();
        }
        holdTheSettingsRoom();
    }
    QDialog::setVisible(visible);
}

void BeamsteeringDialog::holdTheSettingsRoom()
{
    // Hidden, the advanced settings leave their width to the views: the dialog's least size is the same whether
    // they show or not, so showing them never widens a dialog the user made as small as it goes.
    auto *grid = static_cast<QGridLayout *>(layout());
    // Drops the width held by an earlier call. It would otherwise be part of the measurement
    // below, and the minimum would grow with every call.
    mTabWidget->setMinimumWidth(0);
    // A page that shows takes its width in the grid itself, so nothing has to be held for it.
    if (!mSettingsPage->isHidden())
        return;
    // The sections take their widths from the layout requests that follow a change of their rows: measured as
    // they are now, not as the style found them.
    mSettings->fitSectionsToTheirRows();
    // A grid layout caches its sizes; without this the minimum read below could still be the one
    // with the old width of the views.
    grid->invalidate();
    const QMargins margins = grid->contentsMargins();
    // With a grid minimum of 820 and margins of 10 on each side the views need 800. A spacing of 6
    // and a settings page of 314 make the held width 1120, the same room as views and page side by
    // side. The spacing is cut off at 0 because a layout can report -1 for it.
    const int views = grid->minimumSize().width() - margins.left() - margins.right();
    mTabWidget->setMinimumWidth(views + std::max(0, grid->horizontalSpacing())
                                + mSettingsPage->minimumSizeHint().width());
}

void BeamsteeringDialog::onSettingChanged()
{
    if (mUpdatingUi)
        return;
    // Custom comes first: from then on applyAlgorithmPreset returns early, so no slot triggered by
    // the new selection can replace the edited values before they are pushed.
    selectAlgorithm(kCustomAlgorithm);
    pushOptimizerParams();
    // These settings go into the optimisation itself, so making the filters again is not enough to
    // get back to InSync; it takes a full run.
    mResultStale = true;
    markOutOfSync();
}

// For settings that matter only when filters are made from the optimiser's result. That result
// stays valid, so mResultStale is not set here, and recomputeFir alone can bring the state back to
// InSync.
void BeamsteeringDialog::onFirizationSettingChanged()
{
    if (mUpdatingUi)
        return;
    selectAlgorithm(kCustomAlgorithm);
    pushOptimizerParams();
    markOutOfSync();
}

void BeamsteeringDialog::onSpacingChanged()
{
    if (!mUpdatingUi && mSpeaker && isTwoDimensional())
        refreshAreas();
    onFirizationSettingChanged();
}

void BeamsteeringDialog::onAlgorithmChanged()
{
    // Before the preset, which reads the slider: another algorithm may allow other priorities. The
    // side lobe box is connected to this method as well, since both the policy and the preset
    // depend on it.
    updatePrioritySlider();
    if (algorithm() == kCustomAlgorithm) {
        // The custom parameters can be edited only in the advanced settings, so these are opened.
        // The side lobe box is disabled because it acts through the presets, which the custom
        // algorithm does not use.
        mAdvancedButton->setChecked(true);
        mSuppressSideLobesBox->setEnabled(false);
    } else {
        mSuppressSideLobesBox->setEnabled(true);
        applyAlgorithmPreset();
        mResultStale = true;
        markOutOfSync();
    }
}

void BeamsteeringDialog::onPriorityChanged()
{
    // Runs for the user's moves and for those of updatePrioritySlider alike, so the preset follows
    // the value the slider shows. With the custom algorithm the call changes nothing.
    applyAlgorithmPreset();
    markOutOfSync();
}

} // namespace Dad
} // namespace Zuv
