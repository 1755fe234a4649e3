/*
 * Builds the Designer's main window around the model's working preset: project column, five editor
 * tabs and plots, plus the menus. The constructor creates the widgets, then the menus, then the
 * connections; from there on, signals of the model, the preset and the project settings call
 * update methods that work out titles, enabled entries, tab states and size limits from the
 * current state. Tab positions 0 to 4 link the editors to the signal flow diagram and to the input
 * selected in the plots. Opening and saving projects is left to ProjectManagementUI, while exports
 * go to the model or the curve writer.
 */
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "zuv/designer/basicconfigurationwidget.h"
#include "zuv/designer/designerresources.h"
#include "zuv/designer/crossoverconfigurationwidget.h"
#include "zuv/designer/eqconfigurationwidget.h"
#include "zuv/designer/exports/exportvx4groupbox.h"
#include "zuv/designer/exports/flashlogbox.h"
#include "zuv/designer/hmxchanneleditor.h"
#include "zuv/designer/inputconfigurationwidget.h"
#include "zuv/designer/limiterconfigurationwidget.h"
#include "zuv/designer/panels/demodeviceeditordialog.h"
#include "zuv/designer/panels/presetoverviewwidget.h"
#include "zuv/designer/panels/resourceoverviewwidget.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/chosehwversiondialog.h"
#include "zuv/designer/project/designerrescuepoints.h"
#include "zuv/designer/project/hmxdevglassoverlay.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/designer/curvewriter.h"
#include "tebil/designer/flashtools.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/filedialogcolumns.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/style/widgetresources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Settings key for the full path of the last flash file written, so that the next dialog starts on
// that same file.
const QString hmxDevWindowBinaryPathKey = QStringLiteral("binaryPath");
// Settings key for a folder, not a file: the one the last curve export was saved to.
const QString hmxDevWindowSpkPathKey = QStringLiteral("spkExportPath");
// The config type of the developer presets the output operations are made for.
constexpr int hmxDevWindowDeveloperConfigType = 6500;
// Physical and virtual outputs count together: with four physical and two virtual ones the limit
// is reached and both add entries are greyed.
constexpr int hmxDevWindowMaxOutputs = 6;
// Equals Qt's QWIDGETSIZE_MAX, the default maximum of a widget; setting it lifts the limit an
// earlier setFixedWidth left behind.
constexpr int hmxDevWindowNoWidthLimit = 16777215;
// Fifteen seconds, after which the status bar clears the message by itself.
constexpr int statusMessageMs = 15000;

