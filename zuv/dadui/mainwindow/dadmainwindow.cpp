/*
 * Builds and wires the designer's main window: editor tabs on the left, and on the right a plan
 * view with a rigging plot above a second set of plot tabs. The constructor makes the views first,
 * then the shared actions, then the editors that take both, and last the menus. From then on,
 * signals from editors and views either select an object in its editor and bring that tab forward,
 * or make an update method read the current tab again and push its object, EQ, FIR and target into
 * the plots. The current editor tab is thus the state that most updates hang on. Projects come in
 * through the menu, a drop or a rescue point, and go to the project UI.
 */
#include "zuv/dadui/mainwindow/dadmainwindow.h"

#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/qwtcompat.h"

#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/delayalignment/delayalignmentanalyser.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/presetlib/presetlibraryeditor.h"
#include "zuv/dadui/presetlib/presetlimiterviewer.h"
#include "zuv/dadui/project/scenarioeditor.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"
#include "zuv/dadui/project/systemprojectmanagementui.h"
#include "zuv/dadui/report/systemreport.h"
#include "zuv/dadui/scripted/picknumberdialog.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/routing/routingeditor.h"
#include "zuv/dadui/scenariodialogs/addconnecteddevicesdialog.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"
#include "tebil/simulation/simulation.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/restorerescuepointdialog.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/toolwindowshortcuts.h"
#include "tebik/widgets/windowgeometry.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Zuv {
namespace Dad {

namespace {

//! The amplifiers the "Add" menus offer without a connected device.
struct AddableAmplifier
{
    // Both texts are stored untranslated and merely marked for extraction; dadTr() translates them
    // at the moment of use, because this table is filled before a translator can be installed.
    const char *menuText;
    const char *defaultName;
    uchar vendorId;
    int deviceType;
};
// createDeviceActions() turns each row into one menu entry. Its handler calls addAmplifier2(), so
// a row added here has to describe an amplifier which that call can create.
const AddableAmplifier dadAddableAmplifiers[] = {
    {QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... XW315K"), QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "My XW315K"),
     4, 176},
};
//! A device type id without model ids stands for every model.
constexpr ushort dadAnyModelId = 0xFFFF;

// The context string must stay the same as the one in the QT_TRANSLATE_NOOP marks. With a
// different context the lookup finds nothing and the English source text is shown.
QString dadTr(const char *text)
{
    return QCoreApplication::translate("Zuv::Dad::MainWindow", text);
}

QIcon dadThemedIcon(const QString &name)
{
    return Tebik::GlobalStyleParams::instance()->icon(name, 1, QString());
}

int dadPx(int n)
{
    return Tebik::UiScale::px(n);
}

// Folds the manager's file states into the four the rescue dialog knows. InconsistentPreset, for
// example, counts as Understood just like Okay. A state without a case of its own ends up as
// Unreadable, so a state newly added to the manager shows that way until it gets a case here.
Sui::RescuePointState dadRescueState(int fileState)
{
    using S = Tebil::ScenarioDbManager;
    switch (fileState) {
    case S::Okay:
    case S::InconsistentPreset:
    case S::NewerButReadable:
        return Sui::RescuePointState::Understood;
    case S::TooNew:
        return Sui::RescuePointState::NewerVersion;
    case S::RequiresMissingDefinitions:
    case S::BasedOnIncompatDefinitions:
        return Sui::RescuePointState::MissingDependencies;
    default:
        return Sui::RescuePointState::Unreadable;
    }
}

/*!
 * The plan view's row with the rigging plot beside it: while the rigging plot
 * is hidden (every tab but the Device tab), the row still asks for its width,
 * so the window's least width is the same on every tab and a window made as
 * narrow as it goes does not widen itself when the Device tab shows the plot.
 */
class PlanRow : public QSplitter
{
public:
    // Only remembers the plot. The caller still has to add it with addWidget(), and before its
    // neighbour, because minimumSizeHint() looks for the handle of the widget that follows it.
    PlanRow(RiggingPlot *rigging, QWidget *parent)
        : QSplitter(Qt::Horizontal, parent)
        , mRigging(rigging)
    {
    }

