// The demo hall in the array designer's window of the program, with the plan
// view simulating: each of the edits a user makes to it (beams of the side
// column steered and applied, a listener position added, a subwoofer added),
// saved under a new name through "Save Project as..." and opened again through
// "Open Project...", comes back unmodified once what opening starts has run.
#include "flowprompt.h"
#include "quickmomsettings.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "zuv/app/appresources.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/startup.h"

#include "apptestsupport.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/beamsteeringdialogpane.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/dadui/spectrum.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using Zuv::Man::SystemManagerWindow;

namespace {

const Tebil::DCRUniversal &repository()
{
    return AppTest::linkedRepository();
}

QAction *menuEntry(QMenuBar *bar, const QString &menuTitle, const QString &text)
{
    for (QAction *top : bar->actions()) {
        if (top->text() != menuTitle || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

class DadReopen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        repository();
        Zuv::initAppResources();
        // The program's window set-up: its style and the array designer's window maker.
        Zuv::prepareWindows(QString(), false);
        QSettings().remove(QString());
        SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.131"));
        options.demoFolder = demoFolder.path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        dad = qobject_cast<Zuv::Dad::DadMainWindow *>(window->openHmxSystem());
        ASSERT_TRUE(dad);
        // The plan view simulates: the levels at listener positions are computed again after every opening.
        auto *signal = dad->findChild<QComboBox *>(QStringLiteral("signalBox"));
        ASSERT_TRUE(signal);
        signal->setCurrentIndex(signal->findData(2));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation On"));
        projects = window->projectManager();
        dad->openProjectFile(QDir(QStringLiteral(ZUV_DEMO_PROJECTS)).filePath(QStringLiteral("demo-hall.tvp")),
                             false);
        Tebil::ScenarioDbManager *scenario = window->scenarioDatabase();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return scenario->devicesModel()->rowCount() > 0; }, 20000));
        ASSERT_TRUE(settled());
        ASSERT_FALSE(projects->projectDirty()) << "the demo hall opens unmodified";
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        window.reset();
        SystemManagerWindow::setDadWindowMaker({});
        QCoreApplication::processEvents();
    }

    /*!
     * Until what opening or editing leaves to the event loop has run out: no
     * audio system due or building, no spectrum curve due or computing, no
     * change waiting to be written, no task on the pool; false when that
     * does not come.
     */
    bool settled() const
    {
        Zuv::Dad::Spectrum *spectrum = dad->spectrum();
        Tebil::ChangeScheduler *writes = scenario()->changeScheduler();
        return ZuvTest::waitUntil(
            [&] {
                Tebil::Simulation *simulation = spectrum->simulation();
                if (simulation && simulation->isBuilding())
                    return false;
                for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject)) {
                    if (curve->curveState() == Zuv::Dad::ListenerCurve::Computing)
                        return false;
                }
                return writes->pending().isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0;
            },
            60000);
    }

    Tebil::ScenarioDbManager *scenario() const { return window->scenarioDatabase(); }

    //! Until the simulation has given every listener position its levels; false when it does not.
    bool levelsComputed() const
    {
        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        return ZuvTest::waitUntil(
            [listeners] {
                for (int row = 0; row < listeners->rowCount(); ++row) {
                    auto *position = qobject_cast<Tebil::ListenerPosition *>(listeners->listenerObjectAt(row));
                    if (position
                        && position->value(QStringLiteral("calc.spl_total")).toDouble()
                               == std::numeric_limits<double>::lowest())
                        return false;
                }
                return true;
            },
            30000);
    }

    Tebil::BeamLoudspeakerSystemObject *sideColumn() const
    {
        for (Tebil::BeamLoudspeakerSystemObject *system : scenario()->devicesModel()->beamLoudspeakerSystems()) {
            if (system->name() == QLatin1String("Side Column"))
                return system;
        }
        return nullptr;
    }