// Selectors in square brackets match property values of a widget. Qt evaluates them when the
// widget is polished, so a property changed later shows only once the style is applied to it
// again. The double dash in Tebik--AccordeonWidgetItem is the style sheet spelling of the C++
// scope operator. The text is read with fromLatin1 and has to stay within that character set.
const char *const hmxDevWindowStyleSheet = R"(
QTableView QCheckBox { spacing: 0; }
QTableView QCheckBox::indicator { width: 25px; height: 25px; }
QwtPlotCanvas { border: 0; background: #03151B; }
QwtScaleWidget[isEdited="true"] { border-radius: 2; border: 1px solid #aaa; }
QAbstractSpinBox[isRangeViolated="true"] { background-color: rgba(243, 243, 35, 0.85); color: black; height: 18px; }
LimiterThresholdComponent[isRangeViolated="true"] QAbstractSpinBox { color: red; background-color: rgba(243, 243, 35, 0.85); }
QLineEdit[acceptableInput="false"] { border: 1px solid red; }
QLineEdit[isAutomatic="true"] { color: #994; background-color: white; }
QPushButton[muteButton="true"] { border: 3px solid white; border-radius: 2; }
QPushButton[muteButton="true"]:checked { border-color: red; }
QPushButton[muteButton="true"]:pressed { background-color: #ffaa77; }
QPushButton[muteButton="true"]:hover { background-color: #ffffdd; }
QPushButton[muteButton="true"]:checked:hover { background-color: #ff3333; }
Tebik--AccordeonWidgetItem > QPushButton { border-radius: 2; border: 1px solid #aaa; background-color: #ccc; text-align: left; padding: 3px; }
Tebik--AccordeonWidgetItem > QPushButton:checked { background-color: #fdfdfd; }
QLabel[isWarning="true"] { color: red; font-weight: bold; }
)";

QString hmxDevWindowDocuments()
{
    return Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);
}

} // namespace

// The order of the steps matters. The widgets are made over the model's simulation and working
// preset, setupMenus creates the actions that updateActionStates and updateUiStructure address by
// index, and makeConnections needs the tabs and plots in place. The settings are restored after
// that, when the title already listens for changes. The objects passed in as pointers are not
// deleted here and have to outlive the window; the factory may be null, which its uses test for.
HmxDeveloperWindow::HmxDeveloperWindow(const Tebik::DeviceConfigRepo *configRepo, Tebil::DbManager *database,
                                       PresetManager *model, Zuv::Sui::AbstractConWindowFactory *factory,
                                       const Options &options, QWidget *parent)
    : QMainWindow(parent)
    , mConfigRepo(configRepo)
    , mDatabase(database)
    , mModel(model)
    , mFactory(factory)
    , mOptions(options)
{
    // The menus' icons live in the two libraries' embedded resources.
    Zuv::Designer::initDesignerResources();
    Tebik::initWidgetResources();
    Tebil::SignalFlowSim *sim = mModel->signalFlowSim();
    Tebik::DPreset *preset = mModel->workingPreset();

    mCurveWriter = new CurveWriter(sim, this);
    mProjectManagement = new ProjectManagementUI(mModel, this);
    // Created without a parent, like the tab widget, the left column and the plots; each gets its
    // owner when it is added to the tab widget or to a layout further down.
    mLimiterTab = new LimiterConfigurationWidget(mModel);
    mRoutingBox = new QGroupBox(tr("Output Routing"), this);
    mVx4Box = new ExportVx4GroupBox(mModel, this);
    mProjectBox = new QGroupBox(tr("Project"));
    mResourceBox = new ResourceOverviewWidget(mModel);
    mTabs = new QTabWidget;
    mLeftColumn = new QWidget;
    mPlotGroup = new PlotGroup(sim, mDatabase, mModel);
    mOverlay = new HmxDevGlassOverlay(this);
    mDemoEditor = new DemoDeviceEditorDialog(mDatabase->demoDevices(), mDatabase->projectSettings(), this);
    mDemoEditor->hide();
    mSignalFlow = new SignalFlowWindow(sim, preset, this);
    // Hidden explicitly, so that showing the main window does not show it too; this matches the
    // Signal Flow entry, which setupMenus creates unchecked.
    mSignalFlow->hide();
    mSaveAction = new QAction(tr("Save Project"), this);
    mFlashAction = new QAction(tr("Flash Project to (non-USB) DSP-module..."), this);
    // Exists even when there is no Developer menu to hold it, because updateUiStructure sets its
    // availability in either case.
    mBinaryExportAction = new QAction(tr("Export Project to Binary..."), this);

    qDebug() << "Designer project:" << mProjectManagement->projectName();

    const Tebik::UiScale scale(this);
    setStyleSheet(QString::fromLatin1(hmxDevWindowStyleSheet));

    // Runs before the tabs' init() calls below, so that these find presets that are already
    // adapted.
    if (mModel->repairProject()) {
        QMessageBox box(QMessageBox::Information, tr("Presets Were Adapted"),
                        tr("The Presets in the current working Project have been adapted to the new application "
                           "version. Please verify that all of the settings are as desired!"),
                        QMessageBox::Ok, this);
        Tebik::Prompt::instance().exec(box);
    }

    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    setCentralWidget(central);

    auto *projectLayout = new QHBoxLayout(mProjectBox);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    mPresetOverview = new PresetOverviewWidget(mModel, mDatabase->projectSettings(), mProjectManagement,
                                               mOptions.vendors, mProjectBox);
    projectLayout->addWidget(mPresetOverview);
    mResourceBox->setTitle(tr("Preset Status"));

    auto *routingLayout = new QVBoxLayout(mRoutingBox);
    mChannelEditor = new HmxChannelEditor(mRoutingBox);
    mChannelEditor->setPreset(preset);
    routingLayout->addWidget(mChannelEditor);

    auto *leftLayout = new QVBoxLayout(mLeftColumn);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the project box the spare height of the column; the boxes below have
    // 0 and keep to the height they need, also when one of them is hidden for a device type.
    leftLayout->addWidget(mProjectBox, 1);
    leftLayout->addWidget(mRoutingBox, 0);
    leftLayout->addWidget(mVx4Box, 0);
    leftLayout->addWidget(mResourceBox, 0);

    const int columnWidth = scale.px(210);
    mPresetOverview->setFixedWidth(columnWidth - 10);
    mVx4Box->setFixedWidth(columnWidth);
    mRoutingBox->setFixedWidth(columnWidth);
    mProjectBox->setMaximumWidth(columnWidth);
    mResourceBox->setMaximumWidth(columnWidth);
    mLeftColumn->setMaximumWidth(columnWidth);

    mEqTab = new EqConfigurationWidget(mModel);
    mCrossoverTab = new CrossoverConfigurationWidget(mModel);
    connect(mEqTab, &EqConfigurationWidget::currentInputChanged, this,
            &HmxDeveloperWindow::currentlySelectedInputChanged);
    connect(mCrossoverTab, &CrossoverConfigurationWidget::currentInputChanged, this,
            &HmxDeveloperWindow::currentlySelectedInputChanged);

    mInputTab = new InputConfigurationWidget(mModel);
    mSpeakersTab = new BasicConfigurationWidget(mModel);
    // This order fixes the tab indices: 0 inputs, 1 speakers, 2 crossover, 3 EQ, 4 limiter. The
    // numbers are written out in currentlySelectedInput, updateUiStructure,
    // updateSignalFlowSelection and selectSignalFlowComponent, so a tab inserted or moved here has
    // to be followed in all four.
    mTabList = {mInputTab, mSpeakersTab, mCrossoverTab, mEqTab, mLimiterTab};
    for (AbstractConfigurationWidget *tab : qAsConst(mTabList)) {
        // Done before the connection below, so pages a tab selects while it sets itself up do not
        // reach the diagram.
        tab->init();
        mTabs->addTab(tab, tab->title());
        connect(tab, &AbstractConfigurationWidget::currentOutputTabChanged, this,
                &HmxDeveloperWindow::updateSignalFlowSelection);
    }
    connect(mEqTab, &EqConfigurationWidget::currentInputChanged, this,
            &HmxDeveloperWindow::updateSignalFlowSelection);

    mTabs->setFixedWidth(scale.px(410));
    centralLayout->addWidget(mLeftColumn);
    centralLayout->addWidget(mTabs);
    centralLayout->addWidget(mPlotGroup);

    setupMenus();
    Tebik::makeStatusBar(this);
    makeConnections();

    // Needs the Preset menu's actions, so it cannot move above setupMenus.
    updateActionStates();
    updateWindowTitle();
    setMinimumSize(scale.px(1024), scale.px(690));
    // At its minimum size the plots get only their least width; the window
    // opens with room for the curves, as far as the screen has room.
    resize(QSize(scale.px(1440), scale.px(900)).expandedTo(minimumSize()));
    Tebik::keepWindowOnScreen(this, QStringLiteral("designerWindowGeometry"));
    // Changing the flags of a window hides it if it is already shown, so this belongs here, ahead
    // of the first show.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint);
    setAcceptDrops(true);
    updateUiStructure();
    // Comes after makeConnections, so that a projectStateChanged emitted during the restore
    // reaches the window title.
    mProjectManagement->restoreSettings();
    updateSignalFlowSelection();
    // Connected only once the settings were restored, so a quit cannot store the state before it
    // was read.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, mProjectManagement,
            &ProjectManagementUI::storeSettings);

    // The curves may be finished by now, in which case waiting for another completion signal could
    // leave the startup open; the state is therefore checked before the signal is connected.
    if (mPlotGroup->allCurvesComplete()) {
        qDebug() << "Designer startup complete";
        finishStartup();
    } else {
        qDebug() << "Designer startup incomplete, waiting for curves...";
        // The connection is kept in a member so that the lambda can cut it. It does so before
        // finishStartup, so later curve computations, including one the callback might set off, do
        // not report the startup a second time.
        mStartupConnection = connect(mPlotGroup, &PlotGroup::curveComputationCompleted, this, [this] {
            disconnect(mStartupConnection);
            qDebug() << "Curves completed, marking Designer startup finished.";
            finishStartup();
        });
    }
}

HmxDeveloperWindow::~HmxDeveloperWindow()
{
    // The tabs and the plots watch the working preset and the model; they go
    // before the members they were made over.
    delete mSignalFlow;
    mSignalFlow = nullptr;
}

// Reached once per window, either straight from the constructor or from the first completed curve
// computation. The callback is optional.
void HmxDeveloperWindow::finishStartup()
{
    if (mOptions.startupComplete)
        mOptions.startupComplete();
}

// Goes by the last suffix alone, in any case: "Hall.v2.HMXP" counts, "Hall.hmxp.bak" does not.
// Whether the file exists or can be read is not looked at.
bool HmxDeveloperWindow::isDesignerProjectFile(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("hmxp");
}

// Answers for the visible tab only. Crossover and EQ each keep an input of their own; on the other
// tabs no input is selected, which the plots are told as -1.
int HmxDeveloperWindow::currentlySelectedInput() const
{
    switch (mTabs->currentIndex()) {
    case 2:
        return mCrossoverTab->currentInputIndex();
    case 3:
        return mEqTab->currentInput();
    default:
        return -1;
    }
}

void HmxDeveloperWindow::openProject(const QString &path)
{
    mProjectManagement->openProjectFile(path, false);
}

// Fills the menu bar and the two lists mViewActions and mPresetActions, which other methods read
// by position. Entries that depend on the device type or the preset are created here without a
// state; the update methods called later in the constructor decide whether they are enabled.
void HmxDeveloperWindow::setupMenus()
{
    QMenuBar *bar = menuBar();

    // The menus show no icons: most of their entries have no picture that tells them apart (a save from a save as,
    // an output added above from one added below), and a few pictures among bare entries read as forgotten ones.
    mFileMenu = bar->addMenu(tr("&File"));
    QAction *newProject = mFileMenu->addAction(tr("New Project"));
    newProject->setShortcut(QKeySequence::New);
    // The lambda drops the bool that triggered carries, which does not fit newProject's callback
    // parameter. The result is dropped as well: after a cancelled save question there is nothing
    // left to do here.
    connect(newProject, &QAction::triggered, mProjectManagement, [this] { mProjectManagement->newProject(); });
    QAction *open = mFileMenu->addAction(tr("Open Project..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, mProjectManagement, &ProjectManagementUI::loadProject);
    mFileMenu->addMenu(mProjectManagement->recentMenu());
    QAction *import = mFileMenu->addAction(tr("Import Presets from Project..."));
    import->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_I));
    connect(import, &QAction::triggered, mProjectManagement, &ProjectManagementUI::importPresets);
    mFileMenu->addAction(mSaveAction);
    mSaveAction->setShortcut(QKeySequence::Save);
    connect(mSaveAction, &QAction::triggered, mProjectManagement, &ProjectManagementUI::saveProject);
    QAction *saveAs = mFileMenu->addAction(tr("Save Project as..."));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, mProjectManagement, &ProjectManagementUI::saveProjectAs);
    mDddExportAction = mFileMenu->addAction(tr("Export DDD for Dispatch..."));
    connect(mDddExportAction, &QAction::triggered, mProjectManagement, &ProjectManagementUI::exportDdd);
    mFileMenu->addSeparator();
    QAction *rescue = mFileMenu->addAction(tr("Restore/Manage Rescue Points..."));
    connect(rescue, &QAction::triggered, this, &HmxDeveloperWindow::showRescuePoints);

    // Qt menus show no tool tips unless told to, and the reason setActionAvailability gives for a
    // greyed entry would then stay out of sight.
    mFileMenu->setToolTipsVisible(true);
    mDeviceMenu = bar->addMenu(tr("&Device"));
    mDeviceMenu->setToolTipsVisible(true);
    mDeviceMenu->addAction(mFlashAction);
    connect(mFlashAction, &QAction::triggered, this, &HmxDeveloperWindow::flashProject);

    mViewMenu = bar->addMenu(tr("&View"));
    auto addToggle = [this](const QString &text, const QString &shortcut, bool checked) {
        QAction *action = mViewMenu->addAction(text);
        action->setShortcut(QKeySequence(shortcut));
        action->setCheckable(true);
        // Set before the callers connect toggled, so the initial state triggers none of their
        // handlers.
        action->setChecked(checked);
        // The order of the calls gives the index: 0 project, 1 editor, 2 plots, 3 signal flow.
        // updateUiStructure relies on the first three.
        mViewActions.append(action);
        return action;
    };
    QAction *projectView = addToggle(tr("Project View"), tr("Alt+0"), true);
    // Connected directly, without updateSizeConstraints, because the size limits are chosen by the
    // state of the tabs and the plots alone.
    connect(projectView, &QAction::toggled, mLeftColumn, &QWidget::setVisible);
    QAction *editorView = addToggle(tr("Preset Editor View"), tr("Alt+1"), true);
    // The visibility has to change first, since updateSizeConstraints reads it to choose the
    // limits; the plot entry below works the same way.
    connect(editorView, &QAction::toggled, this, [this](bool on) {
        mTabs->setVisible(on);
        updateSizeConstraints();
    });
    QAction *plotView = addToggle(tr("Plot View"), tr("Alt+2"), true);
    connect(plotView, &QAction::toggled, this, [this](bool on) {
        mPlotGroup->setVisible(on);
        updateSizeConstraints();
    });
    mViewMenu->addSeparator();
    QAction *signalFlow = addToggle(tr("Signal Flow"), tr("Alt+4"), false);
    connect(signalFlow, &QAction::toggled, this, [this](bool on) {
        if (on)
            mSignalFlow->showNormal();
        else
            mSignalFlow->close();
    });
    // The way back, for a diagram window closed by its own controls. The two connections do not
    // chase each other, because toggled is emitted only when the checked state really changes.
    connect(mSignalFlow, &SignalFlowWindow::visibilityChanged, signalFlow, &QAction::setChecked);
    mViewMenu->addSeparator();
    // Without a factory the name comes from the translations, and the entry stays in the menu but
    // does nothing when chosen.
    const QString appName = mFactory ? mFactory->applicationName() : QCoreApplication::translate("Config", "Brenholt Tarvos");
    QAction *showMain = mViewMenu->addAction(tr("Show %1").arg(appName));
    connect(showMain, &QAction::triggered, this, [this] {
        if (mFactory)
            mFactory->raiseMainWindow();
    });

    mPresetMenu = bar->addMenu(tr("&Preset"));
    mPresetMenu->setToolTipsVisible(true);
    // updateActionStates addresses these by position: 0 and 1 add, 2 and 3 remove, with the entry
    // for above first in each pair.
    mPresetActions = {mPresetMenu->addAction(tr("Add virtual output above")),
                      mPresetMenu->addAction(tr("Add virtual output below")),
                      mPresetMenu->addAction(tr("Remove virtual output above")),
                      mPresetMenu->addAction(tr("Remove virtual output below"))};
    connect(mPresetActions[0], &QAction::triggered, this, &HmxDeveloperWindow::addVirtualOutputAbove);
    connect(mPresetActions[1], &QAction::triggered, this, &HmxDeveloperWindow::addVirtualOutputBelow);
    connect(mPresetActions[2], &QAction::triggered, this, &HmxDeveloperWindow::removeVirtualOutputAbove);
    connect(mPresetActions[3], &QAction::triggered, this, &HmxDeveloperWindow::removeVirtualOutputBelow);

    if (mOptions.developerView) {
        QMenu *developer = bar->addMenu(tr("&Developer"));
        connect(developer->addAction(tr("Export Curves as spks...")), &QAction::triggered, this,
                &HmxDeveloperWindow::exportCurvesAsSpks);
        developer->addSeparator();
        developer->addAction(mBinaryExportAction);
        connect(mBinaryExportAction, &QAction::triggered, this, &HmxDeveloperWindow::exportProjectToBinary);
        connect(developer->addAction(tr("Export current Preset to binary...")), &QAction::triggered, this,
                &HmxDeveloperWindow::exportPresetToBinary);
        connect(developer->addAction(tr("Export current Preset to xml...")), &QAction::triggered, this,
                &HmxDeveloperWindow::exportPresetToXml);
    }
}

void HmxDeveloperWindow::makeConnections()
{
    connect(mSignalFlow, &SignalFlowWindow::activeComponentChanged, this,
            &HmxDeveloperWindow::selectSignalFlowComponent);
    connect(mTabs, &QTabWidget::currentChanged, this, &HmxDeveloperWindow::updateSignalFlowSelection);
    connect(mTabs, &QTabWidget::currentChanged, this, &HmxDeveloperWindow::currentlySelectedInputChanged);
    // The signal carries no input. The value is read again here, so an input changed on a tab that
    // is not in front leaves the plots with the visible tab's selection.
    connect(this, &HmxDeveloperWindow::currentlySelectedInputChanged, mPlotGroup,
            [this] { mPlotGroup->setSelectedInput(currentlySelectedInput()); });
    // Sets the starting value by hand: the first tab became current while the tabs were being
    // added, before currentChanged was connected.
    mPlotGroup->setSelectedInput(currentlySelectedInput());
    connect(mProjectManagement, &ProjectManagementUI::projectStateChanged, this,
            &HmxDeveloperWindow::updateWindowTitle);
    connect(mProjectManagement, &ProjectManagementUI::statusMessage, this,
            [this](const QString &text) { statusBar()->showMessage(text, statusMessageMs); });
    connect(mModel, &PresetManager::projectLoaded, mPlotGroup, &PlotGroup::restoreAxisRanges);
    connect(mModel, &PresetManager::deviceTypeChanged, this, &HmxDeveloperWindow::updateUiStructure);
    connect(mModel, &PresetManager::workingPresetAddrChanged, this, &HmxDeveloperWindow::updateUiStructure);
    connect(mModel, &PresetManager::projectStateChanged, this, &HmxDeveloperWindow::updateDddExportAction);
    // The three columns are those updateDddExportAction reads from the settings; changes to other
    // columns cannot alter its result.
    connect(mDatabase->projectSettings(), &Tebil::ProjectSettings::somethingChanged, this,
            [this](const QString &column) {
                if (column == QLatin1String("model_id") || column == QLatin1String("model_name")
                    || column == QLatin1String("vendor_id"))
                    updateDddExportAction();
            });
    connect(mModel->presetListModel(), &QAbstractItemModel::modelReset, mResourceBox,
            &ResourceOverviewWidget::updateValues);

    Tebik::DPreset *preset = mModel->workingPreset();
    connect(preset, &Tebik::DPreset::presetChanged, this, &HmxDeveloperWindow::updateActionStates);
    // Outputs are added and removed directly under the device node; structure changes deeper in
    // the tree leave the number of outputs alone.
    connect(preset, &Tebik::DPreset::structureChanged, this, [this](const Tebik::TIAddr &parent) {
        if (parent == Tebik::TIAddr({QStringLiteral("device")}))
            updateActionStates();
    });
    connect(preset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &address) {
        // An empty address has no last element whose tag could be read below.
        if (address.isEmpty())
            return;
        // A changed virtual tag can alter which outputs count as virtual, and with it the Preset
        // entries. A mute concerns just the headers over the plots, which updateActionStates would
        // refresh too, after working out the layout for nothing.
        if (address.last().tag == QLatin1String("virtual"))
            updateActionStates();
        else if (address.last().tag == QLatin1String("mute"))
            mPlotGroup->updateOutputHeaders();
    });

    // Each signal that raises the overlay is paired with one that leads to hideBusy. A further
    // busy operation needs both connections, or the overlay would stay over the window.
    connect(mModel, &PresetManager::savingPreset, mOverlay, &HmxDevGlassOverlay::showComputingFir);
    connect(mModel, &PresetManager::finishedSavingPreset, mOverlay, &HmxDevGlassOverlay::hideBusy);
    connect(mModel, &PresetManager::downloadingPreset, mOverlay, &HmxDevGlassOverlay::showDownloading);
    connect(mModel, &PresetManager::finishedDownloadingPreset, mOverlay, &HmxDevGlassOverlay::hideBusy);
    connect(mCurveWriter, &CurveWriter::savingCurves, mOverlay, &HmxDevGlassOverlay::showComputingFir);
    connect(mCurveWriter, &CurveWriter::finishedSavingCurves, mOverlay, &HmxDevGlassOverlay::hideBusy);
}

// Brings tabs, boxes, menu entries and diagram in line with the device type. It runs on a new
// device type, on a switch to another working preset and once from the constructor. Repeating it
// does no harm, as it sets states instead of toggling them.
void HmxDeveloperWindow::updateUiStructure()
{
    const int type = mModel->deviceTypeId();
    qDebug().noquote() << "Updating UI structure... Current device type is:"
                       << QStringLiteral("0x%1").arg(type, 0, 16);
    // Type 134 loses both the Inputs and the EQ / Gain tab, type 176 only the Inputs tab; for a
    // type such as 65 both conditions are false and the five tabs are enabled.
    const bool vx4 = type == 134;
    const bool noInputs = vx4 || type == 176;
    const QString noInputsTab = tr("Devices of this type have no Inputs tab.");
    const QString noEqTab = tr("Devices of this type have no EQ / Gain tab.");
    // Tabs are disabled, not removed, so the indices used throughout the window stay valid for
    // each device type.
    mTabs->setTabEnabled(0, !noInputs);
    mTabs->setTabEnabled(1, true);
    mTabs->setTabEnabled(2, true);
    mTabs->setTabEnabled(3, !vx4);
    mTabs->setTabEnabled(4, true);
    // A greyed tab says why, as the diagram's boxes that open it do.
    mTabs->setTabToolTip(0, noInputs ? noInputsTab : QString());
    mTabs->setTabToolTip(3, vx4 ? noEqTab : QString());

    mVx4Box->setVisible(vx4);
    // Type 134 is not among these, so the routing box and the VX4 box never show together; for
    // types in neither group both are hidden.
    mRoutingBox->setVisible(type == 65 || type == 135 || type == 154);

    // Kept in their menus when they cannot run, so that the menu is never
    // empty and the entry can say what is missing.
    const bool tools = mModel->flashToolsAvailable();
    // Missing programs are named ahead of an unsuitable device type: a type 176 project without
    // the tools reads about the tools first, and about its type once they are found. An empty
    // reason means the entry is available.
    const QString flashReason = !tools ? tr("Needs the programs flashrom and srec_cat, in %1 or on the search path.")
                                             .arg(QDir::toNativeSeparators(Tebil::flashToolDirectory()))
        : noInputs                     ? tr("Projects of this device type cannot be flashed.")
                                       : QString();
    for (QAction *action : {mFlashAction, mBinaryExportAction})
        setActionAvailability(action, flashReason);
    updateDddExportAction();

    mSignalFlow->setComponentTypeEnabled(SignalFlow::Output, true);
    mSignalFlow->setComponentTypeEnabled(SignalFlow::ChannelEq, true);
    mSignalFlow->setComponentTypeEnabled(SignalFlow::Crossover, true);
    // The input box opens the Inputs tab and the master and room EQ box the EQ / Gain tab, each going with its tab.
    mSignalFlow->setComponentTypeEnabled(SignalFlow::Input, !noInputs, noInputsTab);
    mSignalFlow->setComponentTypeEnabled(SignalFlow::InputEq, !vx4, noEqTab);
    mSignalFlow->setComponentTypeEnabled(SignalFlow::Limiter, true);

    // Takes the visibility from the checked View entries, so a column the user has hidden stays
    // hidden when another preset or project is opened.
    mLeftColumn->setVisible(mViewActions[0]->isChecked());
    mTabs->setVisible(mViewActions[1]->isChecked());
    mPlotGroup->setVisible(mViewActions[2]->isChecked());
    mProjectBox->show();
    updateSizeConstraints();
}

// Collects what still keeps the project from being exported and hands it on as the reason for the
// greyed entry. It depends on the device type, three project settings and the validity of the
// presets, and is called when one of these changes.
void HmxDeveloperWindow::updateDddExportAction()
{
    const Tebil::ProjectSettings *settings = mDatabase->projectSettings();
    const int type = mModel->deviceTypeId();
    const bool packet = Tebil::configTypeForDeviceType(type) == 4000;
    // Outside the config type 4000 the project needs both a model id of its own and a model name;
    // types 134 and 64 fail here whatever the settings say.
    const bool modelled = settings->modelId() != 0xFFFF && !settings->modelName().isEmpty() && type != 134 && type != 64;
    QStringList missing;
    // One of two ways is enough. A project of config type 4000 with vendor 3 passes without a
    // model name, while with vendor 255 and no model it is asked to choose a vendor. Only one text
    // is added here, the first that applies, ordered so that what has to be settled first comes
    // first: device type, vendor, model id, name. Id 0x1234 with an empty name thus ends at the
    // model name, given a vendor with model ids.
    if (!modelled && !(packet && settings->vendorId() != 255)) {
        if (type == 134 || type == 64)
            missing << tr("Projects of this device type cannot be exported as Device Definition Data (DDD).");
        else if (packet)
            missing << tr("Choose a vendor.");
        else if (Tebil::defaultModelIdForVendor(settings->vendorId()) == 0xFFFF && !knowsVendorWithModels())
            missing << tr("Needs a vendor with model ids of its own, and none is registered. Projects of the "
                          "device type DA 176 are exported with the vendor Morvenhal.");
        else if (Tebil::defaultModelIdForVendor(settings->vendorId()) == 0xFFFF)
            missing << tr("Choose a vendor with model ids of its own, then a model id and a model name.");
        else if (settings->modelId() == 0xFFFF)
            missing << tr("Choose a model id other than the generic 0xffff.");
        else
            missing << tr("Enter a model name.");
    }
    // Independent of the block above, so both sentences can appear, joined by a space.
    if (!mModel->allPresetsValid())
        missing << tr("Every preset of the project must be free of issues.");
    setActionAvailability(mDddExportAction, missing.join(QLatin1Char(' ')));
    // The menu keeps the short name known from the file suffix; an available export says what it stands for.
    if (missing.isEmpty()) {
        // Has to follow setActionAvailability, which has just overwritten both tips with the empty
        // reason.
        mDddExportAction->setStatusTip(tr("DDD: Device Definition Data file (.ddd)"));
        mDddExportAction->setToolTip(mDddExportAction->statusTip());
    }
}

// Tells whether choosing another vendor could help at all, which decides between two of the export
// hints. An empty vendor list gives false.
bool HmxDeveloperWindow::knowsVendorWithModels() const
{
    // Stands in when the options bring no vendor list. Declared as a local of its own because the
    // reference below may be bound to it.
    const Tebil::VendorInformation builtIn;
    const Tebil::VendorInformation &vendors = mOptions.vendors ? *mOptions.vendors : builtIn;
    const QList<int> ids = vendors.knownVendorIds();
    return std::any_of(ids.cbegin(), ids.cend(),
                       [](int id) { return Tebil::defaultModelIdForVendor(id) != 0xFFFF; });
}

// The reason is also the switch: an empty text enables the entry and clears its tips, any other
// text disables it and is shown as tool tip and in the status bar. Callers must not pass a remark
// for an entry that should stay enabled.
void HmxDeveloperWindow::setActionAvailability(QAction *action, const QString &reason)
{
    action->setEnabled(reason.isEmpty());
    action->setToolTip(reason);
    action->setStatusTip(reason);
}

// Works out the four Preset entries from the working preset's layout. In the layout's terms, above
// means after the physical outputs and below means before them, which is why removing above looks
// at virtualAfter.
void HmxDeveloperWindow::updateActionStates()
{
    const Tebik::DPreset *preset = mModel->workingPreset();
    const Tebil::OutputLayout layout(*preset);
    const bool developer = preset->configTypeId() == hmxDevWindowDeveloperConfigType;
    const bool room = layout.totalOutputs() < hmxDevWindowMaxOutputs;
    // A greyed entry says why, as the File and Device menus' entries do.
    const QString otherType = developer ? QString() : tr("The presets of this device type have no virtual outputs.");
    // The device type outranks the limit, as there is no point in counting outputs that cannot be
    // added. With five outputs in all there is still room for one; at six both add entries give
    // the limit as their reason.
    const QString full = otherType.isEmpty() && !room
        ? tr("A preset has at most %1 outputs, virtual ones included.").arg(hmxDevWindowMaxOutputs)
        : otherType;
    setActionAvailability(mPresetActions[0], full);
    setActionAvailability(mPresetActions[1], full);
    // When a virtual output is there, the first branch yields otherType, which is empty for a
    // developer preset and so enables the entry. For other presets it holds the device type
    // reason, whatever the layout.
    setActionAvailability(mPresetActions[2], !otherType.isEmpty() || layout.virtualAfter() > 0
                                                 ? otherType
                                                 : tr("The preset has no virtual output above its physical outputs."));
    setActionAvailability(mPresetActions[3], !otherType.isEmpty() || layout.virtualBefore() > 0
                                                 ? otherType
                                                 : tr("The preset has no virtual output below its physical outputs."));
    mPlotGroup->updateOutputHeaders();
}

void HmxDeveloperWindow::updateWindowTitle()
{
    // The application's part of the title, looked up in the translation context "Config" and not
    // in this class's own.
    const QString base = QCoreApplication::translate("Config", "Divode Ridareri");
    const QString name = mProjectManagement->projectName();
    // An unnamed project with changes shows its mark too: its work is in no file yet.
    if (mProjectManagement->isDirty())
        setWindowTitle(name.isEmpty() ? QStringLiteral("* - %1").arg(base) : QStringLiteral("%1* - %2").arg(name, base));
    else
        setWindowTitle(name.isEmpty() ? base : QStringLiteral("%1 - %2").arg(name, base));
}

// Marks in the diagram the box that belongs to the visible tab and its selected page; the opposite
// direction is selectSignalFlowComponent.
void HmxDeveloperWindow::updateSignalFlowSelection()
{
    // Stays as it is when no tab is current, in which case the diagram is given no active
    // component.
    SignalFlow::ComponentId id{SignalFlow::NoComponent, 0};
    switch (mTabs->currentIndex()) {
    case 0:
        id = {SignalFlow::Input, 0};
        break;
    case 1:
        id = {SignalFlow::Output, mSpeakersTab->currentOutputIndex()};
        break;
    case 2:
        id = {SignalFlow::Crossover, mCrossoverTab->currentOutputIndex()};
        break;
    case 3:
        id = {SignalFlow::InputEq, mEqTab->currentInput()};
        break;
    case 4:
        id = {SignalFlow::Limiter, mLimiterTab->currentOutputIndex()};
        break;
    default:
        break;
    }
    mSignalFlow->setActiveComponent(id);
}

// Opens the tab for a box chosen in the diagram and then selects its input or output there.
// Switching the tab already runs updateSignalFlowSelection with the page that was selected before;
// the id is held by value, so the second step still goes to the chosen one.
void HmxDeveloperWindow::selectSignalFlowComponent(SignalFlow::ComponentId id)
{
    switch (id.first) {
    case SignalFlow::Input:
        mTabs->setCurrentIndex(0);
        break;
    case SignalFlow::InputEq:
        mTabs->setCurrentIndex(3);
        mEqTab->setCurrentInput(id.second);
        break;
    case SignalFlow::Crossover:
        mTabs->setCurrentIndex(2);
        mCrossoverTab->setCurrentOutputIndex(id.second);
        break;
    case SignalFlow::ChannelEq:
    // Both boxes lead to the speakers tab, for which updateSignalFlowSelection reports Output; a
    // click on a channel's EQ box can therefore end with the output box marked.
    case SignalFlow::Output:
        mTabs->setCurrentIndex(1);
        mSpeakersTab->setCurrentOutputIndex(id.second);
        break;
    case SignalFlow::Limiter:
        mTabs->setCurrentIndex(4);
        mLimiterTab->setCurrentOutputIndex(id.second);
        break;
    default:
        break;
    }
}

// Chooses the size limits by which of the tabs and plots are shown. It uses isVisibleTo, which
// also answers correctly while the window itself is not shown yet, as during construction. Only a
// visible window is fitted to the screen at the end.
void HmxDeveloperWindow::updateSizeConstraints()
{
    const Tebik::UiScale scale(this);
    // A project that opens sets the views again without changing them: the
    // minimum the window was fitted to the screen with stays, as set anew it
    // would be fitted once more against the frame the window has by now and
    // grow and move the window under the user.
    const int views = (mPlotGroup->isVisibleTo(this) ? 1 : 0) | (mTabs->isVisibleTo(this) ? 2 : 0);
    // The plots count 1 and the tabs 2, so both together give 3 and the tabs alone 2. The same
    // value as last time means that the limits already fit.
    if (views == mConstrainedViews)
        return;
    mConstrainedViews = views;
    if (mPlotGroup->isVisibleTo(this)) {
        // Without the plots the width was fixed; this frees it again before the new minimum is
        // set.
        setMaximumWidth(hmxDevWindowNoWidthLimit);
        // A minimum set here is all the window manager lets the user go down to: below what the layout needs
        // for the plot column, a window dragged as narrow as it goes cuts the plots at its right edge.
        setMinimumSize(std::max(scale.px(1024), minimumSizeHint().width()), scale.px(690));
    } else {
        const bool editor = mTabs->isVisibleTo(this);
        setMinimumWidth(0);
        // Without plots there is nothing to gain from more width, so minimum and maximum are the
        // same. At a scale of 1 the window is 640 wide and at least 690 high with the tabs, 220
        // wide and at least 400 high without them.
        setFixedWidth(scale.px(editor ? 640 : 220));
        setMinimumHeight(scale.px(editor ? 690 : 400));
    }
    // These minimums suit a large screen; on a small one the window stays on it.
    if (isVisible())
        Tebik::fitWindowToScreen(this);
}

// Shared frame of the four virtual output commands. The operation comes first, because the input
// types and derived values are worked out from the outputs as they stand afterwards. The verb and
// side serve the log only. The menu entries are not touched here; they follow the preset's own
// signals.
void HmxDeveloperWindow::changeOutputs(const char *verb, const char *side, const std::function<void()> &operation,
                                       bool derived)
{
    qDebug() << verb << "virtual output" << side << "speaker.";
    operation();
    Tebik::DPreset &preset = *mModel->workingPreset();
    Tebil::refreshOutputInputTypes(preset);
    if (derived)
        Tebil::updateDerivedPresetValues(preset);
}

void HmxDeveloperWindow::addVirtualOutputAbove()
{
    // The virtual output above goes to the end of the output list and the one below to its start.
    // An added output also has the derived values recalculated.
    changeOutputs("add", "above", [this] { Tebil::appendVirtualOutput(*mModel->workingPreset()); }, true);
}

void HmxDeveloperWindow::addVirtualOutputBelow()
{
    changeOutputs("add", "below", [this] { Tebil::prependVirtualOutput(*mModel->workingPreset()); }, true);
}

void HmxDeveloperWindow::removeVirtualOutputAbove()
{
    // Removes the last output without asking whether it is virtual. updateActionStates keeps the
    // entry disabled while no virtual output follows the physical ones; a new caller would have to
    // check that first.
    changeOutputs("remove", "above", [this] { Tebil::removeLastOutput(*mModel->workingPreset()); }, false);
}

void HmxDeveloperWindow::removeVirtualOutputBelow()
{
    // The same condition as for removing above, at the other end: the first output has to be a
    // virtual one, which the entry's state ensures through virtualBefore.
    changeOutputs("remove", "below", [this] { Tebil::removeFirstOutput(*mModel->workingPreset()); }, false);
}

void HmxDeveloperWindow::exportPresetToBinary()
{
    const QString path = getSaveFileNameWithSuffix(this, tr("Export preset as binary"),
                                                          QStringLiteral("hmx-testfile.bin"),
                                                          tr("bin-Presets (*.bin)"));
    if (path.isEmpty())
        return;
    // This runs as a slot, and Qt does not support exceptions that pass through its event loop, so
    // the exception has to be caught here.
    try {
        mModel->exportWorkingPresetBinary(path);
    } catch (const Tebik::Exception &e) {
        // A file that could not be written is said, not passed over.
        Tebik::Prompt::instance().critical(this, tr("Export Failed"), e.message());
    }
}

void HmxDeveloperWindow::exportPresetToXml()
{
    const QString path = getSaveFileNameWithSuffix(this, tr("Export preset as xml"),
                                                          QStringLiteral("hmx-preset.xml"),
                                                          tr("xml-Presets (*.xml)"));
    if (path.isEmpty())
        return;
    try {
        mModel->saveWorkingPresetXml(path);
    } catch (const Tebik::PresetSaveFailed &e) {
        // A failed save is a message for the user, not the end of the program.
        Tebik::Prompt::instance().critical(this, tr("Export Failed"), e.message());
    }
}

// No value means that the user cancelled, which is different from the version 0. Callers therefore
// test whether the optional holds something and not whether the number is zero.
std::optional<int> HmxDeveloperWindow::chooseHardwareVersion()
{
    const int type = mModel->deviceTypeId();
    if (!Tebil::isHmxModuleDeviceType(type))
        return 0;
    // The project's required features already settle the version in this case, so the user is not
    // asked.
    if (mDatabase->projectSettings()->requiredHwFeatures() & 0x100)
        return 1;
    ChoseHwVersionDialog dialog(this);
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.isV4Selected();
}

void HmxDeveloperWindow::exportProjectToBinary()
{
    const QString start = QSettings().value(hmxDevWindowBinaryPathKey, hmxDevWindowDocuments()).toString();
    const QString path = getSaveFileNameWithSuffix(this, tr("Export Project to Binary"), start,
                                                          tr("Binary flash files (*.flash)"));
    if (path.isEmpty())
        return;
    // True only for a cancelled dialog; version 0 goes on to the export.
    const std::optional<int> version = chooseHardwareVersion();
    if (!version)
        return;
    // The outcome arrives through the two callbacks. They hold their own copy of the path, so they
    // do not depend on this function still running, and the path is remembered only after the
    // export succeeded.
    mModel->exportFlashImage(
        path, *version,
        [path] {
            qDebug() << "Exported Project as" << path;
            QSettings().setValue(hmxDevWindowBinaryPathKey, path);
        },
        [this, path] {
            qWarning() << "Failed to export project" << path;
            Tebik::Prompt::instance().critical(
                this, tr("Error saving project"),
                tr("Sorry, but the selected project file \"%1\" could not be written.").arg(path));
        });
}

void HmxDeveloperWindow::flashProject()
{
    // Asked before the log box opens, so that a cancel ends the command without showing it.
    const std::optional<int> version = chooseHardwareVersion();
    if (!version)
        return;
    FlashLogBox box(mModel, *version, this);
    Tebik::Prompt::instance().execDialog(box);
}

void HmxDeveloperWindow::exportCurvesAsSpks()
{
    // Until a first export was made, the dialog starts in the user's documents folder.
    const QString start = QSettings().value(hmxDevWindowSpkPathKey, hmxDevWindowDocuments()).toString();
    QFileDialog dialog(this, tr("Export Curves as spks"), start);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    Tebik::fitFileDialogColumns(&dialog);
    // An accepted dialog without a selection is treated like a cancelled one, as constFirst needs
    // at least one entry.
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    qDebug() << "Saving curves to" << name << "...";
    // Remembered as soon as a name was chosen, even if the export then fails, unlike the binary
    // export, which waits for success.
    QSettings().setValue(hmxDevWindowSpkPathKey, dialog.directory().absolutePath());
    // The callbacks only report the result. The overlay shown meanwhile is driven by the writer's
    // own signals, connected in makeConnections.
    mCurveWriter->saveCurves(
        name, [] { qDebug() << "Curve export successful."; },
        [this](const QString &message) {
            qDebug() << "Curve export failed:" << message;
            Tebik::Prompt::instance().critical(this, tr("Curve Export Failed"), message);
        });
}

void HmxDeveloperWindow::showRescuePoints()
{
    showDesignerRescuePoints(this, mConfigRepo, mProjectManagement);
}

void HmxDeveloperWindow::resizeEvent(QResizeEvent *event)
{
    // The overlay lies in no layout, so nothing else keeps it covering the window. size() already
    // returns the new size while this event is handled.
    mOverlay->setFixedSize(size());
    QMainWindow::resizeEvent(event);
}

// Decides whether a drop is possible at all. Two files at once, a web address or another file type
// leave the event unaccepted, so the pointer shows that the window does not take them.
void HmxDeveloperWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls())
        return;
    const QList<QUrl> urls = data->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() && isDesignerProjectFile(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

void HmxDeveloperWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Qt delivers a drop only where the drag was accepted, so dragEnterEvent has already checked
    // that this is one local project file. It then takes the same way as openProject.
    const QString path = urls.first().toLocalFile();
    qDebug() << "Dropped on Developer:" << path;
    mProjectManagement->openProjectFile(path, false);
}
