// Headroom and input levels of scenarios of the device world driven by a flat
// input signal. Every headroom here is set by a DSP input's clip level; the
// power the flat signal brings to an input is measured once with clip level 0,
// so the expected values follow from the clip levels by hand.

#include "tebil/simulation/audiosystemroutingbuilder.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"

#include "logcapture.h"
#include "routingworld.h"
#include "speakersystemfixture.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace AF = Tebik::AsyncFuture;
using Builder = Tebil::AudioSystemRoutingBuilder;

namespace {

// Every coefficient is 1 + 0i, so magnitude and phase are the same throughout. The offset from
// measuredOffset() holds for this signal alone, so the measuring run and the runs that use the
// offset must share it.
std::shared_ptr<const Tebik::ExcitationSpectrum> flatSignal()
{
    return std::make_shared<const Tebik::ExcitationSpectrum>(std::vector<std::complex<float>>(8193, {1.0f, 0.0f}),
                                                             Tebik::standardGrid());
}

/*!
 * Subsystem 0: an analog system A. Subsystem 1: a digital system D and a
 * mixed system M (one box from an analog, one from a digital input).
 * Subsystem 2: a digital system D2. Each amplifier input has its own clip level.
 */
class Normalization : public RoutingWorld::World
{
protected:
    // The order of the addAutoEq() calls fixes the subsystem indices: Main is 0, Delay 1 and Fill
    // 2. The input level vectors of a result and the gains of the virtual matrix are indexed the
    // same way, so reordering these calls changes the expectations of the tests.
    Normalization()
    {
        eq0 = addAutoEq(QStringLiteral("Main"));
        eq1 = addAutoEq(QStringLiteral("Delay"));
        eq2 = addAutoEq(QStringLiteral("Fill"));
        amp1 = amplifier(QStringLiteral("A1"), {E::Analog1, E::Aes1});
        amp2 = amplifier(QStringLiteral("A2"), {E::Analog1, E::Aes1});
        amp3 = amplifier(QStringLiteral("A3"), {E::Aes1});
        a = line(QStringLiteral("A"), 1, eq0);
        d = line(QStringLiteral("D"), 1, eq1);
        m = line(QStringLiteral("M"), 2, eq1);
        d2 = line(QStringLiteral("D2"), 1, eq2);
        // A hangs on the analog input of amp1 and D on its digital one, the two boxes of M on the
        // analog and the digital input of amp2, and D2 on the single input of amp3. The five clip
        // levels given to start() therefore belong, in order, to A, D, M's first box, M's second
        // box and D2.
        route(amp1, QStringLiteral("amp.0"), a, QStringLiteral("component.0"));
        route(amp1, QStringLiteral("amp.1"), d, QStringLiteral("component.0"));
        route(amp2, QStringLiteral("amp.0"), m, QStringLiteral("component.0"));
        route(amp2, QStringLiteral("amp.1"), m, QStringLiteral("component.1"));
        route(amp3, QStringLiteral("amp.0"), d2, QStringLiteral("component.0"));
        // hwi.3 addresses analog inputs, so amp3, which has none, is left out here. hwi.7
        // addresses digital inputs and goes to all three amplifiers.
        for (int amp : {amp1, amp2})
            route(1, QStringLiteral("vm.direct"), amp, QStringLiteral("hwi.3"));
        for (int amp : {amp1, amp2, amp3})
            route(1, QStringLiteral("vm.direct"), amp, QStringLiteral("hwi.7"));
        // The reload follows the last row, so the routing is complete before a test starts a
        // build.
        routing->reload();
    }

    int amplifier(const QString &name, const QList<int> &inputTypes)
    {
        QList<int> refs;
        // Output i refers to input i, which is the same one-to-one wiring that entry() gives the
        // DSP. The two have to agree.
        for (int i = 0; i < inputTypes.size(); ++i)
            refs << i;
        const int id = addAmplifier2(name, inputTypes, refs);
        device(id)->setValue(QStringLiteral("dsp.user_input"), 1);
        return id;
    }

    int line(const QString &name, int boxes, int autoEq)
    {
        QList<QPair<QString, double>> parts;
        for (int i = 0; i < boxes; ++i)
            parts << qMakePair(QStringLiteral("box"), 0.0);
        const int id = addSystem(name, SpeakerSystemFixture::Library::identity("line", parts));
        // A negative autoEq leaves the system without an automatic EQ and so outside every
        // subsystem.
        if (autoEq >= 0)
            setAutoEq(id, autoEq);
        return id;
    }

