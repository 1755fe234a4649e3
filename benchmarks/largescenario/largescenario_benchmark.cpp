// A large venue put together through the array designer's own models: 160
// flown line arrays of a frame and 12 boxes and 40 beam columns of the
// built-in speaker library, 50 audience areas and 50 amplifiers, written to a
// project file. Timed as the user meets them: opening the file (alone, and
// after the check that the window makes first), saving it
// after an edit, saving it under a new name, and the plan view's map of all
// areas in a third-octave band around 1 kHz: when the first area shows a
// picture, when every area is mapped to its finest level, the longest time
// the GUI thread went without a turn of its event loop meanwhile, and how
// long closing the view then takes.
//
// Run by hand: largescenario_benchmarks [--benchmark_filter=planViewMap]

#include "tebik/dsp/kernels/openmpwaitpolicy.h"

#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/signal/din.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/simulation/simulation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

void zuvRegisterLibraries();

namespace {

constexpr int kLineArrays = 160;
constexpr int kBoxes = 12;
constexpr int kColumns = 40;
constexpr int kAreas = 50;
constexpr int kAmplifiers = 50;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "largescenario: %s\n", what);
    std::abort();
}

Tebil::DeviceObject *addSystem(Tebil::DevicesModel *devices, const char *systemId, const QString &name)
{
    const int id = devices->addSpeakerSystem(QString::fromLatin1(systemId), name);
    Tebil::DeviceObject *system = id < 0 ? nullptr : devices->deviceObjectAt(devices->rowOfId(id));
    if (!system)
        fail("cannot add a speaker system");
    return system;
}

void place(Tebil::DeviceObject *system, double x, double y, double z, double phi)
{
    system->setValue(QStringLiteral("ls.pos_x"), x);
    system->setValue(QStringLiteral("ls.pos_y"), y);
    system->setValue(QStringLiteral("ls.pos_z"), z);
    system->setValue(QStringLiteral("ls.dir_phi"), phi);
}

//! The venue: a working scenario, its project manager, and the file it was written to.
struct Venue
{
    Venue()
    {
        if (!installation.isValid() || !appData.isValid() || !projects.isValid())
            fail("cannot make a temporary folder");
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(
            &repository, QDir(appData.path()), QDir(installation.path()), nullptr,
            QStringLiteral(ZUV_BUILTIN_SPEAKER_LIBRARY));
        manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
        if (!manager || manager->readiness() != Tebil::ScenarioDbManager::Ready)
            fail("cannot make a working scenario");
        QElapsedTimer clock;
        clock.start();
        build();
        path = QDir(projects.path()).filePath(QStringLiteral("venue.tvp"));
        if (!manager->writeProject(path))
            fail("cannot write the venue");
        buildSeconds = clock.elapsed() * 1e-3;
        objects = countRows();
        projectManager = std::make_unique<Tebil::SystemProjectManager>(manager.get());
        if (!projectManager->openFile(path, false))
            fail("cannot open the venue");
    }

