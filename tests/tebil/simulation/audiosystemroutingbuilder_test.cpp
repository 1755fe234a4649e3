// Audio systems wired from the routing table of a working scenario: amplifiers
// of the device world, loudspeaker systems of the test's speaker library,
// automatic EQs as subsystems and the virtual matrix of the embedded description.

#include "tebil/simulation/audiosystemroutingbuilder.h"

#include "tebil/simulation/beamsystemchannels.h"
#include "tebil/simulation/speakermodel.h"


#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/signal/inputtype.h"

#include "logcapture.h"
#include "routingworld.h"
#include "speakersystemfixture.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <functional>

namespace AF = Tebik::AsyncFuture;
using Builder = Tebil::AudioSystemRoutingBuilder;
using Input = Tebik::AudioSystem::Input;
using Output = Tebik::AudioSystem::Output;

namespace {

// Fixture for tests that name their own wiring. A test adds EQs, amplifiers and systems, enters
// rows with route(), calls reload(), and then hands speaker and DSP tables to the builder. Systems
// or devices that have rows but no table entry can thus be left out of a build on purpose.
class RoutingBuilder : public RoutingWorld::World
{
protected:
    // The system starts without an automatic EQ, so its subsystem index is -1 until the test calls
    // setAutoEq().
    int line(const QString &name, int boxes)
    {
        QList<QPair<QString, double>> parts;
        for (int i = 0; i < boxes; ++i)
            parts << qMakePair(QStringLiteral("box"), 0.0);
        return addSystem(name, SpeakerSystemFixture::Library::identity("line", parts));
    }

    // outputInputRefs holds one input index per output, so its length sets the number of outputs
    // and may differ from that of inputTypes: {0, 0} with one input gives two outputs fed by the
    // same input.
    int amplifier(const QString &name, const QList<int> &inputTypes, const QList<int> &outputInputRefs)
    {
        const int id = addAmplifier2(name, inputTypes, outputInputRefs);
        device(id)->setValue(QStringLiteral("dsp.user_input"), 1);
        return id;
    }

    //! The amplifier's DSP: output k fed by the input its output k refers to.
    Tebil::AmpDsp amplifierEntry(int id, const std::vector<std::vector<std::size_t>> &routing, std::size_t inputs)
    {
        // The routing is passed separately from the references given to amplifier() and must
        // describe the same wiring, for instance {{0}, {1}} for {0, 1}. The preset is cloned so
        // that the entry owns its copy.
        return {plainDsp(inputs, routing), std::shared_ptr<Tebik::DPreset>(device(id)->dspPreset()->clone())};
    }

    Builder::ExtendedSystem finished(QFuture<Builder::ExtendedSystem> future)
    {
        // Waiting runs the event loop, which the build needs to make its connections.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 10000));
        EXPECT_TRUE(AF::hasResult(future));
        return AF::hasResult(future) ? future.result() : Builder::ExtendedSystem();
    }

    // Connections are keyed by the sink, so a sink has at most one source. The returned pointer
    // refers into the result and is valid only as long as that lives; null means that nothing
    // feeds the sink.
    static const Output *sourceOf(const Builder::ExtendedSystem &result, const Input &sink)
    {
        const auto it = result.system.connections.find(sink);
        return it == result.system.connections.end() ? nullptr : &it->second;
    }
};

TEST_F(RoutingBuilder, RoutingRowsFeedEachSinkOnceAndTheVirtualMatrixBySubsystem)
{
    const int eq0 = addAutoEq(QStringLiteral("Main"));
    const int eq1 = addAutoEq(QStringLiteral("Delay"));
    const int amp = amplifier(QStringLiteral("Amp"), {E::Analog1, E::Aes1}, {0, 1});
    const int s1 = line(QStringLiteral("S1"), 1);
    const int s2 = line(QStringLiteral("S2"), 1);
    const int s3 = line(QStringLiteral("S3"), 2);
    setAutoEq(s1, eq0);
    setAutoEq(s2, eq1);
    // Two rows compete for the single box of S1, and amp.0 is entered first. The losing row must
    // not count for the subsystem either: amp.1 then serves S2 alone, so its digital input belongs
    // to subsystem 1 without a conflict.
    route(amp, QStringLiteral("amp.0"), s1, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), s1, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), s2, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.0"), s3, QStringLiteral("component.0"));
    // S3 has no EQ, so its direct row from the matrix finds no output and its second box stays
    // unconnected.
    route(1, QStringLiteral("vm.direct"), s3, QStringLiteral("component.1"));
    // S2 has one box, so component.9 names no input and the row must be skipped without harm to
    // the others.
    route(amp, QStringLiteral("amp.0"), s2, QStringLiteral("component.9"));
    // The first two ports reach the analog and the digital input. The other three are rejected
    // with one message each: a number out of range, a part that is no number and a wrong prefix.
    for (const char *port : {"hwi.3", "hwi.7", "hwi.40", "hwi.x", "aes.3"})
        route(1, QStringLiteral("vm.direct"), amp, QString::fromLatin1(port));
    routing->reload();

