#pragma once
// The program's array designer window on the demo hall, opened through the
// window's own project management with the plan view simulating, and the
// edits and file roads a user takes in it.

#include "flowprompt.h"
#include "quickmomsettings.h"
#include "waituntil.h"

#include "apptestsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/appresources.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/startup.h"
#include "zuv/dad/mapjobqueue.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/beamsteeringdialogpane.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/topviewwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace AppTest {

/*!
 * The system manager window with its array designer window, which has
 * opened the demo hall ("demo-hall.tvp") through "Open Project"'s road with
 * "Simulation On" chosen in the plan view, so that every listener position's
 * levels, the spectrum's curves and the maps are computed after each change
 * and after each opening. The prompt answers the file dialogs.
 */
class DemoHallWindow : public ::testing::Test
{
protected:
    //! The entry of the window's menu with the title; null when there is none.
    static QAction *menuEntry(QMenuBar *bar, const QString &menuTitle, const QString &text)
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

    void SetUp() override
    {
        linkedRepository();
        Zuv::initAppResources();
        // The program's window set-up: its style and the array designer's window maker.
        Zuv::prepareWindows(QString(), developerMode);
        QSettings().remove(QString());
        Zuv::Man::SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.131"));
        options.demoFolder = demoFolder.path();
        window = std::make_unique<Zuv::Man::SystemManagerWindow>(&linkedRepository(), options);
        dad = qobject_cast<Zuv::Dad::DadMainWindow *>(window->openHmxSystem());
        ASSERT_TRUE(dad);
        auto *signal = dad->findChild<QComboBox *>(QStringLiteral("signalBox"));
        ASSERT_TRUE(signal);
        signal->setCurrentIndex(signal->findData(2));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation On"));
        projects = window->projectManager();
        dad->openProjectFile(QDir(QStringLiteral(ZUV_DEMO_PROJECTS)).filePath(QStringLiteral("demo-hall.tvp")),
                             false);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return scenario()->devicesModel()->rowCount() > 0; }, 20000));
        ASSERT_TRUE(settled());
        ASSERT_FALSE(projects->projectDirty()) << "the demo hall opens unmodified";
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        window.reset();
        Zuv::Man::SystemManagerWindow::setDadWindowMaker({});
        QCoreApplication::processEvents();
    }

    Tebil::ScenarioDbManager *scenario() const { return window->scenarioDatabase(); }
    Tebil::Simulation *simulation() const { return qobject_cast<Tebil::Simulation *>(scenario()->simulation()); }

    /*!
     * Nothing that an edit or an opening started is due or running: no build
     * of the audio system, no automatic EQ curve, no spectrum curve, no map,
     * no change waiting to be written, nothing on the thread pool, and with
     * the simulation on every listener position holds levels of the current
     * audio system.
     */
    bool isQuiet() const
    {
        if (QThreadPool::globalInstance()->activeThreadCount() > 0 || !scenario()->changeScheduler()->pending().isEmpty())
            return false;
        const Zuv::Dad::MapJobQueue *maps = Zuv::Dad::MapJobQueue::shared();
        if (maps->waiting() > 0 || maps->running() > 0)
            return false;
        Tebil::Simulation *sim = simulation();
        if (sim && sim->isBuilding())
            return false;
        for (Tebil::AutoEqObject *autoEq : scenario()->autoEqsModel()->autoEqObjects()) {
            if (autoEq->usageCount() > 0 && !autoEq->isModelCurveReady())
                return false;
        }
        for (Zuv::Dad::ListenerCurve *curve : dad->spectrum()->curvesOfKind(Tebil::ListenerObject::staticMetaObject)) {
            if (curve->curveState() == Zuv::Dad::ListenerCurve::Computing)
                return false;
        }
        if (sim && sim->isActive()) {
            for (Tebil::ListenerPosition *position :
                 scenario()->listenerObjectsModel()->objectsOf<Tebil::ListenerPosition>()) {
                if (!position->hasValidLevels())
                    return false;
            }
        }
        return true;
    }

    /*!
     * Until what opening or editing started has run out: quiet, and still
     * quiet after the events that the last results posted were handled;
     * false when that does not come.
     */
    bool settled() const
    {
        const auto quietThroughATurn = [this] {
            if (!isQuiet())
                return false;
            QCoreApplication::processEvents();
            return isQuiet();
        };
        return ZuvTest::waitUntil(quietThroughATurn, 120000);
    }

    /*!
     * Until what one edit started has run out; false when it does not. The
     * ceiling is generous rather than tight: under sanitizers on a loaded
     * machine the demo hall's maps after one edit took over 10 s.
     */
    bool quietAfterAnEdit() const
    {
        return ZuvTest::waitUntil([this] { return isQuiet(); }, 60000);
    }

    //! Until the simulation has given every listener position its levels; false when it does not.
    bool levelsComputed() const
    {
        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        return ZuvTest::waitUntil(
            [listeners] {
                for (Tebil::ListenerPosition *position : listeners->objectsOf<Tebil::ListenerPosition>()) {
                    if (!position->hasValidLevels())
                        return false;
                }
                return true;
            },
            30000);
    }

    Tebil::LoudspeakerSystemObject *loudspeakerSystem(const QString &name) const
    {
        for (Tebil::LoudspeakerSystemObject *system : scenario()->devicesModel()->loudspeakerSystems()) {
            if (system->name() == name)
                return system;
        }
        return nullptr;
    }
    Tebil::BeamLoudspeakerSystemObject *sideColumn() const
    {
        return qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(loudspeakerSystem(QStringLiteral("Side Column")));
    }

    QAction *fileEntry(const QString &text) const { return menuEntry(dad->menuBar(), QStringLiteral("&File"), text); }