    void build()
    {
        manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Large Venue"));
        Tebil::DevicesModel *devices = manager->devicesModel();
        // A stage line of flown arrays along y, 1.5 m apart, in two rows at 9 and 12 m.
        for (int i = 0; i < kLineArrays; ++i) {
            Tebil::DeviceObject *system = addSystem(devices, "zuv.la8.array", QStringLiteral("Array %1").arg(i + 1));
            place(system, -2.0 * (i % 2), 1.5 * (i / 2) - 60.0, i % 2 ? 12.0 : 9.0, 0.0);
            auto *array = qobject_cast<Tebil::LoudspeakerSystemObject *>(system);
            if (!array)
                fail("a line array is no loudspeaker system");
            array->setComponentCount(kBoxes + 1);
            for (int b = 1; b < array->componentCount(); ++b)
                array->setMountAngle(std::min(1.0 * b, 8.0), b);
        }
        // Columns on the side walls, facing in.
        for (int i = 0; i < kColumns; ++i) {
            Tebil::DeviceObject *column = addSystem(devices, "zuv.bc16.column", QStringLiteral("Column %1").arg(i + 1));
            const bool left = i % 2 == 0;
            place(column, 5.0 + 4.0 * (i / 2), left ? -64.0 : 64.0, 1.0, left ? 90.0 : -90.0);
        }
        for (int i = 0; i < kAmplifiers; ++i) {
            if (devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp %1").arg(i + 1),
                                       Tebik::PresetInfoList::Index(0, false, 0))
                < 0)
                fail("cannot add an amplifier");
        }
        // Ten rows of five blocks of 12 x 8 m in front of the stage.
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        for (int i = 0; i < kAreas; ++i) {
            const int id = listeners->createObject(Tebil::ListenerObject::RectangleArea);
            auto *area = id < 0 ? nullptr
                                : qobject_cast<Tebil::ListenerAreaObject *>(
                                      listeners->listenerObjectAt(listeners->rowOfId(id)));
            if (!area)
                fail("cannot add an audience area");
            area->setValue(QStringLiteral("name"), QStringLiteral("Block %1").arg(i + 1));
            const int row = i / 5;
            const int block = i % 5;
            const QList<std::pair<QString, double>> values{
                {QStringLiteral("pos_x"), 3.0 + 9.0 * row},  {QStringLiteral("pos_y"), -62.0 + 25.0 * block},
                {QStringLiteral("pos_z"), 1.2 + 0.3 * row},  {QStringLiteral("dir_phi"), 0.0},
                {QStringLiteral("rect.pos_x"), 8.0},         {QStringLiteral("rect.pos_y"), 24.0},
                {QStringLiteral("rect.pos_z"), 0.0},
            };
            for (const auto &[column, value] : values)
                area->setValue(column, value);
        }
        manager->flushChanges();
    }

    //! Rows of the scenario's tables: the objects the file holds.
    int countRows() const
    {
        QSqlQuery tables(manager->database());
        if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
            fail("cannot list the tables");
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        int rows = 0;
        for (const QString &name : qAsConst(names)) {
            QSqlQuery count(manager->database());
            if (count.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)) && count.next())
                rows += count.value(0).toInt();
        }
        return rows;
    }

    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir projects;
    const Tebil::DCRUniversal repository;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
    std::unique_ptr<Tebil::SystemProjectManager> projectManager;
    QString path;
    double buildSeconds = 0.0;
    int objects = 0;
};

Venue &venue()
{
    static Venue v;
    return v;
}

void counters(benchmark::State &state)
{
    state.counters["rows"] = venue().objects;
    state.counters["systems"] = kLineArrays + kColumns;
    state.counters["areas"] = kAreas;
    state.counters["file_MB"] = double(QFile(venue().path).size()) / 1e6;
}

void open(benchmark::State &state)
{
    Venue &v = venue();
    for (auto _ : state) {
        if (!v.projectManager->openFile(v.path, false))
            fail("cannot open the venue");
    }
    counters(state);
    state.counters["generate_s"] = v.buildSeconds;
}

// As the window opens a file the user picked: the file is judged first (a
// read-only probe of the whole project), then loaded.
void openChecked(benchmark::State &state)
{
    Venue &v = venue();
    for (auto _ : state) {
        if (!Tebil::ScenarioDbManager::isUsableState(v.projectManager->checkFile(v.path).fileState)
            || !v.projectManager->openFile(v.path, false))
            fail("cannot open the venue");
    }
    counters(state);
}

void save(benchmark::State &state)
{
    Venue &v = venue();
    Tebil::ListenerObjectsModel *listeners = v.manager->listenerObjectsModel();
    int edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An edit first, as a user saves: one area moved by a centimetre.
        Tebil::ListenerObject *area = listeners->listenerObjectAt(0);
        area->setValue(QStringLiteral("pos_x"), 3.0 + 0.01 * (++edits % 2));
        v.manager->flushChanges();
        state.ResumeTiming();
        if (!v.projectManager->saveProject())
            fail("cannot save the venue");
    }
    counters(state);
}

void saveAs(benchmark::State &state)
{
    Venue &v = venue();
    int n = 0;
    for (auto _ : state) {
        const QString target = QDir(v.projects.path()).filePath(QStringLiteral("copy%1.tvp").arg(++n));
        if (!v.projectManager->saveProjectAs(target))
            fail("cannot save the venue under a new name");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    // The next runs open and save the venue itself again.
    v.projectManager->openFile(v.path, false);
    counters(state);
}

//! How long a map may run before it is reported as far as it got: ZUV_MAP_LIMIT_S seconds, 120 unless set.
qint64 mapLimitMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZUV_MAP_LIMIT_S", &ok);
    return (ok && seconds > 0 ? seconds : 120) * qint64(1000);
}