    Builder::SpeakerTable speakers;
    speakers.insert(system(s1), pistonSpeaker(1));
    speakers.insert(system(s2), pistonSpeaker(1));
    speakers.insert(system(s3), pistonSpeaker(2));
    // With two subsystems the analog outputs are 0 and 1 and the digital ones follow at 2 and 3.
    Tebil::VirtualMatrixDsp vm = virtualMatrix(2);
    Tebil::AmpDspTable dsps;
    const Tebil::AmpDsp ampEntry = amplifierEntry(amp, {{0}, {1}}, 2);
    dsps.insert(device(amp), ampEntry);
    dsps.insert(device(1), {vm.dsp, {}});

    ZuvTest::LogCapture log;
    // No signal is passed, so the build stops at the connections and works out no headroom or
    // input levels.
    const Builder::ExtendedSystem result =
        finished(Builder::build(manager.get(), speakers, dsps, vm, nullptr, Builder::InputLevels()));
    // The tables hold copies of this DSP. Inputs and outputs of copies compare equal, which lets
    // the test look up connections through its own object.
    const Tebik::AudioSystem::DSP &a = ampEntry.dsp;
    // Checked with ASSERT because the pointer is dereferenced in the next line.
    ASSERT_TRUE(sourceOf(result, speakers[system(s1)].input(0)));
    EXPECT_EQ(*sourceOf(result, speakers[system(s1)].input(0)), a.output(0)) << "the first row into a sink wins";
    EXPECT_EQ(*sourceOf(result, speakers[system(s2)].input(0)), a.output(1));
    EXPECT_EQ(*sourceOf(result, speakers[system(s3)].input(0)), a.output(0));
    EXPECT_FALSE(sourceOf(result, speakers[system(s3)].input(1))) << "the matrix has no output for subsystem -1";
    ASSERT_TRUE(sourceOf(result, a.input(0)));
    EXPECT_EQ(*sourceOf(result, a.input(0)), vm.dsp.output(0)) << "analog input of subsystem 0: output 0";
    ASSERT_TRUE(sourceOf(result, a.input(1)));
    EXPECT_EQ(*sourceOf(result, a.input(1)), vm.dsp.output(3)) << "digital input of subsystem 1: output n + 1";
    // Three boxes and two amplifier inputs have a source. The rows that lost, matched no input or
    // had an unsupported port add nothing.
    EXPECT_EQ(result.system.connections.size(), 5u);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Unsupported port id:")), 3) << log.lines().join('\n').toStdString();

    EXPECT_TRUE(result.headroom.isEmpty()) << "no input signal: no headroom";
    EXPECT_TRUE(result.analogInputLevels.empty());
    EXPECT_TRUE(result.conflictingSpeakers.isEmpty());
    EXPECT_EQ(result.system.speakers.size(), 3u);
    EXPECT_EQ(result.system.dsps.size(), 2u);
}

TEST_F(RoutingBuilder, TheConnectionsWaitForATurnOfTheEventLoopAndACancelStopsThem)
{
    const int amp = amplifier(QStringLiteral("Amp"), {E::Analog1, E::Aes1}, {0, 1});
    const int s1 = line(QStringLiteral("S1"), 1);
    const int s2 = line(QStringLiteral("S2"), 1);
    route(amp, QStringLiteral("amp.0"), s1, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), s2, QStringLiteral("component.0"));
    routing->reload();
    Builder::SpeakerTable speakers;
    speakers.insert(system(s1), pistonSpeaker(1));
    speakers.insert(system(s2), pistonSpeaker(1));
    Tebil::AmpDspTable dsps;
    dsps.insert(device(amp), amplifierEntry(amp, {{0}, {1}}, 2));

    // The same routing in one go, as a reference.
    Builder direct(manager.get(), speakers, dsps, virtualMatrix(1));
    // Calling route() on a builder object connects everything before it returns, with no event
    // loop involved. The deferred build must arrive at the same map.
    direct.route(nullptr);
    ASSERT_EQ(direct.result().system.connections.size(), 2u);

    const struct
    {
        const char *what;
        // Runs between the start of the build and the first turn of the event loop, the moment at
        // which a cancel must still prevent the connections.
        std::function<void(QFuture<Builder::ExtendedSystem> &)> meanwhile;
        std::size_t connections;
        bool canceled;
    } cases[] = {
        {"nothing", [](QFuture<Builder::ExtendedSystem> &) {}, 2u, false},
        {"cancelled", [](QFuture<Builder::ExtendedSystem> &future) { future.cancel(); }, 0u, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFuture<Builder::ExtendedSystem> future =
            Builder::build(manager.get(), speakers, dsps, virtualMatrix(1), nullptr, Builder::InputLevels());
        // If the build did all its work at once, the future would be finished here and the cancel
        // below would come too late to test anything.
        ASSERT_FALSE(future.isFinished());
        c.meanwhile(future);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 10000));
        EXPECT_EQ(future.isCanceled(), c.canceled);
        // A cancelled build has no result to compare, so the case ends with the check of its
        // state.
        if (c.canceled)
            continue;
        ASSERT_TRUE(AF::hasResult(future));
        const Builder::ExtendedSystem result = future.result();
        EXPECT_EQ(result.system.connections.size(), c.connections);
        EXPECT_EQ(result.system.connections, direct.result().system.connections);
    }
}

