// The Designer window on the default two-way preset, shown offscreen: one
// edit of the crossover point (its frequency box, as a user types) or of an
// input EQ band's gain, timed from the edit to the end of the last paint of a
// plot that the edit made. The FIR redesign is not part of it: the crossover
// runs as IIR filters, as the two-way default has it.
//
// Run by hand: designer_benchmarks

#include "tebik/dsp/kernels/openmpwaitpolicy.h"

#include "zuv/designer/crossover/crossovercontrol.h"
#include "zuv/designer/crossoverconfigurationwidget.h"
#include "zuv/designer/eqconfigurationwidget.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <qwt_plot_canvas.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

void zuvRegisterLibraries();

namespace {

// The way out for any broken precondition of the setup or of an edit: the process aborts at once,
// so no figures come from a window in the wrong state.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "designer_benchmarks: %s\n", what);
    std::abort();
}

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

/*!
 * Paints of plot canvases and turns of the event loop: a paint's end is the
 * next turn after its start, as the paint runs within one event.
 */
class PaintWatch : public QObject
{
public:
    // The filter sits on the application, so it sees events of all GUI-thread objects and needs no
    // list of plots. The zero-interval timer fires once per turn of the event loop; a canvas that
    // starts painting at 12 ms and is done at 19 ms gets its end stamped by the next timeout, at
    // 19 ms or just after.
    PaintWatch()
    {
        qApp->installEventFilter(this);
        mTurns.setInterval(0);
        connect(&mTurns, &QTimer::timeout, this, [this] {
            if (mPaintOpen) {
                mLastPaintEndNs = mClock.nsecsElapsed();
                mPaintOpen = false;
            }
        });
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Must run before settle() or any reading, as it starts the clock they are measured on. The -1
    // marks mean that no paint has begun or ended since.
    void start()
    {
        mClock.start();
        mLastPaintNs = -1;
        mLastPaintEndNs = -1;
        mPaints = 0;
        mPaintOpen = false;
        mTurns.start();
    }
    void stop() { mTurns.stop(); }
    // Without a paint since start() the -1 is raised to 0, so this gives the time since start()
    // and the quiet period still runs out.
    qint64 sinceLastPaintMs() const { return (mClock.nsecsElapsed() - std::max<qint64>(mLastPaintNs, 0)) / 1000000; }
    double lastPaintEndMs() const { return mLastPaintEndNs * 1e-6; }
    int paints() const { return mPaints; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QwtPlotCanvas *>(watched)) {
            mLastPaintNs = mClock.nsecsElapsed();
            mPaintOpen = true;
            ++mPaints;
        }
        // False passes the event on: the canvas still paints, and other watches alive at the same
        // time see it too.
        return false;
    }

private:
    QTimer mTurns;
    QElapsedTimer mClock;
    qint64 mLastPaintNs = -1;
    qint64 mLastPaintEndNs = -1;
    int mPaints = 0;
    bool mPaintOpen = false;
};

//! Events until the pool is idle and no plot has painted for a while.
void settle(const PaintWatch &watch, int quietMs)
{
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && watch.sinceLastPaintMs() >= quietMs)
            return;
        if (limit.elapsed() > 120000)
            fail("the Designer did not settle within two minutes");
    }
}

// Members are destroyed in reverse order: window, model, database, folder, repository. Each thus
// goes before the objects whose pointers it was given, and the project is closed before its folder
// is removed.
struct Designer
{
    Designer()
    {
        if (!dir.isValid())
            fail("cannot make a temporary folder");
        db = Tebil::DbManager::createWorkingProject(&repository, nullptr, dir.filePath(QStringLiteral("project")));
        if (!db)
            fail("cannot make a Designer project");
        db->setDeviceTypeId(141);
        model = std::make_unique<PresetManager>(&repository, db.get(), 16);
        HmxDeveloperWindow::Options options;
        window = std::make_unique<HmxDeveloperWindow>(&repository, db.get(), model.get(), nullptr, options);
        window->resize(1600, 1000);
        window->show();
        PaintWatch watch;
        watch.start();
        settle(watch, 500);
        // crossoverPoint() relies on a preset that has a crossover, so another default stops the
        // run here.
        if (model->signalFlowSim()->outputCount() != 2)
            fail("the default preset is not a two-way preset");
    }