    QSize minimumSizeHint() const override
    {
        // QSplitter leaves hidden children out of its hint, so the hidden plot's share is added by
        // hand. With a handle of 5, a needed width of 180 and a minimum width of 150, the hint
        // grows by 5 + 180 = 185. Once the plot shows, the base hint has it already and adding it
        // would count it twice. With no widget after the plot there is no handle, and the plain
        // hint stands.
        QSize hint = QSplitter::minimumSizeHint();
        // The handle that shows with the plot: the one before the widget after it.
        if (const QSplitterHandle *beside = handle(indexOf(mRigging) + 1); beside && mRigging->isHidden())
            hint.rwidth() += beside->sizeHint().width() + std::max(mRigging->neededWidth(), mRigging->minimumWidth());
        return hint;
    }

private:
    RiggingPlot *mRigging;
};

} // namespace

// The manager is dereferenced on each inspect(), so it has to outlive this helper. The restorer
// may be empty, in which case restore() does nothing.
DadRescuePointHelper::DadRescuePointHelper(const Tebil::ScenarioDbManager *model, Restorer restorer)
    : mModel(model)
    , mRestorer(std::move(restorer))
{
}

// Describes one rescue file by opening it through a read-only copy of the manager. The
// placeholders are filled in first, so a file that cannot be opened still gives an entry with its
// time, "?" as name and "-" as details.
Sui::RescuePointInfo DadRescuePointHelper::inspect(const QString &filePath)
{
    Sui::RescuePointInfo info;
    // The time is taken from the file name and not from the content, so it does not depend on the
    // file being readable.
    info.timeStamp = Sui::rescuePointTime(QFileInfo(filePath).fileName(), Zuv::dadRescuePrefix);
    info.displayName = QStringLiteral("?");
    info.details = QStringLiteral("-");
    // The copy closes when it goes out of scope, on every path, so that no
    // rescue file stays attached.
    Tebil::ScenarioDbManagerPtr copy = Tebil::ScenarioDbManager::openReadOnly(*mModel, filePath);
    // A null copy is mapped to NotOpen, so the single test below covers both a failed open and a
    // bad file. Past that test the copy is known to exist and may be dereferenced.
    const int state = copy ? int(copy->fileState()) : int(Tebil::ScenarioDbManager::NotOpen);
    if (state == Tebil::ScenarioDbManager::Invalid || state == Tebil::ScenarioDbManager::NotOpen) {
        qDebug() << "state is:" << state;
        return info;
    }
    info.state = dadRescueState(state);
    info.displayName = copy->scenario()->value(QStringLiteral("name")).toString();
    info.details = copy->summaryHtml();
    return info;
}

void DadRescuePointHelper::restore(const QString &filePath)
{
    if (mRestorer)
        mRestorer(filePath);
}

// The scenario manager and the project manager are used without a check and must not be null. The
// connected devices and the window factory may be null; the actions that need them test for it.
DadMainWindow::DadMainWindow(Tebil::ScenarioDbManager *scenarioDb, DsdManagerWindow *dsdManager,
                             DddManagerWindow *dddManager, Sui::AbstractConWindowFactory *conWindowFactory,
                             Tebil::ScenarioConfiguration *configuration, Tebil::SystemProjectManager *projectManager,
                             Tebil::SystemConnectedDevicesModel *connectedDevices, QWidget *parent)
    : QMainWindow(parent)
    , mScenarioPropertiesAction(new QAction(dadTr("Scenario Properties..."), this))
    , mConfiguration(configuration)
    , mScenarioDb(scenarioDb)
    , mSimulation(qobject_cast<Tebil::Simulation *>(scenarioDb->simulation()))
    , mDsdManager(dsdManager)
    , mDddManager(dddManager)
    , mScenarioPropertiesDialog(new ScenarioPropertiesDialog(scenarioDb, this))
    , mProjectManager(projectManager)
    , mProjectUi(new SystemProjectManagementUI(projectManager, this))
    , mConnectedDevices(connectedDevices)
    , mConWindowFactory(conWindowFactory)
    , mMainSplitter(new QSplitter(this))
    , mEditorTabs(new QTabWidget(this))
    , mViewTabs(new QTabWidget(this))
    , mTaskbarButton(new Tebik::WinTaskbarButton(this))
    , mDeveloperView(DeviceEditor::developerView())
{
    // A widget usually has no native window this early, so the handle may still be null here;
    // showEvent() passes it on again.
    mTaskbarButton->setWindow(window()->windowHandle());
    // The views have to exist before the editors: the device and subsystem editors take the
    // spectrum as an argument, and the delay analyser takes its controls from the delay alignment
    // view.
    mTopView = new TopViewWidget(scenarioDb, mSimulation, this);
    mSideView = new SideViewWidget(scenarioDb, mSimulation, this);
    mSpectrum = new Spectrum(scenarioDb, mSimulation, mDeveloperView, this);
    mDelayAlignment = new DelayAlignmentWidget(scenarioDb, this);
    mDelayAnalyser = new DelayAlignmentAnalyser(scenarioDb, this);
    mRiggingPlot = new RiggingPlot(this);
    mPresetLibraryEditor = new PresetLibraryEditor(scenarioDb, connectedDevices, this);
    qDebug() << "Creating DAD...";
    new RiggingPlotControl(mRiggingPlot);
    // The analyser follows the listener and reference chosen in the view.
    mDelayAnalyser->setControls(mDelayAlignment->controls());

    // Both action lists must be filled before the editors below are built, because these receive
    // the lists in their constructors.
    createDeviceActions();
    createAudienceActions();
    mActionManager = new DeviceActionManager(scenarioDb, mDeveloperView, this);
    mScenarioEditor = new ScenarioEditor(scenarioDb, mAudienceAddActions, mDeviceAddActions,
                                         mScenarioPropertiesAction, this);
    mDeviceEditor = new DeviceEditor(scenarioDb, connectedDevices, configuration, mActionManager, mSimulation,
                                     mSpectrum, conWindowFactory, mDeviceAddActions, this);

    mEditorTabs->addTab(mScenarioEditor, dadTr("Scenario"));
    mListenerEditor = new ListenerObjectEditor(scenarioDb, mAudienceAddActions, this);
    mEditorTabs->addTab(mListenerEditor, dadTr("Audience"));
    mEditorTabs->addTab(mDeviceEditor, dadTr("Device"));
    // This page shifts the indices of the tabs after it by one, which is why the rest of the code
    // identifies tabs by their widget and not by a number.
    if (mDeveloperView)
        mEditorTabs->addTab(new RoutingEditor(scenarioDb, this), QStringLiteral("Routing (DEV)"));
    mAutoEqEditor = new AutoEqEditor(scenarioDb, connectedDevices, mSpectrum, this);
    mEditorTabs->addTab(mAutoEqEditor, dadTr("Subsystem"));
    mEditorTabs->addTab(mPresetLibraryEditor, dadTr("Preset Lib"));

    connect(mScenarioEditor, &ScenarioEditor::listenerDoubleClicked, this, &DadMainWindow::showListenerObject);
    connect(mScenarioEditor, &ScenarioEditor::deviceDoubleClicked, this, &DadMainWindow::showDeviceObject);
    connect(mAutoEqEditor, &AutoEqEditor::deviceDoubleClicked, this, &DadMainWindow::showDeviceObject);
    connect(mAutoEqEditor, &AutoEqEditor::showingObject, this, &DadMainWindow::updateSelection);
    connect(mAutoEqEditor, &AutoEqEditor::targetResponseChanged, this, &DadMainWindow::updateSpectrumTarget);
    // The tab is switched first so that the menu opens on a page that is already showing.
    connect(mAutoEqEditor, &AutoEqEditor::createAudienceRequested, this, [this] {
        mEditorTabs->setCurrentWidget(mListenerEditor);
        mListenerEditor->openAddMenu();
    });
    connect(mTopView, &TopViewWidget::listenerSelected, this, &DadMainWindow::showListenerObject);
    connect(mTopView, &TopViewWidget::deviceSelected, this, &DadMainWindow::showDeviceObject);
    connect(mSideView, &SideViewWidget::listenerDoubleClicked, this, &DadMainWindow::showListenerObject);
    connect(mSideView, &SideViewWidget::deviceDoubleClicked, this, &DadMainWindow::showDeviceObject);
    connect(mDelayAlignment, &DelayAlignmentWidget::deviceDoubleClicked, this, &DadMainWindow::showDeviceObject);
    connect(mDelayAlignment, &DelayAlignmentWidget::listenerCreated, this,
            [this](Tebil::ListenerPosition *position) { showListenerObject(position); });
    // updateSelection() leaves the rigging plot alone, so the plot needs its own connections for a
    // tab change and for a change in whether the device may be drawn.
    connect(mEditorTabs, &QTabWidget::currentChanged, this, &DadMainWindow::updateRiggingPlot);
    connect(mDeviceEditor, &DeviceEditor::deviceMayBeDisplayedInPlotChanged, this, &DadMainWindow::updateRiggingPlot);
    connect(mEditorTabs, &QTabWidget::currentChanged, this, &DadMainWindow::updateSelection);
    connect(mDeviceEditor, &DeviceEditor::showingObject, this, &DadMainWindow::updateSelection);
    connect(mDeviceEditor, &DeviceEditor::currentEqChanged, this, &DadMainWindow::updateSpectrumEq);
    connect(mDeviceEditor, &DeviceEditor::currentFirChanged, this, &DadMainWindow::updateSpectrumFir);
    connect(mDeviceEditor, &DeviceEditor::autoEqDialogRequested, mAutoEqEditor, &AutoEqEditor::openAutoEqDialogFor);
    connect(mDeviceEditor, &DeviceEditor::upmRequestedForDevice, this, &DadMainWindow::upmRequestedForDevice);
    connect(mDeviceEditor, &DeviceEditor::deviceDoctorRequested, this, &DadMainWindow::deviceDoctorRequested);
    connect(mDeviceEditor, &DeviceEditor::beamsteeringProgressChanged, this,
            &DadMainWindow::setBeamsteeringProgress);
    connect(mListenerEditor, &ListenerObjectEditor::showingObject, this, &DadMainWindow::updateSelection);
    connect(mListenerEditor, &ListenerObjectEditor::subsystemCreated, this, &DadMainWindow::showAutoEqObject);
    connect(projectManager, &Tebil::SystemProjectManager::projectDirtyChanged, this,
            &DadMainWindow::updateWindowTitle);
    connect(projectManager, &Tebil::SystemProjectManager::currentProjectTitleChanged, this,
            &DadMainWindow::updateWindowTitle);

    // Wider where an editor's fields would otherwise be cut (large fonts).
    const int editorsWidth = mEditorTabs->minimumSizeHint().width();
    // With a scale of 1 and editors needing 320, the column may range from 320 to 400. If they
    // need 430, minimum and maximum are both 430 and the column's width is fixed, but no field is
    // cut.
    mEditorTabs->setMinimumWidth(std::max(dadPx(288), editorsWidth));
    mEditorTabs->setMaximumWidth(std::max(dadPx(400), editorsWidth));

    connect(mTopView, &TopViewWidget::splLimitsChanged, mSideView, &SideViewWidget::setSplLimits);
    // The connection above carries later changes only, so the limits in force now are copied once
    // by hand.
    mSideView->setSplLimits(mTopView->splLimits());

    mViewTabs->addTab(mSideView, dadTr("Side View"));
    mViewTabs->addTab(mSpectrum, dadTr("Spectrum"));
    mViewTabs->addTab(mDelayAlignment, dadTr("Delay Alignment"));
    // No minimum of its own: the tabs go as low as their pages let them, the spectrum with its level axis title whole.
    // A plot's size hint grows with the steps its axes show (levels beyond the set range, a zoom): the plots' least
    // height is their minimum, not that hint, or the splitter would take the plan view's room as their data changes.
    for (QwtPlot *plot : std::initializer_list<QwtPlot *>{mSideView, mSpectrum, mDelayAlignment->plot()})
        plot->setSizePolicy(plot->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    mPlanRow = new PlanRow(mRiggingPlot, this);
    // The plot goes in first and has index 0, which the stretch factors and sizes below count on:
    // the plot keeps its width and extra room goes to the plan view.
    mPlanRow->addWidget(mRiggingPlot);
    mPlanRow->addWidget(mTopView);
    mPlanRow->setStretchFactor(0, 0);
    mPlanRow->setStretchFactor(1, 1);
    mPlanRow->setSizes({dadPx(200), dadPx(460)});
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(mPlanRow);
    right->addWidget(mViewTabs);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 1);
    right->setSizes({dadPx(400), dadPx(368)});
    mMainSplitter->setOrientation(Qt::Horizontal);
    mMainSplitter->addWidget(mEditorTabs);
    mMainSplitter->addWidget(right);
    mMainSplitter->setStretchFactor(0, 0);
    mMainSplitter->setStretchFactor(1, 1);
    // These widths add up to the 1024 the window is resized to below, as 400 and 368 above add up
    // to its height of 768, so change them together. 352 is also the editor width past which the
    // window is widened: a minimum of 380 at scale 1 gives 1024 + 28 = 1052.
    mMainSplitter->setSizes({dadPx(352), dadPx(672)});

    // A minimum extent keeps the left axis from shrinking when its labels get shorter, so the
    // canvas does not shift sideways as the values change.
    mTopView->axisWidget(QwtPlot::yLeft)->scaleDraw()->setMinimumExtent(dadPx(40));
    mSpectrum->axisWidget(QwtPlot::yLeft)->scaleDraw()->setMinimumExtent(dadPx(40) - 4);
    mSideView->axisWidget(QwtPlot::yLeft)->scaleDraw()->setMinimumExtent(dadPx(40) - 4);
    // The rigging plot beside the plan view takes its room from the plan view; the plan view's canvas
    // (with the axes' extents set above) keeps its control strip whole, folded where it must be, with the
    // strip's margin on both sides.
    const TopViewPlotControl *strip = mTopView->plotControl();
    // A strip 180 wide that starts at x = 6 gives a canvas of at least 180 + 2 * 6 = 192. This has
    // to be set before the view's size hint is read on the next line, since the hint includes the
    // canvas minimum.
    mTopView->canvas()->setMinimumWidth(strip->widthIn(TopViewPlotControl::Fold::ButtonsBelow) + 2 * strip->x());
    mTopView->setMinimumSize(std::max(dadPx(200), mTopView->minimumSizeHint().width()), dadPx(200));
    mTopView->setMinimumCountsTheColourScale(true);
    // An editor column wider than designed widens the window by as much, so the
    // plan view keeps the room its controls need.
    resize(dadPx(1024) + std::max(0, mEditorTabs->minimumWidth() - dadPx(352)), dadPx(768));
    // It opens where the user left it, in this run and the next, and always on the screen.
    Tebik::keepWindowOnScreen(this, QStringLiteral("arrayDesignerWindowGeometry"));

    // A reloaded speaker library need not come with a change of selection, so the plot is told
    // directly to refresh what it shows.
    connect(scenarioDb->speakerLibraryModel(), &QAbstractItemModel::modelReset, mRiggingPlot, &RiggingPlot::refresh);

    mLoadingOverlay = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), mTopView);
    mLoadingOverlay->setText(dadTr("Loading Measurements..."));
    // Without a speaker library nothing here switches the overlay on.
    if (Tebil::SpeakerLibrary *library = scenarioDb->speakerLibrary()) {
        // The overlay is the context object of both connections, so they end when it is destroyed,
        // even if the library lives on and keeps announcing loads.
        connect(library, &Tebil::SpeakerLibrary::startedLoadingSpeakers, mLoadingOverlay,
                [this] { mLoadingOverlay->setBusy(true); });
        connect(library, &Tebil::SpeakerLibrary::finishedLoadingSpeakers, mLoadingOverlay,
                [this] { mLoadingOverlay->setBusy(false); });
        // Loads started before the window existed announce no start any more.
        if (library->isLoadingMeasurements())
            mLoadingOverlay->setBusy(true);
    }

    // This must come after the editors and the delay analyser, whose slots and actions the menus
    // use, and before updateSelection() below, which uses mExportXglcAction without a null check.
    createMenus();
    // The margin lies in a layout, which counts it in the window's minimum; a splitter's own
    // margins are left out of its size hints, and the window came out narrower than its views.
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(3, 3, 3, 3);
    centralLayout->addWidget(mMainSplitter);
    setCentralWidget(central);
    Tebik::makeStatusBar(this);
    setAcceptDrops(true);
    // The first addTab() already made its page current before the connections existed, so no
    // signal reports the starting state. These three calls set it.
    updateRiggingPlot();
    updateSelection();
    updateWindowTitle();
    qDebug() << "DAD construction finished";
}

