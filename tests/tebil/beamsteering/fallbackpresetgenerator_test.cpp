// The fallback preset generator on a scenario with a beam system on real
// presets, real audience areas, the manager's simulation and the real
// optimiser with tiny settings.

#include "beamsystemworld.h"

#include "tebil/beamsteering/fallbackpresetgenerator.h"
#include "tebil/scenario/autoeqsmodel.h"
#include "tebil/scenario/beamloudspeakersystemobject.h"
#include "tebil/scenario/listenerareaobject.h"
#include "tebil/scenario/listenerobject.h"
#include "tebil/scenario/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakercomponentobject.h"

#include "tebik/preset/dpreset.h"
#include "tebik/preset/tiaddr.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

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
    void placeSystem(int boxes = 3, int deviceType = 273, const QString &systemId = QStringLiteral("sd.dspline"),
                     const QString &setupId = QString())
    {
        system = addBeamSystem(boxes, deviceType, systemId, setupId);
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
        // Whatever is still under way may not report again.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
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
        for (int i = 0; i < system->componentCount(); ++i) {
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
    placeSystem();
    auto run = generator();
    Trace trace(*run);
    EXPECT_DOUBLE_EQ(run->progress(), 0.05);
    run->start();
    // The array is built with the failure mode's elements muted.
    EXPECT_EQ(mutedElements(), (QList<QSet<int>>{{}, {0}, {}}));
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
    for (int i = 0; i < 3; ++i) {
        const QList<float> taps = result->value(outputFir(i)).value<QList<float>>();
        EXPECT_FALSE(taps.isEmpty()) << i;
    }
    EXPECT_NE(result->value(outputFir(0)), templatePreset->value(outputFir(0)));
    EXPECT_EQ(result->value(kInputFir), templatePreset->value(kInputFir));
    EXPECT_EQ(mutedElements(), unmuted());
    EXPECT_TRUE(systemPresetUnchanged());
    EXPECT_EQ(run->failureMode().id, QStringLiteral("m1"));
}

} // namespace