    //! An amplifier's DSP whose inputs clip at the levels (dBV), output k fed by input k.
    Tebil::AmpDsp entry(int amp, const std::vector<double> &clips)
    {
        std::vector<std::vector<std::size_t>> routing;
        for (std::size_t k = 0; k < clips.size(); ++k)
            routing.push_back({k});
        // The preset is a clone owned by the entry, so the entry does not depend on the lifetime
        // of the device's own preset.
        Tebil::AmpDsp result{plainDsp(clips.size(), routing),
                             std::shared_ptr<Tebik::DPreset>(device(amp)->dspPreset()->clone())};
        // One limit per DSP input: the DSP was made with clips.size() inputs, so the indices
        // match.
        result.dsp.internal->inputLimits = clips;
        return result;
    }

    //! Clip levels: amp1 (analog, digital), amp2 (analog, digital), amp3 (digital).
    QFuture<Builder::ExtendedSystem> start(const std::vector<double> &clips, const Builder::InputLevels &levels)
    {
        // The rating is set so high that the speakers never become the limit. With a low one the
        // headroom would stop following the clip levels and the hand-made expectations would fail.
        const double speakerRating = 1e12;
        // Some tests start two builds, first to measure and then to check, so the table is filled
        // afresh each time.
        speakers = {};
        speakers.insert(system(a), pistonSpeaker(1, speakerRating));
        speakers.insert(system(d), pistonSpeaker(1, speakerRating));
        speakers.insert(system(m), pistonSpeaker(2, speakerRating));
        speakers.insert(system(d2), pistonSpeaker(1, speakerRating));
        // The matrix is kept in a member because the tests read the gains from it after the build.
        // A new one per start keeps gains of the measuring run out of the next run.
        vm = virtualMatrix(3);
        Tebil::AmpDspTable dsps;
        dsps.insert(device(amp1), entry(amp1, {clips[0], clips[1]}));
        dsps.insert(device(amp2), entry(amp2, {clips[2], clips[3]}));
        dsps.insert(device(amp3), entry(amp3, {clips[4]}));
        dsps.insert(device(1), {vm.dsp, {}});
        // Extra objects join the table with a DSP that has no inputs or outputs. They add nothing
        // to the signal path, but the build has to notice when one of them is deleted.
        for (const QObject *extra : qAsConst(extraGuards))
            dsps.insert(extra, {plainDsp(0, {}), {}});
        return Builder::build(manager.get(), speakers, dsps, vm, flatSignal(), levels);
    }

    Builder::ExtendedSystem run(const std::vector<double> &clips, const Builder::InputLevels &levels)
    {
        QFuture<Builder::ExtendedSystem> future = start(clips, levels);
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 10000));
        EXPECT_TRUE(AF::hasResult(future));
        // EXPECT_TRUE records a failure and carries on, so the result is tested again before it is
        // taken. Without one the caller gets a default system with empty tables.
        return AF::hasResult(future) ? future.result() : Builder::ExtendedSystem();
    }

    //! The headroom every system has with clip level 0 at 0 dB input level.
    double measuredOffset()
    {
        // Both levels are requested as 0 dB, so no level is derived and the headroom is the bare
        // distance h0 to a clip level of 0. Raising the clip level by c raises the headroom by c,
        // hence a wanted headroom w needs the clip level w - h0.
        const Builder::ExtendedSystem result = run({0, 0, 0, 0, 0}, Builder::InputLevels{0.0, 0.0});
        const Builder::HeadroomInfo info = result.headroom.value(system(a));
        EXPECT_EQ(info.limitedBy, Builder::HeadroomInfo::DspInput);
        // A is fed by an analog input and D2 by a digital one. Equal values allow one offset to
        // serve both kinds.
        EXPECT_NEAR(result.headroom.value(system(d2)).headroom, info.headroom, 1e-9);
        return info.headroom;
    }

    const Tebil::LoudspeakerSystemObject *sys(int id) const { return system(id); }

    int eq0 = 0, eq1 = 0, eq2 = 0;
    int amp1 = 0, amp2 = 0, amp3 = 0;
    int a = 0, d = 0, m = 0, d2 = 0;
    Builder::SpeakerTable speakers;
    Tebil::VirtualMatrixDsp vm;
    // Not owned. A test that deletes one of these must not call start() again, since start() uses
    // the pointers as keys.
    QList<const QObject *> extraGuards;
};

