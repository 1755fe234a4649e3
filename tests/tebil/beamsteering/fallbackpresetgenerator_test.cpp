// The fallback preset generator on a scenario with a beam system on real
// presets, real audience areas, the manager's simulation and the real
// optimiser with tiny settings.

#include "beamsystemworld.h"
#include "poolhold.h"
#include "postedevents.h"

#include "tebil/beamsteering/fallbackpresetgenerator.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <memory>

using Tebil::FallbackPresetGenerator;
using Tebil::Mom::AreaType;

namespace {

const Tebik::TIAddr kInputFir = Tebik::deviceInputAddr(0).child(QStringLiteral("fir"));

Tebik::TIAddr outputFir(int i)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), i, QStringLiteral("fir")};
}

Tebil::Mom::OptimizerParams tinyParams()
{
    Tebil::Mom::OptimizerParams p;
    p.order = 2;
    p.allow_relative_phase = false;
    p.spacing = 1.0;
    p.spacing_angle = 100.0;
    p.go_population = 10;
    p.n_gens = 4;
    p.n_freq_nodes = 3;
    p.not_below = 100.0;
    p.use_postoptim = false;
    return p;
}

//! What a run reported, in order: "failed: <message>" and "finished".
struct Trace
{
    explicit Trace(FallbackPresetGenerator &generator)
        : progress(&generator, &FallbackPresetGenerator::progressChanged)
    {
        QObject::connect(&generator, &FallbackPresetGenerator::failed,
                         [this](const QString &message) { events.append(QStringLiteral("failed: ") + message); });
        QObject::connect(&generator, &FallbackPresetGenerator::finished,
                         [this] { events.append(QStringLiteral("finished")); });
    }

    bool ended() const { return events.contains(QStringLiteral("finished")); }
    QList<double> progressValues() const
    {
        QList<double> values;
        for (const QList<QVariant> &signal : progress)
            values.append(signal.at(0).toDouble());
        return values;
    }

    QStringList events;
    QSignalSpy progress;
};

/*!
 * Runs an action the moment the algorithm reports its optimiser running. A tiny optimisation can end
 * before that report, so the global pool is held from the moment the algorithm's inputs are complete
 * until the action is done: the optimiser is queued, reported running, and cannot finish first.
 */
class AtOptimiserStart
{
public:
    AtOptimiserStart(Tebil::AbstractBeamsteeringAlgo *algo, std::function<void()> action)
    {
        QObject::connect(algo, &Tebil::AbstractBeamsteeringAlgo::stateChanged, [this, algo, action] {
            if (!mHold && algo->state() == Tebil::AbstractBeamsteeringAlgo::Ready) {
                mHold.emplace();
            } else if (mHold && !mDone && algo->state() == Tebil::AbstractBeamsteeringAlgo::Optimizing) {
                mDone = true;
                action();
                mHold->release();
            }
        });
    }

    //! Waits until the action ran or the run ended without it; the pool is free again after.
    bool waitFor(const Trace &trace)
    {
        const bool settled = QTest::qWaitFor([&] { return mDone || trace.ended(); }, 120000);
        if (mHold)
            mHold->release();
        return settled && mDone;
    }

private:
    std::optional<ZuvTest::PoolHold> mHold;
    bool mDone = false;
};

class FallbackGenerator : public BeamSystemWorld::World
{
protected:
    void SetUp() override
    {
        Tebil::Mom::reseedEachRun = true;
        ahead = addArea(11.0, 2.0);
        aside = addArea(-20.0, 30.0);
        ASSERT_TRUE(ahead && aside);
        blob.areas[qint32(ahead->id())] = {AreaType::Sound, -2.0};
        blob.areas[qint32(aside->id())] = {AreaType::Silence, 0.0};
        blob.spl_distribution = 1;
        blob.optimizer_params = tinyParams();
        failureMode.id = QStringLiteral("m1");
        // DSP 1 is the second box's.
        failureMode.mutedDspChannels = {{1, {0}}};
    }