DadMainWindow::~DadMainWindow()
{
    qDebug() << "Destroying DAD";
    // Deletes the dialog while this object's members still exist, ahead of the base class
    // destroying its children. The pointer is null if no dialog was opened or it has been closed,
    // and deleting null does nothing.
    delete mPickResultDialog.data();
}

// Null until readScriptedResult() has made a dialog, and null again after the user closes it,
// since closing deletes it. Callers must check the result each time.
PickNumberDialog *DadMainWindow::pickResultDialog() const
{
    return mPickResultDialog.data();
}

// Fills mDeviceAddActions in the order the entries appear. The dialogs are created once, owned by
// this window, and shown again on each trigger.
void DadMainWindow::createDeviceActions()
{
    auto *speakerDialog = new AddSpeakerSystemDialog(mConfiguration, mScenarioDb->devicesModel(), mDsdManager, this);
    auto *connected = new QAction(dadTr("... Connected Devices"), this);
    // Without the device side there is nothing connected to add.
    if (mConnectedDevices) {
        auto *connectedDialog = new AddConnectedDevicesDialog(mConnectedDevices, this);
        connect(connected, &QAction::triggered, connectedDialog, &AddConnectedDevicesDialog::showWithPreselection);
    } else {
        connected->setEnabled(false);
    }
    auto *speaker = new QAction(dadTr("... Speaker System"), this);
    connect(speaker, &QAction::triggered, speakerDialog, &AddSpeakerSystemDialog::showDialog);
    // This assignment replaces the whole list while the loop below appends to it, so it has to
    // come first or the amplifier entries would be lost.
    mDeviceAddActions = {connected, speaker};
    for (const AddableAmplifier &entry : dadAddableAmplifiers) {
        auto *action = new QAction(dadTr(entry.menuText), this);
        // The offered amplifiers are of the second generation, whose default
        // preset comes from their own type; the first generation's would not load.
        connect(action, &QAction::triggered, this, [this, entry] {
            mScenarioDb->devicesModel()->addAmplifier2(entry.deviceType, 0, dadAnyModelId, entry.vendorId,
                                                       dadTr(entry.defaultName), {});
        });
        mDeviceAddActions.append(action);
    }
}