/*!
 * Turns of the GUI thread's event loop: a zero timer fires once every turn,
 * so the longest gap between two of its shots is the longest the user waited
 * for the window to react.
 */
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            const qint64 now = mClock.nsecsElapsed();
            mLongestGapNs = std::max(mLongestGapNs, now - mLast);
            mLast = now;
        });
    }
    void start()
    {
        mClock.start();
        mLast = 0;
        mLongestGapNs = 0;
        mTimer.start();
    }
    void stop() { mTimer.stop(); }
    double longestGapMs() const { return mLongestGapNs * 1e-6; }

private:
    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLongestGapNs = 0;
};

void planViewMap(benchmark::State &state)
{
    Venue &v = venue();
    QThreadPool *pool = QThreadPool::globalInstance();
    const int previous = pool->maxThreadCount();
    pool->setMaxThreadCount(state.range(0) == 0 ? QThread::idealThreadCount() : int(state.range(0)));
    auto *simulation = qobject_cast<Tebil::Simulation *>(v.manager->simulation());
    if (!simulation)
        fail("the scenario has no simulation");
    auto owned = std::make_unique<Zuv::Dad::TopViewWidget>(v.manager.get(), simulation);
    Zuv::Dad::TopViewWidget &view = *owned;
    view.resize(1600, 1000);
    view.show();
    view.fitAndApply();
    // The third-octave band of 1 kHz.
    const int band = 16;
    double firstMs = 0.0;
    double completeMs = 0.0;
    double gapMs = 0.0;
    qint64 points = 0;
    int finest = 0;
    for (auto _ : state) {
        simulation->setActive(false);
        simulation->setFrequencyBand(Zuv::Dad::TopViewPlotControl::bandSetOf(Tebik::Din::ThirdOctave, band - 1));
        QCoreApplication::processEvents();
        TurnWatch watch;
        QElapsedTimer clock;
        clock.start();
        watch.start();
        simulation->setActive(true);
        simulation->setFrequencyBand(Zuv::Dad::TopViewPlotControl::bandSetOf(Tebik::Din::ThirdOctave, band));
        firstMs = 0.0;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const auto &items = view.areaMap().all();
            bool any = false;
            bool all = !items.empty();
            for (const auto &[area, item] : items) {
                const bool shown = item->isRasterVisible();
                any = any || shown;
                all = all && shown && !item->isMapPending() && item->levelsLeft() == 0
                      && !item->watcher().isRunning();
            }
            if (any && firstMs == 0.0)
                firstMs = clock.nsecsElapsed() * 1e-6;
            if (all)
                break;
            // A map that runs past the limit is reported as far as it got.
            if (clock.elapsed() > mapLimitMs()) {
                state.counters["stopped_at_limit"] = 1;
                break;
            }
        }
        completeMs = clock.nsecsElapsed() * 1e-6;
        watch.stop();
        gapMs = watch.longestGapMs();
        points = 0;
        finest = 0;
        for (const auto &[area, item] : view.areaMap().all()) {
            points += item->mappingData().valueMatrix().size();
            finest += item->levelsLeft() == 0 && !item->watcher().isRunning() ? 1 : 0;
        }
        state.SetIterationTime(completeMs * 1e-3);
    }
    state.counters["first_picture_ms"] = firstMs;
    state.counters["complete_ms"] = completeMs;
    state.counters["longest_gap_ms"] = gapMs;
    state.counters["grid_points"] = double(points);
    state.counters["areas_at_finest_level"] = finest;
    state.counters["threads"] = pool->maxThreadCount();
    // Closing the view as the map stands: cancelled levels must not keep it waiting.
    QElapsedTimer closing;
    closing.start();
    owned.reset();
    state.counters["close_ms"] = closing.nsecsElapsed() * 1e-6;
    pool->setMaxThreadCount(previous);
}

} // namespace

BENCHMARK(open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(openChecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(saveAs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(planViewMap)->ArgName("poolThreads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The plan view is a widget; the speaker library's rigging blocks hold pixmaps.
int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Loading and saving log a line per object; the figures are what this prints.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    zuvRegisterLibraries();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