    void TearDown() override
    {
        // Cancelled optimiser tasks end on their own; nothing of a test may outlive it.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    //! The system, a template cloned from its preset, and its preset as it was.
    void placeSystem(const Placement &placement = Placement())
    {
        system = addBeamSystem(placement);
        ASSERT_TRUE(system);
        ASSERT_TRUE(system->dspPreset());
        templatePreset = system->dspPreset()->clone();
        // The template's own input FIR tells an untouched one from a designed one.
        templatePreset->setValue(kInputFir, QVariant::fromValue(QList<float>{0.5f, 0.25f}), false);
        original = system->dspPreset()->clone();
    }

    std::unique_ptr<FallbackPresetGenerator> generator(const Tebil::Mom::BeamBlob &b)
    {
        return std::make_unique<FallbackPresetGenerator>(system, templatePreset.get(), failureMode, b, manager.get());
    }
    std::unique_ptr<FallbackPresetGenerator> generator() { return generator(blob); }

    static void waitForEnd(const Trace &trace)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return trace.ended(); }, 120000));
        // Whatever is still under way may not report again: once it has ended, what it posted arrives.
        QThreadPool::globalInstance()->waitForDone();
        ZuvTest::deliverPostedEvents();
    }

    QList<QSet<int>> mutedElements() const
    {
        QList<QSet<int>> sets;
        for (Tebil::LoudspeakerComponentObject *part : system->components())
            sets.append(part->mutedElements());
        return sets;
    }
    QList<QSet<int>> unmuted() const
    {
        QList<QSet<int>> sets;
        for (int i = 0; i < system->componentCount(); ++i)
            sets.append(QSet<int>());
        return sets;
    }

    //! Whether the system's preset is the one it had before the run.
    bool systemPresetUnchanged() const
    {
        for (int i = 0; original->contains(outputFir(i)); ++i) {
            if (system->dspPreset()->value(outputFir(i)) != original->value(outputFir(i)))
                return false;
        }
        return system->dspPreset()->value(kInputFir) == original->value(kInputFir);
    }

    //! An automatic EQ of the system at a listener position in front of it.
    void addAutoEq()
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        Tebil::ListenerObject *position =
            listeners->listenerObjectAt(listeners->rowOfId(listeners->addListenerObject(Tebil::ListenerObject::Position)));
        ASSERT_TRUE(position);
        position->setValue(QStringLiteral("pos_x"), 9.0);
        position->setValue(QStringLiteral("pos_y"), 2.0);
        Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
        const int id = autoEqs->createAutoEqForListener(position);
        system->setValue(QStringLiteral("ls.auto_eq_id"), id);
        ASSERT_TRUE(system->autoEqObject());
    }

    void runWithoutAutomaticEq(int boxes);

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    Tebil::Mom::BeamBlob blob;
    Tebil::FailureMode failureMode;
    std::unique_ptr<Tebik::DPreset> templatePreset;
    std::unique_ptr<Tebik::DPreset> original;
};

TEST_F(FallbackGenerator, ARunWithoutAutomaticEqGivesTheBeamFirsAndKeepsTheInputFir)
{
    // Along the aim line, and over the areas' planes at the parameters' spacing.
    const struct
    {
        const char *systemId;
        const char *setupId;
        int boxes;
    } cases[] = {{"sd.dspline", "", 3}, {"sd.plane", "flat", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.systemId);
        Placement placement;
        placement.boxes = c.boxes;
        placement.systemId = QString::fromLatin1(c.systemId);
        placement.setupId = QString::fromLatin1(c.setupId);
        placeSystem(placement);
        runWithoutAutomaticEq(c.boxes);
    }
}