// Appends to mAudienceAddActions without clearing it, so a second call would double the entries.
// The order of the calls is the order in the menus.
void DadMainWindow::createAudienceActions()
{
    // The inner lambda copies the type, because the arguments of this helper are long gone when
    // the user triggers the action.
    const auto add = [this](const char *text, int type) {
        auto *action = new QAction(dadTr(text), this);
        connect(action, &QAction::triggered, this,
                [this, type] { mScenarioDb->listenerObjectsModel()->createObject(type); });
        mAudienceAddActions.append(action);
    };
    const auto separator = [this] {
        // Separators are ordinary members of the same list, so code that walks it must expect
        // actions without text or handler.
        auto *action = new QAction(this);
        action->setSeparator(true);
        mAudienceAddActions.append(action);
    };
    // The number is the type given to createObject() and has to match what the listener model
    // expects. It is independent of the position in the menu: when entries are moved, each keeps
    // its number.
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Listener Position"), 0);
    separator();
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Audience Area (Rectangular)"), 1);
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Audience Area (Trapezoidal)"), 2);
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Audience Area (Right Trapezoidal)"), 3);
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Audience Area (Circular Sector)"), 4);
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Audience Area (Annular Sector)"), 5);
    separator();
    add(QT_TRANSLATE_NOOP("Zuv::Dad::MainWindow", "... new Averaging Group"), 6);
}