TEST_F(RoutingBuilder, SystemsOfAnotherSubsystemOnOneAmplifierChannelRefuseTheBuild)
{
    const int eq0 = addAutoEq(QStringLiteral("Main"));
    const int eq1 = addAutoEq(QStringLiteral("Delay"));
    // Both outputs refer to the single analog input, so whatever hangs on either output shares one
    // feed from the matrix, and that feed can belong to one subsystem only.
    const int amp = amplifier(QStringLiteral("Amp"), {E::Analog1}, {0, 0});
    const int s1 = line(QStringLiteral("S1"), 1);
    const int s2 = line(QStringLiteral("S2"), 1);
    const int partly = line(QStringLiteral("Partly"), 2);
    // S1 is in subsystem 1, S2 and Partly in subsystem 0. S1's row is entered first, so the
    // expected conflict shows that the subsystem index decides which system is listed and not the
    // order of the rows.
    setAutoEq(s1, eq1);
    setAutoEq(s2, eq0);
    setAutoEq(partly, eq0);
    route(amp, QStringLiteral("amp.0"), s1, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), s2, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), partly, QStringLiteral("component.0"));
    // The second box of Partly bypasses the amplifier, so just one of its boxes is on the
    // contested input. It is not listed, as it belongs to the lower subsystem.
    route(1, QStringLiteral("vm.direct"), partly, QStringLiteral("component.1"));
    routing->reload();

    Builder::SpeakerTable speakers;
    speakers.insert(system(s1), pistonSpeaker(1));
    speakers.insert(system(s2), pistonSpeaker(1));
    speakers.insert(system(partly), pistonSpeaker(2));
    Tebil::AmpDspTable dsps;
    dsps.insert(device(amp), amplifierEntry(amp, {{0}, {0}}, 1));
    ZuvTest::LogCapture log;
    const Builder::ExtendedSystem result = finished(Builder::build(
        manager.get(), speakers, dsps, virtualMatrix(2), std::make_shared<const Tebik::ExcitationSpectrum>(
                                                              std::vector<std::complex<float>>(8193, {1.0f, 0.0f}),
                                                              Tebik::standardGrid()),
        Builder::InputLevels()));
    // A refusal is an ordinary result, not a cancelled future: the list of conflicting systems is
    // filled while speakers, DSPs and connections are left empty.
    ASSERT_EQ(result.conflictingSpeakers.size(), 1);
    EXPECT_EQ(result.conflictingSpeakers.first(), system(s1)) << "the higher subsystem index is listed";
    EXPECT_TRUE(result.system.speakers.empty());
    EXPECT_TRUE(result.system.dsps.empty());
    EXPECT_TRUE(result.system.connections.empty());
    EXPECT_TRUE(result.speakers.isEmpty());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Refusing to build AudioSystem due to conflicting speakers")));
}