TEST_F(Normalization, DerivedLevelsBringTheMostConstrainedSystemOfEachSubsystemToItsLimit)
{
    // Measured before the log is captured, because this run replaces the speakers and the matrix
    // and its messages are of no interest here.
    const double h0 = measuredOffset();
    // Wanted headrooms at 0 dB: A 6.5, D 3, M min(8, 4) = 4, D2 2.
    ZuvTest::LogCapture log;
    // Empty InputLevels ask the builder to derive both levels. In subsystem 1 the digital level is
    // the smaller of D's 3 and M's 4, so 3; the analog level comes from M alone, so 4.
    const Builder::ExtendedSystem result = run({6.5 - h0, 3 - h0, 8 - h0, 4 - h0, 2 - h0}, Builder::InputLevels());
    ASSERT_EQ(result.analogInputLevels.size(), 3u);
    ASSERT_EQ(result.digitalInputLevels.size(), 3u);
    // The fallback of -99 makes a missing level fail the comparison, where dereferencing an empty
    // optional would be undefined.
    EXPECT_NEAR(result.analogInputLevels[0].value_or(-99), 6.5, 1e-9);
    EXPECT_FALSE(result.digitalInputLevels[0]);
    EXPECT_NEAR(result.analogInputLevels[1].value_or(-99), 4.0, 1e-9) << "the mixed system counts for both";
    EXPECT_NEAR(result.digitalInputLevels[1].value_or(-99), 3.0, 1e-9);
    EXPECT_FALSE(result.analogInputLevels[2]) << "an all-digital subsystem";
    EXPECT_NEAR(result.digitalInputLevels[2].value_or(-99), 2.0, 1e-9);

    EXPECT_NEAR(vm.analogGain[0].gain(), std::pow(10.0, 6.5 / 20.0), 1e-12);
    // The literal pins the value independently of the formula in the line before.
    EXPECT_NEAR(vm.analogGain[0].gain(), 2.1134890398366, 1e-12);
    // Subsystem 0 has no digital system, so no level is derived and the gain stays at unity.
    EXPECT_EQ(vm.digitalGain[0].gain(), 1.0);
    EXPECT_NEAR(vm.digitalGain[1].gain(), std::pow(10.0, 3.0 / 20.0), 1e-12);
    EXPECT_EQ(vm.analogGain[2].gain(), 1.0);

    EXPECT_NEAR(result.headroom.value(sys(a)).headroom, 0.0, 1e-9);
    EXPECT_NEAR(result.headroom.value(sys(d)).headroom, 0.0, 1e-9);
    // M reaches 4 dB at its digital input, and the digital level of its subsystem is 3, which
    // leaves 1 dB.
    EXPECT_NEAR(result.headroom.value(sys(m)).headroom, 1.0, 1e-9) << "normalised against the digital level";
    EXPECT_NEAR(result.headroom.value(sys(d2)).headroom, 0.0, 1e-9);
    EXPECT_EQ(result.headroom.value(sys(m)).limitedBy, Builder::HeadroomInfo::DspInput);
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("couldn't be determined")));
}

TEST_F(Normalization, ARequestedAnalogLevelLeavesDigitalSystemsUnadjusted)
{
    const double h0 = measuredOffset();
    ZuvTest::LogCapture log;
    Builder::InputLevels levels;
    // The digital level stays unset. One requested level is enough to switch off the derivation of
    // the other.
    levels.analog = 2.0;
    const Builder::ExtendedSystem result = run({6.5 - h0, 3 - h0, 8 - h0, 4 - h0, 2 - h0}, levels);
    for (std::size_t s = 0; s < 3; ++s) {
        // The requested level is reported for all three subsystems, even for the third, which has
        // no analog system.
        EXPECT_EQ(result.analogInputLevels[s], std::optional<double>(2.0)) << s;
        EXPECT_FALSE(result.digitalInputLevels[s]) << s;
    }
    // A has 6.5 - 2 = 4.5 dB left. D and D2 keep their full 3 and 2 dB, as no digital level is
    // subtracted. M keeps 4, set by its digital input; its analog side would allow 8 - 2 = 6.
    EXPECT_NEAR(result.headroom.value(sys(a)).headroom, 4.5, 1e-9);
    EXPECT_NEAR(result.headroom.value(sys(d)).headroom, 3.0, 1e-9);
    EXPECT_NEAR(result.headroom.value(sys(m)).headroom, 4.0, 1e-9);
    EXPECT_NEAR(result.headroom.value(sys(d2)).headroom, 2.0, 1e-9);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("digital input level couldn't be determined")), 3);
    EXPECT_EQ(vm.digitalGain[1].gain(), 1.0);
}