void DadMainWindow::createMenus()
{
    // The File menu shows no icons: most of its entries have no picture that tells them apart (a save from a save
    // as, one export from the other), and a few pictures among bare entries read as forgotten ones.
    QMenu *file = menuBar()->addMenu(dadTr("&File"));
    // Menus do not show tool tips unless told to. Without this line, the reason updateSelection()
    // gives for a greyed XGLC export would stay unseen.
    file->setToolTipsVisible(true);
    QAction *newProject = file->addAction(dadTr("New Project"));
    newProject->setShortcut(QKeySequence::New);
    connect(newProject, &QAction::triggered, mProjectUi, &SystemProjectManagementUI::newProject);
    QAction *open = file->addAction(dadTr("Open Project..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, mProjectUi, &SystemProjectManagementUI::loadProject);
    mSaveProjectAction = file->addAction(dadTr("Save Project"));
    mSaveProjectAction->setShortcut(QKeySequence::Save);
    connect(mSaveProjectAction, &QAction::triggered, mProjectUi, &SystemProjectManagementUI::saveProject);
    QAction *saveAs = file->addAction(dadTr("Save Project as..."));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, mProjectUi, &SystemProjectManagementUI::saveProjectAs);
    // They work from the Scenario Properties and the other windows beside this one, as the user expects.
    new Tebik::ToolWindowShortcuts(this, {newProject, open, mSaveProjectAction, saveAs});
    file->addMenu(mProjectUi->recentProjectsMenu());
    file->addSeparator();
    connect(file->addAction(dadTr("Restore/Manage Rescue Points...")), &QAction::triggered, this,
            &DadMainWindow::manageRescuePoints);
    file->addSeparator();
    connect(file->addAction(dadTr("Generate Report...")), &QAction::triggered, this, &DadMainWindow::generateReport);
    mExportXglcAction = file->addAction(dadTr("Export current Speaker to XGLC..."));
    connect(mExportXglcAction, &QAction::triggered, mDeviceEditor, &DeviceEditor::exportSpeakerToXglc);
    file->addAction(mListenerEditor->exportAction());
    file->addSeparator();
    mInstallDsdAction = file->addAction(dadTr("Install Speaker Definition..."));
    connect(mInstallDsdAction, &QAction::triggered, this, [this] { DsdManagerWindow::installDsd(mDsdManager, this); });
    mManageDsdAction = file->addAction(dadTr("Manage Speaker Definitions..."));
    // Without a definitions manager the entry has no effect.
    connect(mManageDsdAction, &QAction::triggered, this, [this] {
        if (mDsdManager)
            mDsdManager->showNormal();
    });
    file->addSeparator();
    // The action was made in the constructor's initialiser list because the scenario editor needs
    // it before the menus exist; here it just gets its menu place and its handler.
    file->addAction(mScenarioPropertiesAction);
    connect(mScenarioPropertiesAction, &QAction::triggered, mScenarioPropertiesDialog, &QWidget::showNormal);

    QMenu *view = menuBar()->addMenu(dadTr("&View"));
    // Without a window factory there is no main window to bring to the front.
    const QString applicationName = mConWindowFactory ? mConWindowFactory->applicationName()
                                                      : QGuiApplication::applicationDisplayName();
    QAction *openMain = view->addAction(dadTr("Open %1").arg(applicationName));
    connect(openMain, &QAction::triggered, this, [this] {
        if (mConWindowFactory)
            mConWindowFactory->raiseMainWindow();
    });

    // Without the developer view the actions in this block are not created, which is why
    // updateSelection() tests the two preset export pointers before using them.
    if (mDeveloperView) {
        QMenu *dev = menuBar()->addMenu(QStringLiteral("&Developer"));
        mExportBinaryAction = dev->addAction(QStringLiteral("Export current DB Preset to binary..."));
        connect(mExportBinaryAction, &QAction::triggered, mDeviceEditor, &DeviceEditor::exportPresetAsBinary);
        mExportXmlAction = dev->addAction(QStringLiteral("Export current DB Preset to xml..."));
        connect(mExportXmlAction, &QAction::triggered, mDeviceEditor, &DeviceEditor::exportPresetAsXml);
        mLimiterViewerAction = dev->addAction(QStringLiteral("View Limiter/Preset Details..."));
        connect(mLimiterViewerAction, &QAction::triggered, this, &DadMainWindow::openPresetLimiterViewer);
        dev->addSeparator();
        connect(dev->addAction(QStringLiteral("Show Delay Alignment Analyser")), &QAction::triggered,
                mDelayAnalyser, &QWidget::show);
        connect(dev->addAction(QStringLiteral("Read setup from JSON (HACK!)...")), &QAction::triggered, this,
                &DadMainWindow::readScriptedResult);
    }
}

void DadMainWindow::openPresetLimiterViewer()
{
    // Each call makes a new viewer. open() returns at once, so the viewer outlives this method,
    // and the delete-on-close attribute frees it when the user is done.
    auto *viewer = new PresetLimiterViewer(mScenarioDb, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

bool DadMainWindow::deviceTabCurrent() const
{
    return mEditorTabs->currentWidget() == mDeviceEditor;
}

void DadMainWindow::updateWindowTitle()
{
    // A project called "Hall" gives "Hall - DAD", or "Hall* - DAD" with unsaved changes. Without a
    // title it is "(unsaved) - DAD" or just "DAD". The two-argument arg() fills both places in one
    // pass, so a title that itself contains "%2" is left as it is.
    const QString title = mProjectManager->currentProjectTitle();
    const bool dirty = mProjectManager->projectDirty();
    const QString app = QCoreApplication::translate("Config::Dad", "DAD");
    if (!title.isEmpty())
        setWindowTitle(dirty ? QStringLiteral("%1* - %2").arg(title, app) : QStringLiteral("%1 - %2").arg(title, app));
    else
        setWindowTitle(dirty ? dadTr("(unsaved) - ") + app : app);
}

// Brings the views, the spectrum and the export actions in line with the current tab. It reads
// everything again from the editors, so it may be called at any time after construction and from
// several signals in a row.
void DadMainWindow::updateSelection()
{
    // Only the Device and Audience tabs supply an object. On the others both names stay null,
    // which takes the highlight off the plan and side views.
    Tebil::DeviceObject *device = deviceTabCurrent() ? mDeviceEditor->currentObject() : nullptr;
    QObject *edited = device;
    if (mEditorTabs->currentWidget() == mListenerEditor)
        edited = mListenerEditor->currentObject();
    mTopView->setCurrentObject(edited);
    mSideView->setCurrentObject(edited);
    // All three run on each change, so that what the previous tab showed in the spectrum is
    // cleared as well as replaced.
    updateSpectrumEq();
    updateSpectrumFir();
    updateSpectrumTarget();
    const bool hasPreset = device && device->dspPreset();
    for (QAction *action : {mExportBinaryAction, mExportXmlAction})
        if (action)
            action->setEnabled(hasPreset);
    // A greyed entry says why in its tool tip.
    QString xglcRefusal;
    // The tests go from general to specific, and the later ones rely on the device not being null.
    // On the Audience tab, for instance, the first message applies. If no test matches, the text
    // stays empty, and that is what enables the entry.
    if (!device)
        xglcRefusal = dadTr("Choose a beam-steered speaker system on the Device tab to export it.");
    else if (!qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
        xglcRefusal =
            dadTr("\"%1\" is not a beam-steered speaker system: only those export to XGLC.").arg(device->name());
    else if (!device->isXglcExportable())
        xglcRefusal = dadTr("The setup of \"%1\" names no XGLC box type and filter.").arg(device->name());
    mExportXglcAction->setEnabled(xglcRefusal.isEmpty());
    // With an empty tool tip, QAction falls back to its own text, so an enabled entry shows no
    // stale reason.
    mExportXglcAction->setToolTip(xglcRefusal);
}

// The Device and Subsystem tabs supply both a curve model and its title. On other tabs the model
// is taken away and the title stays as it was.
void DadMainWindow::updateSpectrumEq()
{
    if (deviceTabCurrent()) {
        mSpectrum->setModel(mDeviceEditor->currentEq());
        mSpectrum->mainCurve()->setTitle(mDeviceEditor->currentEqTitle());
    } else if (mEditorTabs->currentWidget() == mAutoEqEditor) {
        mSpectrum->setModel(mAutoEqEditor->currentEqModel());
        mSpectrum->mainCurve()->setTitle(mAutoEqEditor->eqCurveTitle());
    } else {
        mSpectrum->setModel(nullptr);
    }
}

void DadMainWindow::updateSpectrumFir()
{
    mSpectrum->setFirResponse(deviceTabCurrent() ? mDeviceEditor->currentFir() : nullptr);
}

void DadMainWindow::updateSpectrumTarget()
{
    // Only the subsystem editor has a target response.
    mSpectrum->setTargetResponse(mEditorTabs->currentWidget() == mAutoEqEditor ? mAutoEqEditor->targetResponse()
                                                                              : nullptr);
}

// Decides which loudspeaker system the rigging plot draws. A single system stands for itself, and
// a group that may be displayed is represented by its first member; in other cases the plot is
// hidden.
void DadMainWindow::updateRiggingPlot()
{
    Tebil::LoudspeakerSystemObject *system = nullptr;
    if (deviceTabCurrent()) {
        Tebil::DeviceObject *device = mDeviceEditor->currentObject();
        // qobject_cast gives null for a null device, so an empty Device tab falls through both
        // tests without a separate check.
        if (auto *single = qobject_cast<Tebil::LoudspeakerSystemObject *>(device)) {
            system = single;
        } else if (auto *group = qobject_cast<Tebil::SpeakerGroupObject *>(device)) {
            if (group->mayBeDisplayedInPlot()) {
                // first() must not be called on an empty list, so a group without members hides
                // the plot like any other device that cannot be drawn.
                const QList<Tebil::LoudspeakerSystemObject *> members = group->memberSystems();
                system = members.isEmpty() ? nullptr : members.first();
            }
        }
    }
    mRiggingPlot->setVisible(system != nullptr);
    // Null is passed on as well, so the hidden plot is not left with the previous system.
    mRiggingPlot->setObject(system);
}

// The flag is passed through unchanged: a dropped file comes with false, while a restored rescue
// point, which is not the user's own project file, is opened with true.
void DadMainWindow::openProjectFile(const QString &path, bool isTemporary)
{
    mProjectUi->openProject(path, isTemporary);
}

// The object is selected before the tab is switched, so the updates set off by the tab change
// already read the new device and not the one edited before.
void DadMainWindow::showDeviceObject(Tebil::DeviceObject *device)
{
    mDeviceEditor->selectObject(device);
    mEditorTabs->setCurrentWidget(mDeviceEditor);
}

// The device must be selected first, because the dialog is opened without naming one.
void DadMainWindow::showDeviceSync(Tebil::DeviceObject *device)
{
    showDeviceObject(device);
    mDeviceEditor->openSyncDialog();
}

void DadMainWindow::showListenerObject(Tebil::ListenerObject *object)
{
    mListenerEditor->selectObject(object);
    mEditorTabs->setCurrentWidget(mListenerEditor);
}

void DadMainWindow::showAutoEqObject(Tebil::AutoEqObject *object)
{
    mAutoEqEditor->selectObject(object);
    mEditorTabs->setCurrentWidget(mAutoEqEditor);
}

void DadMainWindow::setBeamsteeringProgress(double value, Tebik::WinProgressState state)
{
    // Turns a fraction into a percentage, so 0.376 becomes 38. Rounding matters: 0.29 * 100.0
    // comes out just below 29 in floating point, and a plain cast would give 28.
    mTaskbarButton->setValue(int(std::lround(value * 100.0)));
    mTaskbarButton->setProgressState(state);
}

bool DadMainWindow::event(QEvent *event)
{
    // The base class handles the event first, and its result is returned unchanged, so the
    // measuring below does not alter how the event counts.
    const bool done = QMainWindow::event(event);
    // Polished once, right before the window first shows, and placed on the screen after this.
    if (event->type() == QEvent::Polish)
        holdTheWidestParts();
    return done;
}

// Widens the window, where needed, to the width its most demanding tab will ask for. Dialogs are
// direct children too, but they are windows of their own and do not affect this layout, so the
// loop passes them by.
void DadMainWindow::holdTheWidestParts()
{
    // Measured in the fonts and sizes the style sheet gives the parts: polished now, not right after this.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->ensurePolished();
    // The plan view's row at its widest: the Device tab's rigging plot beside it, and its colour scale shown
    // with the simulation on. A first width that holds it lets no tab make the window grow (and the window
    // system move it) once it shows.
    int row = mTopView->minimumSizeHint().width() + mPlanRow->handleWidth()
              + std::max(mRiggingPlot->neededWidth(), mRiggingPlot->minimumWidth());
    // A colour scale that is already showing is part of the plan view's minimum width, so adding
    // it again would count it twice.
    if (!Tebik::QwtCompat::isAxisShown(mTopView, QwtPlot::yRight))
        row += mTopView->colourScaleWidth();
    // The parent is the vertical splitter, whose hint also covers the tabs below. If those need
    // more than the plan row, the difference is negative and std::max() drops it.
    const int column = mPlanRow->parentWidget()->minimumSizeHint().width();
    const int widest = minimumSizeHint().width() + std::max(0, row - column);
    // With a plan view of 460, a handle of 5, a plot of 200 and a scale of 60, the row is 725. If
    // the column's hint is 660 and the window's 1000, the widest is 1000 + 65 = 1065, so a window
    // of 1024 grows to that. A wider window keeps its size, and the height is not changed.
    if (widest > width())
        resize(widest, height());
}

void DadMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // By now the native window exists. Doing this on each show also picks up a new handle if the
    // window was recreated in between.
    mTaskbarButton->setWindow(window()->windowHandle());
}

// Shared by the drag and drop handlers, so both follow the same rule: exactly one local file with
// a known suffix. "Hall.TVP" passes because the suffix is lowered first; "Hall.tvp.zip" fails
// because only the part after the last dot counts.
bool DadMainWindow::acceptsDrop(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    // The size is tested first, so first() is not reached with an empty list.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QString suffix = QFileInfo(urls.first().toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("tvsd") || suffix == QLatin1String("tvp");
}

void DadMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void DadMainWindow::dropEvent(QDropEvent *event)
{
    // The same test again guarantees that there is exactly one local file before first() is called
    // below.
    if (!acceptsDrop(event->mimeData()))
        return;
    const QString path = event->mimeData()->urls().first().toLocalFile();
    qDebug() << "Dropped on System:" << path;
    event->acceptProposedAction();
    openDroppedFile(path);
}

// Expects a path that acceptsDrop() has passed: whatever is not a tvsd file is opened as a
// project. The window comes to the front first, because a drop usually starts in another program
// and messages should not open behind it.
void DadMainWindow::openDroppedFile(const QString &path)
{
    activateWindow();
    raise();
    if (QFileInfo(path).suffix().compare(QLatin1String("tvsd"), Qt::CaseInsensitive) == 0)
        DsdManagerWindow::verifyAndInstall(mDsdManager, path, this);
    else
        openProjectFile(path, false);
}

void DadMainWindow::generateReport()
{
    // The report opens nowhere by itself: the window says where it went, and no earlier report's place stays
    // shown after a failed or cancelled one.
    QString path;
    if (generateSystemReport(mScenarioDb, this, &path))
        statusBar()->showMessage(dadTr("Report written to %1").arg(QDir::toNativeSeparators(path)));
    else
        statusBar()->clearMessage();
}

void DadMainWindow::readScriptedResult()
{
    const QString key = QLatin1String(scriptedResultPathKey);
    // Starts at the file read last, or in the documents folder while no path has been stored.
    const QString start = QFileInfo(QSettings()
                                        .value(key, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
                                        .toString())
                              .absoluteFilePath();
    const QString path = Tebik::Prompt::instance().getOpenFileName(this, QStringLiteral("Update project state from JSON"),
                                                                   start, QStringLiteral("Scripted DAD result (*.json)"));
    if (path.isEmpty())
        return;
    try {
        // Everything is read and checked before the dialog sees any of it; the
        // dialog checks the scenario's shape when the user applies a result.
        const QList<Tebik::JsonObjectJP> results = Tebik::readJsonFile(path).getArray(QStringLiteral("results")).objects();
        // A dialog that is still open is reused and gets the new results. After a close the
        // pointer is null, and a new one is made.
        if (!mPickResultDialog) {
            mPickResultDialog = new PickNumberDialog(
                ScriptedResultScenario{mScenarioDb->devicesModel(), mScenarioDb->listenerObjectsModel(),
                                       mScenarioDb->presetsModel()},
                this);
            mPickResultDialog->setAttribute(Qt::WA_DeleteOnClose);
        }
        mPickResultDialog->setResults(results);
        mPickResultDialog->showNormal();
        // The path is stored after reading has succeeded. If an exception is thrown before this,
        // the remembered path stays as it was, and a failure while reading also leaves the results
        // in an open dialog alone.
        QSettings().setValue(key, path);
    } catch (const Tebik::Exception &error) {
        Tebik::Prompt::instance().critical(this, QStringLiteral("Error while loading JSON results"), error.message());
    }
}

void DadMainWindow::manageRescuePoints()
{
    const QIcon icon = dadThemedIcon(QStringLiteral("trash"));
    // The helper moves into the model below, which owns it from then on. Its callback uses this
    // window, which outlives the dialog run at the end of this method.
    auto helper = std::make_unique<DadRescuePointHelper>(
        mScenarioDb, [this](const QString &path) { mProjectUi->openProject(path, true); });
    const QDir dir = Tebik::appDataSubDir(QStringLiteral("rescue"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the closing menu and the wait cursor be painted before the possibly slow work starts.
    // User input is held back, so a click cannot start this method a second time meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Declared before the dialog that points to it, so it is destroyed after the dialog.
    Sui::RescuePointsModel model(dir, Zuv::dadRescuePrefix, std::move(helper), icon);
    Sui::RestoreRescuePointDialog dialog(&model, this);
    // Override cursors stack, so each one set needs its restore. It happens before the dialog
    // runs, or the user would work in it with a wait cursor.
    QApplication::restoreOverrideCursor();
    Tebik::Prompt::instance().execDialog(dialog);
}

} // namespace Dad
} // namespace Zuv