public:
    //! "Steer Beams..." on the side column, "Run MOM" with small settings, "Apply to Scenario".
    void steerAndApply()
    {
        Tebil::BeamLoudspeakerSystemObject *column = sideColumn();
        ASSERT_TRUE(column);
        dad->showDeviceObject(column);
        auto *steer = dad->deviceEditor()->findChild<QPushButton *>(QStringLiteral("beamButtonSteer"));
        ASSERT_TRUE(steer);
        steer->click();
        auto *pane = qobject_cast<Zuv::Dad::BeamsteeringDialogPane *>(
            dad->deviceEditor()->pane(Zuv::Dad::DeviceEditorPane::BeamsteeringDialog));
        ASSERT_TRUE(pane);
        Zuv::Dad::BeamsteeringDialog *dialog = pane->dialog();
        ASSERT_TRUE(dialog->isVisible());
        Tebil::AbstractBeamsteeringAlgo *algo = dialog->algorithmDriver();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog->isArrayReady(); }, 60000));
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return algo->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 60000));
        ZuvTest::chooseQuickMomSettings(dialog->settingsGroup());
        QSignalSpy finished(algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("runOptimizerButton")), Qt::LeftButton);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 300000));
        auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("applyButton"));
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_EQ(column->filterState(), int(Tebil::Dad::UpToDate));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    }

    //! Add > "... new Listener Position".
    void addListenerPosition()
    {
        const int before = scenario()->listenerObjectsModel()->rowCount();
        QAction *add = nullptr;
        for (QAction *action : dad->audienceAddActions()) {
            if (action->text() == QLatin1String("... new Listener Position"))
                add = action;
        }
        ASSERT_TRUE(add);
        add->trigger();
        ASSERT_EQ(scenario()->listenerObjectsModel()->rowCount(), before + 1);
    }

    //! The built-in "Demo Subwoofer 18" chosen in the window's add dialog.
    void addSubwoofer()
    {
        Tebil::DevicesModel *devices = scenario()->devicesModel();
        const int before = devices->loudspeakerSystems().size();
        auto *dialog = dad->findChild<Zuv::Dad::AddSpeakerSystemDialog *>();
        ASSERT_TRUE(dialog);
        dialog->showDialog();
        auto *list = dialog->findChild<QListView *>(QStringLiteral("systemLibraryList"));
        ASSERT_TRUE(list);
        QModelIndex subwoofer;
        for (int row = 0; row < list->model()->rowCount() && !subwoofer.isValid(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString().contains(QLatin1String("Demo Subwoofer 18")))
                subwoofer = index;
        }
        ASSERT_TRUE(subwoofer.isValid());
        list->selectionModel()->select(subwoofer, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(devices->loudspeakerSystems().size(), before + 1);
        EXPECT_EQ(devices->loudspeakerSystems().last()->name(), QStringLiteral("My Demo Subwoofer 18"));
    }

protected:
    //! "Save Project as..." under the name, then "Open Project..." of the file.
    void saveAndReopen(const QString &name)
    {
        const QString path = QDir(files.path()).filePath(name + QStringLiteral(".tvp"));
        prompt.saveAnswer = path;
        QAction *saveAs = menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("Save Project as..."));
        ASSERT_TRUE(saveAs);
        saveAs->trigger();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(dad->windowTitle(), name + QStringLiteral(" - DAD"));
        prompt.openAnswer = path;
        QAction *open = menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("Open Project..."));
        ASSERT_TRUE(open);
        open->trigger();
        EXPECT_TRUE(prompt.questions.isEmpty()) << "a saved project is left without a question";
        ASSERT_TRUE(settled());
    }

    QTemporaryDir demoFolder;
    QTemporaryDir files;
    AppTest::FlowPrompt prompt;
    std::unique_ptr<SystemManagerWindow> window;
    Zuv::Dad::DadMainWindow *dad = nullptr;
    Tebil::SystemProjectManager *projects = nullptr;
};

// Each curve of the spectrum reports its end as a new project replaces the
// simulated hall's listener objects; none may be left behind, nor any of the
// new ones missing.
TEST_F(DadReopen, ANewProjectReplacesEverySpectrumCurve)
{
    ASSERT_TRUE(levelsComputed());
    ASSERT_TRUE(settled());
    Zuv::Dad::Spectrum *spectrum = dad->spectrum();
    const QList<Zuv::Dad::ListenerCurve *> hall = spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject);
    ASSERT_FALSE(hall.isEmpty());
    EXPECT_TRUE(std::any_of(hall.cbegin(), hall.cend(), [](const Zuv::Dad::ListenerCurve *curve) {
        return curve->curveState() == Zuv::Dad::ListenerCurve::Ready;
    })) << "the hall's curves are computed";

    QAction *fresh = menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("New Project"));
    ASSERT_TRUE(fresh);
    fresh->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty()) << "the unmodified hall is left without a question";
    ASSERT_TRUE(settled());
    EXPECT_EQ(dad->windowTitle(), QStringLiteral("DAD"));
    Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
    QSet<Tebil::ListenerObject *> shown;
    for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
        shown.insert(curve->listenerObject());
    QSet<Tebil::ListenerObject *> objects;
    for (int row = 0; row < listeners->rowCount(); ++row)
        objects.insert(listeners->listenerObjectAt(row));
    EXPECT_EQ(shown, objects);
    EXPECT_FALSE(projects->projectDirty());
}

using Edit = void (DadReopen::*)();

struct ReopenCase
{
    const char *name;
    QList<Edit> edits;
};

class DadReopenAfter : public DadReopen, public ::testing::WithParamInterface<ReopenCase>
{
};

TEST_P(DadReopenAfter, TheSavedProjectOpensUnmodified)
{
    for (const Edit edit : GetParam().edits) {
        (this->*edit)();
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(settled());
    ASSERT_TRUE(projects->projectDirty());
    saveAndReopen(QStringLiteral("tour-hall2"));
    if (HasFatalFailure())
        return;
    // What opening starts (the simulation among it) has run.
    ASSERT_TRUE(levelsComputed());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(projects->projectDirty());
    EXPECT_EQ(dad->windowTitle(), QStringLiteral("tour-hall2 - DAD"));
    // The next "Open Project..." asks nothing about the project just opened.
    prompt.openAnswer.clear();
    menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("Open Project..."))->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DadReopenAfter,
    ::testing::Values(ReopenCase{"BeamsSteeredAndApplied", {&DadReopen::steerAndApply}},
                      ReopenCase{"ListenerPositionAdded", {&DadReopen::addListenerPosition}},
                      ReopenCase{"SubwooferAdded", {&DadReopen::addSubwoofer}},
                      ReopenCase{"AllThree",
                                 {&DadReopen::steerAndApply, &DadReopen::addListenerPosition,
                                  &DadReopen::addSubwoofer}}),
    [](const ::testing::TestParamInfo<ReopenCase> &info) { return std::string(info.param.name); });

} // namespace