// The same 16 channels are checked along two paths, singleSystemAudioSystem() and the routing
// builder, because both must apply the same channel order.
TEST_F(RoutingBuilder, OwnDspSystemsCountTheirOutputsFromTheTopOrTheBottom)
{
    const int eq0 = addAutoEq(QStringLiteral("Main"));
    for (const char *id : {"toprouted", "bottomrouted"}) {
        // QLatin1String compares the text; comparing the char pointers would compare addresses.
        const bool fromBottom = QLatin1String(id) == QLatin1String("bottomrouted");
        const int s = addSystem(QString::fromLatin1(id),
                                SpeakerSystemFixture::Library::identity(
                                    QString::fromLatin1(id), {{"fly", 0.0}, {"octo", 0.0}, {"octo", 2.0}}),
                                {{"device_type_id", 257}, {"vendor_id", 4}});
        setAutoEq(s, eq0);
        // A single row to the port named system feeds the system's own DSP. Rows of the first pass
        // are still in the routing during the second, but that system is missing from the second
        // pass's tables and so adds no connection.
        route(1, QStringLiteral("vm.direct"), s, QStringLiteral("system"));
        routing->reload();
        // The model is loaded asynchronously, so it is awaited before the radiators are counted.
        QFuture<Tebik::AudioSystem::Speaker> model = Tebil::Dad::speakerModel(system(s));
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return model.isFinished(); }, 5000));
        ASSERT_TRUE(AF::hasResult(model));
        const Tebik::AudioSystem::Speaker speaker = model.result();
        ASSERT_EQ(speaker.radiators.size(), 16u);
        EXPECT_EQ(Tebil::isRoutedFromBottom(system(s)), fromBottom);
        // All 16 outputs take input 0, so one matrix output is enough to drive the system.
        std::vector<std::vector<std::size_t>> outputs(16, std::vector<std::size_t>{0});
        const Tebik::AudioSystem::DSP dsp = plainDsp(1, outputs);

        const Tebik::AudioSystem single =
            Tebil::singleSystemAudioSystem(system(s), speaker, dsp, 25.0, 40.0, true);
        // No matrix is involved here, so the count is that of the boxes' inputs alone and the DSP
        // input has no source.
        EXPECT_EQ(single.connections.size(), 16u);
        // Channels run from element 7 up; the bottom component comes first when routed from the bottom.
        EXPECT_EQ(single.connections.at(speaker.input(fromBottom ? 15 : 7)), dsp.output(0)) << id;
        EXPECT_EQ(single.connections.at(speaker.input(fromBottom ? 7 : 15)), dsp.output(8)) << id;
        EXPECT_EQ(single.connections.at(speaker.input(fromBottom ? 8 : 0)), dsp.output(7)) << id;
        EXPECT_TRUE(single.environment->airAbsorption);

        Builder::SpeakerTable speakers;
        speakers.insert(system(s), speaker);
        Tebil::VirtualMatrixDsp vm = virtualMatrix(1);
        Tebil::AmpDspTable dsps;
        // A system with its own DSP is its own device, so the table is keyed by the system and not
        // by an amplifier.
        dsps.insert(device(s), {dsp, {}});
        dsps.insert(device(1), {vm.dsp, {}});
        const Builder::ExtendedSystem result =
            finished(Builder::build(manager.get(), speakers, dsps, vm, nullptr, Builder::InputLevels()));
        EXPECT_EQ(result.system.connections.at(speaker.input(fromBottom ? 15 : 7)), dsp.output(0)) << id;
        EXPECT_EQ(result.system.connections.at(dsp.input(0)), vm.dsp.output(0)) << id;
        // The 16 speaker inputs plus the DSP input fed by the matrix.
        EXPECT_EQ(result.system.connections.size(), 17u);
    }
}

TEST_F(RoutingBuilder, HardwareInputPortIds)
{
    // Two analog inputs with a digital one between them show that channels are collected by type
    // and need not be adjacent.
    const int amp = amplifier(QStringLiteral("Amp"), {E::Analog1, E::Aes1, E::Analog1}, {0});
    auto *amplifier = qobject_cast<Tebil::AmplifierGenericObject *>(device(amp));
    struct Case
    {
        const char *id;
        QList<int> channels;
        int inputClass;
        bool unsupported;
    };
    // Class 0 goes with the analog inputs, 2 with the digital one and 3 with ports that match no
    // channel. hwi.16 and hwi.39 are accepted yet have no channels, so an empty list alone does
    // not mean an unsupported port; hwi.40 is the first number past the end. A trailing part, as
    // in hwi.3.0, or a negative number is rejected too.
    const Case cases[] = {
        {"hwi.3", {0, 2}, 0, false}, {"hwi.7", {1}, 2, false}, {"hwi.16", {}, 3, false},
        {"hwi.39", {}, 3, false},    {"hwi.40", {}, 3, true},  {"hwi.x", {}, 3, true},
        {"aes.3", {}, 3, true},      {"hwi.3.0", {}, 3, true}, {"hwi.-1", {}, 3, true},
    };
    for (const Case &c : cases) {
        // A new capture per case keeps the message of one port from counting for the next.
        ZuvTest::LogCapture log;
        const Tebil::HardwareInputPort port =
            Tebil::parseHardwareInputPort(QString::fromLatin1(c.id), amplifier, amplifier->dspPreset());
        EXPECT_EQ(port.channels, c.channels) << c.id;
        EXPECT_EQ(port.inputClass, c.inputClass) << c.id;
        EXPECT_EQ(log.contains(QtDebugMsg, QStringLiteral("Unsupported port id:")), c.unsupported) << c.id;
    }
    // Without a preset there are no input types to match, so the list is empty even for a type the
    // amplifier has.
    EXPECT_TRUE(Tebil::dspChannelsOfInputType(E::Analog1, amplifier, nullptr).isEmpty());
}

} // namespace