void FallbackGenerator::runWithoutAutomaticEq(int boxes)
{
    EXPECT_EQ(system->beamsteeringMode(), boxes == 4 ? 1 : 0);
    auto run = generator();
    Trace trace(*run);
    EXPECT_DOUBLE_EQ(run->progress(), 0.05);
    run->start();
    // The array is built with the failure mode's elements muted.
    QList<QSet<int>> muted = unmuted();
    muted[1] = {0};
    EXPECT_EQ(mutedElements(), muted);
    EXPECT_DOUBLE_EQ(run->progress(), 0.05);
    waitForEnd(trace);

    EXPECT_EQ(trace.events, QStringList{QStringLiteral("finished")});
    const QList<double> progress = trace.progressValues();
    ASSERT_GE(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.first(), 0.1) << "right after the optimiser starts";
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    for (int i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.1) << i;
        EXPECT_LE(progress[i], 0.8) << i;
    }
    EXPECT_DOUBLE_EQ(run->progress(), 1.0);

    Tebik::DPreset *result = run->result();
    ASSERT_TRUE(result);
    for (int i = 0; i < boxes; ++i) {
        const QList<float> taps = result->value(outputFir(i)).value<QList<float>>();
        EXPECT_FALSE(taps.isEmpty()) << i;
    }
    EXPECT_NE(result->value(outputFir(0)), templatePreset->value(outputFir(0)));
    EXPECT_EQ(result->value(kInputFir), templatePreset->value(kInputFir));
    EXPECT_EQ(mutedElements(), unmuted());
    EXPECT_TRUE(systemPresetUnchanged());
    EXPECT_EQ(run->failureMode().id, QStringLiteral("m1"));
}

TEST_F(FallbackGenerator, TheAutomaticEqDesignsTheInputFirOfTheDeviceTypesTapCount)
{
    const struct
    {
        int deviceType;
        int taps;
    } cases[] = {{257, 1024}, {273, 1024}, {1025, 1024}, {77, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceType);
        Placement placement;
        placement.deviceType = c.taps > 0 ? c.deviceType : 273;
        placeSystem(placement);
        // A type without FIR stage, on a preset that has an input FIR to see emptied.
        if (c.taps == 0)
            system->setValue(QStringLiteral("dsp.device_type_id"), c.deviceType);
        ASSERT_EQ(system->deviceTypeId(), c.deviceType);
        addAutoEq();
        auto run = generator();
        Trace trace(*run);
        // While the automatic EQ is computed, the system's own preset holds the fallback filters.
        QVariant duringEq;
        QObject::connect(run.get(), &FallbackPresetGenerator::progressChanged, [&](double progress) {
            if (progress == 0.85)
                duringEq = system->dspPreset()->value(outputFir(0));
        });
        run->start();
        waitForEnd(trace);

        EXPECT_EQ(trace.events, QStringList{QStringLiteral("finished")});
        // Optimising up to 0.8, then 0.85 until the end.
        const QList<double> progress = trace.progressValues();
        const int eq = progress.indexOf(0.85);
        ASSERT_GT(eq, 0);
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
        for (int i = 0; i + 1 < progress.size(); ++i) {
            if (i < eq)
                EXPECT_LE(progress[i], 0.8) << i;
            else
                EXPECT_DOUBLE_EQ(progress[i], 0.85) << i;
        }

        Tebik::DPreset *result = run->result();
        ASSERT_TRUE(result);
        EXPECT_EQ(duringEq, result->value(outputFir(0)));
        const QList<float> taps = result->value(kInputFir).value<QList<float>>();
        EXPECT_EQ(taps.size(), c.taps);
        if (c.taps > 0) {
            // Minimum phase: the energy sits at the start, which is stored last.
            EXPECT_GT(std::abs(taps.last()), std::abs(taps.first()));
        }
        // The scenario's beam preset is the one it had, not the last fallback computed.
        EXPECT_TRUE(systemPresetUnchanged());
        EXPECT_EQ(mutedElements(), unmuted());
    }
}