public:
    //! "Steer Beams..." on the side column, "Run MOM" with small settings, "Apply to Scenario", "Cancel".
    void steerAndApply()
    {
        Zuv::Dad::BeamsteeringDialog *dialog = openBeamsteering();
        if (!dialog)
            return;
        Tebil::AbstractBeamsteeringAlgo *algo = dialog->algorithmDriver();
        ZuvTest::chooseQuickMomSettings(dialog->settingsGroup());
        QSignalSpy finished(algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("runOptimizerButton")), Qt::LeftButton);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 300000));
        auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("applyButton"));
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_EQ(sideColumn()->filterState(), int(Tebil::Dad::UpToDate));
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

    //! The system of the library whose list entry holds the text, chosen in the window's add dialog.
    void addSpeakerSystem(const QString &entry)
    {
        Tebil::DevicesModel *devices = scenario()->devicesModel();
        const int before = devices->loudspeakerSystems().size();
        auto *dialog = dad->findChild<Zuv::Dad::AddSpeakerSystemDialog *>();
        ASSERT_TRUE(dialog);
        dialog->showDialog();
        auto *list = dialog->findChild<QListView *>(QStringLiteral("systemLibraryList"));
        ASSERT_TRUE(list);
        QModelIndex found;
        for (int row = 0; row < list->model()->rowCount() && !found.isValid(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString().contains(entry))
                found = index;
        }
        ASSERT_TRUE(found.isValid()) << entry.toStdString();
        list->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(devices->loudspeakerSystems().size(), before + 1) << entry.toStdString();
    }

    //! The built-in "Demo Subwoofer 18" chosen in the window's add dialog.
    void addSubwoofer()
    {
        addSpeakerSystem(QStringLiteral("Demo Subwoofer 18"));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(scenario()->devicesModel()->loudspeakerSystems().last()->name(), QStringLiteral("My Demo Subwoofer 18"));
    }