    const Tebil::DCRUniversal repository;
    QTemporaryDir dir;
    std::unique_ptr<Tebil::DbManager> db;
    std::unique_ptr<PresetManager> model;
    std::unique_ptr<HmxDeveloperWindow> window;
};

//! Makes the tab of the type current, as a user clicks it.
template <typename Tab>
void showTab(Designer &d)
{
    for (AbstractConfigurationWidget *tab : d.window->tabList()) {
        if (qobject_cast<Tab *>(tab)) {
            QWidget *page = tab;
            // The configuration widget may be nested inside the page, so this climbs to the
            // ancestor that the tab widget itself holds; null means it lies in no tab.
            while (page && d.window->configurationTabs()->indexOf(page) < 0)
                page = page->parentWidget();
            if (page) {
                d.window->configurationTabs()->setCurrentWidget(page);
                return;
            }
        }
    }
    fail("no such tab");
}

// Built on first use, which must come after main() has made the QApplication. Both benchmarks
// share it, so preset values set by one are still there for the other.
Designer &designer()
{
    static Designer d;
    return d;
}

//! Times each edit from its start to the end of the last plot paint it caused.
void timeEdits(benchmark::State &state, const std::function<void(int)> &edit)
{
    PaintWatch watch;
    int n = 0;
    int paints = 0;
    double worst = 0.0;
    for (auto _ : state) {
        watch.start();
        edit(n++);
        settle(watch, 300);
        watch.stop();
        const double ms = watch.lastPaintEndMs();
        // Still negative only if no canvas paint was seen to end after the edit.
        if (ms < 0.0)
            fail("an edit drew no curve");
        worst = std::max(worst, ms);
        paints = watch.paints();
        state.SetIterationTime(ms * 1e-3);
    }
    state.counters["plot_paints"] = paints;
    state.counters["worst_ms"] = worst;
}

void crossoverPoint(benchmark::State &state)
{
    Designer &d = designer();
    showTab<CrossoverConfigurationWidget>(d);
    const QList<CrossoverControl *> controls = d.window->findChildren<CrossoverControl *>();
    if (controls.isEmpty())
        fail("no crossover point");
    Tebik::DPreset *preset = d.model->workingPreset();
    preset->setValue(controls.first()->lockAddr().child(QStringLiteral("frequency-locked")), true);
    auto *box = controls.first()->findChild<QDoubleSpinBox *>(QStringLiteral("frequencyDoubleSpinBox"));
    if (!box)
        fail("no frequency box");
    PaintWatch watch;
    watch.start();
    // Waits out the paints of the tab change and the lock, which would otherwise count towards the
    // first edit, and lets the box's enabled state follow the preset.
    settle(watch, 300);
    if (!box->isEnabled())
        fail("the frequency box stays disabled");
    // Values alternate 1500, 1200, 1500, ... because a spin box signals nothing when set to the
    // value it already has.
    timeEdits(state, [box](int n) { box->setValue(n % 2 ? 1200.0 : 1500.0); });
}

void eqBand(benchmark::State &state)
{
    Designer &d = designer();
    showTab<EqConfigurationWidget>(d);
    Tebik::DPreset *preset = d.model->workingPreset();
    // The band is made active at a fixed frequency before timing starts, so only the gain changes
    // in the timed edits. These go straight to the preset, not through a widget.
    preset->setValue(addr("/device/input[0]/eq[0]/active"), true);
    preset->setValue(addr("/device/input[0]/eq[0]/frequency"), 2000.0);
    PaintWatch watch;
    watch.start();
    settle(watch, 300);
    timeEdits(state, [preset](int n) {
        preset->setValue(addr("/device/input[0]/eq[0]/gain"), n % 2 ? 3.0 : -3.0);
    });
}

} // namespace

// Manual time keeps the quiet wait out of the result. The fixed count bounds the run, since each
// iteration takes at least 300 ms however short its reported time.
BENCHMARK(crossoverPoint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(eqBand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    // Has to precede the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sends standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    zuvRegisterLibraries();
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::registerDeveloperPresetListChecks();
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize() have by now taken their own options out of argv; whatever is
    // left is unknown and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