TEST_F(Normalization, ASystemOutsideEverySubsystemGetsNoHeadroom)
{
    // A null EQ id takes D2 out of subsystem 2, which then has the index -1. The routing rows stay
    // as they are.
    system(d2)->setValue(QStringLiteral("ls.auto_eq_id"), QVariant());
    ZuvTest::LogCapture log;
    const Builder::ExtendedSystem result = run({0, 0, 0, 0, 0}, Builder::InputLevels());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unexpected subsystem id -1")))
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(result.headroom.contains(sys(d2)));
    EXPECT_EQ(result.headroom.size(), 3);
    EXPECT_FALSE(result.digitalInputLevels[2]) << "subsystem 2 has no system left";
}

TEST_F(Normalization, AnUndefinedSpeakerPowerFailsTheBuildWithItsReason)
{
    // The tables are built here since start() always rates its speakers. They hold just A and the
    // amplifier that feeds it.
    Tebil::AmpDspTable dsps;
    Builder::SpeakerTable unrated;
    Tebik::AudioSystem::Speaker speaker = pistonSpeaker(1);
    speaker.radiators.front()->setMaxSquaredVoltage(std::nullopt);
    unrated.insert(system(a), speaker);
    dsps.insert(device(amp1), entry(amp1, {0, 0}));
    QFuture<Builder::ExtendedSystem> future = Builder::build(manager.get(), unrated, dsps, virtualMatrix(3), flatSignal(), Builder::InputLevels());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 10000));
    // A future that ends with an exception also counts as cancelled, so the reason has to be
    // fetched separately.
    EXPECT_TRUE(future.isCanceled());
    try {
        // waitForFinished() rethrows the stored exception; reaching the next line means there was
        // none.
        future.waitForFinished();
        ADD_FAILURE() << "no exception";
    } catch (const Tebik::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Speaker power undefined"))) << e.message().toStdString();
    }
}

TEST_F(Normalization, AGuardedObjectDeletedWhileTheHeadroomRunsGivesAnEmptySystem)
{
    auto *gone = new QObject();
    extraGuards << gone;
    QFuture<Builder::ExtendedSystem> future = start({0, 0, 0, 0, 0}, Builder::InputLevels());
    // The delete comes before the test turns the event loop again. The future must still finish
    // with a result, an empty one, and not with a cancellation.
    delete gone;
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 10000));
    ASSERT_TRUE(AF::hasResult(future));
    const Builder::ExtendedSystem result = future.result();
    EXPECT_TRUE(result.system.speakers.empty());
    EXPECT_TRUE(result.system.dsps.empty());
    EXPECT_TRUE(result.headroom.isEmpty());
    EXPECT_TRUE(result.speakers.isEmpty());
    EXPECT_TRUE(result.analogInputLevels.empty());
}

TEST(NormalizationHeadroom, ASpeakerWithoutRadiatorsIsUnlimited)
{
    Tebik::AudioSystemExcited system;
    // The record's null system pointer becomes the key in the headroom table, which is why the
    // values are looked up with nullptr.
    const Builder::SpeakerRecord record{Tebik::AudioSystem::Speaker(), 0, nullptr};
    const std::vector<Builder::HeadroomTable> tables = Builder::computeHeadroom(system, {record}, 1);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].size(), 1);
    // With no radiator there is nothing to take a minimum over, so the headroom stays at the
    // largest double and no limiting cause is set.
    EXPECT_EQ(tables[0].value(nullptr).headroom, std::numeric_limits<double>::max());
    EXPECT_EQ(tables[0].value(nullptr).limitedBy, 0);
}

} // namespace