protected:
    //! "Steer Beams..." on the side column, once its array and optimiser are ready; null on failure.
    Zuv::Dad::BeamsteeringDialog *openBeamsteering()
    {
        Tebil::BeamLoudspeakerSystemObject *column = sideColumn();
        EXPECT_TRUE(column);
        if (!column)
            return nullptr;
        dad->showDeviceObject(column);
        auto *steer = dad->deviceEditor()->findChild<QPushButton *>(QStringLiteral("beamButtonSteer"));
        EXPECT_TRUE(steer);
        if (!steer)
            return nullptr;
        steer->click();
        auto *pane = qobject_cast<Zuv::Dad::BeamsteeringDialogPane *>(
            dad->deviceEditor()->pane(Zuv::Dad::DeviceEditorPane::BeamsteeringDialog));
        EXPECT_TRUE(pane);
        if (!pane)
            return nullptr;
        Zuv::Dad::BeamsteeringDialog *dialog = pane->dialog();
        EXPECT_TRUE(dialog->isVisible());
        Tebil::AbstractBeamsteeringAlgo *algo = dialog->algorithmDriver();
        const bool ready =
            ZuvTest::waitUntil([&] { return dialog->isArrayReady(); }, 60000)
            && ZuvTest::waitUntil([&] { return algo->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 60000);
        EXPECT_TRUE(ready) << "the beam-steering window never got ready";
        return ready ? dialog : nullptr;
    }

    //! A click at a point of the plan, in metres, as the pointer gives it: moved there, pressed, released.
    void clickInPlan(const QPointF &at) const
    {
        Zuv::Dad::TopViewWidget *plan = dad->topView();
        const QPoint pos(qRound(plan->canvasMap(QwtPlot::xBottom).transform(at.x())),
                         qRound(plan->canvasMap(QwtPlot::yLeft).transform(at.y())));
        QWidget *canvas = plan->canvas();
        const std::pair<QEvent::Type, Qt::MouseButtons> steps[] = {{QEvent::MouseMove, Qt::NoButton},
                                                                   {QEvent::MouseButtonPress, Qt::LeftButton},
                                                                   {QEvent::MouseButtonRelease, Qt::NoButton}};
        for (const auto &[type, buttons] : steps) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, pos, canvas->mapToGlobal(pos), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &event);
        }
    }

    //! The file "Save Project as..." writes under the name.
    QString projectPath(const QString &name) const { return QDir(files.path()).filePath(name + QStringLiteral(".tvp")); }

    //! "Save Project as..." under the name.
    void saveProjectAs(const QString &name)
    {
        const QString path = projectPath(name);
        prompt.saveAnswer = path;
        QAction *saveAs = fileEntry(QStringLiteral("Save Project as..."));
        ASSERT_TRUE(saveAs);
        saveAs->trigger();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(dad->windowTitle(), name + QStringLiteral(" - DAD"));
    }

    //! "Open Project..." of the file, once what the opening started has run out.
    void openProject(const QString &path)
    {
        prompt.openAnswer = path;
        QAction *open = fileEntry(QStringLiteral("Open Project..."));
        ASSERT_TRUE(open);
        open->trigger();
        EXPECT_TRUE(prompt.questions.isEmpty()) << "a saved project is left without a question";
        ASSERT_TRUE(settled());
    }

    //! "Save Project as..." under the name, then "Open Project..." of the file.
    void saveAndReopen(const QString &name)
    {
        saveProjectAs(name);
        if (HasFatalFailure())
            return;
        openProject(projectPath(name));
    }

    //! The program started with its developer options (set before SetUp): the windows show their developer parts.
    bool developerMode = false;
    QTemporaryDir demoFolder;
    QTemporaryDir files;
    FlowPrompt prompt;
    std::unique_ptr<Zuv::Man::SystemManagerWindow> window;
    Zuv::Dad::DadMainWindow *dad = nullptr;
    Tebil::SystemProjectManager *projects = nullptr;
};

} // namespace AppTest