TEST_F(FallbackGenerator, FailuresEndTheRunWithTheirMessageBeforeAnyOptimisation)
{
    Tebil::Mom::BeamBlob missing = blob;
    missing.areas[999] = {AreaType::Ignore, 0.0};
    Tebil::Mom::BeamBlob noSound = blob;
    noSound.areas[qint32(ahead->id())] = {AreaType::Ignore, 0.0};
    // Its array cannot be built: the boxes have no DSP description.
    Placement withoutDsp;
    withoutDsp.component = QStringLiteral("sd.fixed");
    const struct
    {
        const char *name;
        Placement placement;
        QString failureModeId;
        Tebil::Mom::BeamBlob blob;
        QString message;
    } cases[] = {
        {"failure mode without id", Placement(), QString(), blob, "Failure mode configuration is not valid"},
        {"array not buildable", withoutDsp, "m1", blob, "Failed to build BeamsteeringArray"},
        // Checked before the type: the area would only have been ignored.
        {"area missing", Placement(), "m1", missing, "Listener area 999 referenced in beam blob not found in scenario"},
        {"only silence and ignored areas", Placement(), "m1", noSound, "No sound areas found in beam blob"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        placeSystem(c.placement);
        addAutoEq();
        failureMode.id = c.failureModeId;
        auto run = generator(c.blob);
        Trace trace(*run);
        run->start();
        waitForEnd(trace);

        EXPECT_EQ(trace.events, (QStringList{QStringLiteral("failed: ") + c.message, QStringLiteral("finished")}));
        EXPECT_TRUE(trace.progressValues().isEmpty()) << "no optimisation started";
        EXPECT_EQ(run->result(), nullptr);
        EXPECT_EQ(mutedElements(), unmuted());
        EXPECT_TRUE(systemPresetUnchanged());
        // A generator runs once: started again, it neither fails at once nor mutes for a build.
        run->start();
        EXPECT_EQ(trace.events.size(), 2);
        EXPECT_EQ(mutedElements(), unmuted());
    }
}

TEST_F(FallbackGenerator, CancelEndsEveryStageWithOneFinishedAndGivesTheSystemBack)
{
    const struct
    {
        const char *name;
        //! Cancel once progress reaches this; 0 cancels right after the start.
        double at;
    } cases[] = {{"building the array", 0.0}, {"optimising", 0.1}, {"automatic EQ", 0.85}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        placeSystem();
        addAutoEq();
        auto run = generator();
        Trace trace(*run);
        std::optional<AtOptimiserStart> hook;
        if (c.at == 0.1) {
            hook.emplace(run->findChild<Tebil::BeamsteeringAlgoMom *>(), [&] { run->cancel(); });
        } else if (c.at > 0.0) {
            QObject::connect(run.get(), &FallbackPresetGenerator::progressChanged, [&](double progress) {
                if (progress == c.at && !trace.ended())
                    run->cancel();
            });
        }
        run->start();
        if (c.at == 0.0)
            run->cancel();
        if (hook) {
            EXPECT_TRUE(hook->waitFor(trace));
        }
        waitForEnd(trace);

        EXPECT_EQ(trace.events, QStringList{QStringLiteral("finished")});
        EXPECT_FALSE(trace.progressValues().contains(1.0));
        EXPECT_EQ(mutedElements(), unmuted());
        EXPECT_TRUE(systemPresetUnchanged());
        run->cancel();
        EXPECT_EQ(trace.events.size(), 1);
    }
}

TEST_F(FallbackGenerator, TheOptimiserEndingWithoutAResultFailsTheRun)
{
    placeSystem();
    addAutoEq();
    const struct
    {
        const char *name;
        //! What the algorithm reports once the optimisation has started.
        void (*report)(Tebil::BeamsteeringAlgoMom *algo);
        const char *message;
    } cases[] = {
        {"cancelled through the algorithm", [](Tebil::BeamsteeringAlgoMom *algo) { algo->cancel(); },
         "Optimization cancelled"},
        {"finished before any FIR was designed",
         [](Tebil::BeamsteeringAlgoMom *algo) { Q_EMIT algo->computationFinished(); }, "No valid optimization result"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = generator();
        auto *algo = run->findChild<Tebil::BeamsteeringAlgoMom *>();
        ASSERT_TRUE(algo);
        Trace trace(*run);
        AtOptimiserStart hook(algo, [&] { c.report(algo); });
        run->start();
        EXPECT_TRUE(hook.waitFor(trace));
        waitForEnd(trace);

        EXPECT_EQ(trace.events, (QStringList{QStringLiteral("failed: ") + c.message, QStringLiteral("finished")}));
        EXPECT_FALSE(trace.progressValues().contains(0.85)) << "no automatic EQ started";
        EXPECT_EQ(run->result(), nullptr);
        EXPECT_EQ(mutedElements(), unmuted());
        EXPECT_TRUE(systemPresetUnchanged());
    }
}

TEST_F(FallbackGenerator, AnArrayWithNothingToSteerAlongFailsWithTheReason)
{
    // One box of one channel: a single element, no height to lay the delays along.
    Placement placement;
    placement.boxes = 1;
    placeSystem(placement);
    failureMode.mutedDspChannels = {};
    auto run = generator();
    Trace trace(*run);
    run->start();
    waitForEnd(trace);

    EXPECT_EQ(trace.events, (QStringList{QStringLiteral("failed: Optimization failed: Beam steering needs at least "
                                                        "two beam channels, but the array has one"),
                                         QStringLiteral("finished")}));
    EXPECT_EQ(run->result(), nullptr);
    EXPECT_EQ(mutedElements(), unmuted());
    EXPECT_TRUE(systemPresetUnchanged());
}

TEST_F(FallbackGenerator, ASystemDeletedDuringTheRunEndsItQuietly)
{
    placeSystem();
    auto run = generator();
    Trace trace(*run);
    const int id = system->id();
    AtOptimiserStart hook(run->findChild<Tebil::BeamsteeringAlgoMom *>(), [&] { system->remove(); });
    run->start();
    EXPECT_TRUE(hook.waitFor(trace));
    waitForEnd(trace);

    EXPECT_EQ(trace.events, QStringList{QStringLiteral("finished")});
    EXPECT_EQ(devices->rowOfId(id), -1);
    EXPECT_EQ(run->result(), nullptr);
}

TEST_F(FallbackGenerator, AnAutomaticEqEndingWithoutCurvesFailsAndGivesTheSystemBack)
{
    placeSystem();
    addAutoEq();
    auto run = generator();
    Trace trace(*run);
    // The simulation drops the computation, as it does when the audio system cannot be built.
    QObject::connect(run.get(), &FallbackPresetGenerator::progressChanged, [&](double progress) {
        if (progress != 0.85)
            return;
        QTimer::singleShot(0, run.get(), [&] {
            for (QFutureWatcherBase *watcher : run->findChildren<QFutureWatcherBase *>()) {
                if (auto *eq = dynamic_cast<QFutureWatcher<Tebil::Dad::AutoEqCurves> *>(watcher))
                    eq->future().cancel();
            }
        });
    });
    run->start();
    waitForEnd(trace);

    EXPECT_EQ(trace.events,
              (QStringList{QStringLiteral("failed: Automatic EQ computation failed"), QStringLiteral("finished")}));
    EXPECT_EQ(run->result(), nullptr);
    EXPECT_EQ(mutedElements(), unmuted());
    EXPECT_TRUE(systemPresetUnchanged());
}

TEST_F(FallbackGenerator, AGeneratorDroppedMidRunGivesTheSystemBack)
{
    placeSystem();
    addAutoEq();
    auto run = generator();
    bool dropped = false;
    QObject::connect(run.get(), &FallbackPresetGenerator::progressChanged, [&](double progress) {
        if (progress == 0.85 && !dropped) {
            dropped = true;
            // The system holds the fallback filters now.
            EXPECT_FALSE(systemPresetUnchanged());
            QTimer::singleShot(0, [&] { run.reset(); });
        }
    });
    run->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run; }, 120000));
    QThreadPool::globalInstance()->waitForDone();
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(mutedElements(), unmuted());
    EXPECT_TRUE(systemPresetUnchanged());
}

} // namespace
