/*
 * Pins the text ids that name device ports and what is derived from them: input class, output
 * kind, compatibility, labels, and the way from a loudspeaker system back to the amplifier inputs
 * that feed it. The PortIds tests call free functions, mostly with plain ids. The PortWorld tests
 * build amplifiers and systems through the World fixture and ask the resulting device objects. A
 * test that edits routes reloads the routing model before it asks again.
 */
#include "deviceworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/devices/deviceports.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"

#include <gtest/gtest.h>

using namespace Tebil;
using DeviceWorld::World;
using SpeakerSystemFixture::Library;

namespace {

TEST(PortIds, BuildersClassificationAndCompatibility)
{
    // A count of 0 gives a single id without a second number. A count of 3 gives three ids,
    // numbered from 0 to 2.
    EXPECT_EQ(componentPortIds(2, 0), QStringList{"component.2"});
    EXPECT_EQ(componentPortIds(2, 3), (QStringList{"component.2.0", "component.2.1", "component.2.2"}));
    EXPECT_EQ(hwInputPortId(3), QStringLiteral("hwi.3"));
    EXPECT_EQ(hwOutputPortId(1), QStringLiteral("hwo.1"));
    EXPECT_EQ(ampOutputPortId(0), QStringLiteral("amp.0"));
    EXPECT_EQ(systemPortId(), QStringLiteral("system"));
    EXPECT_EQ(vmDirectPortId(), QStringLiteral("vm.direct"));

    // The class follows from the number after "hwi.", so 3 and 22 are analog while 7 and 25 are
    // digital. Text, nothing, a negative number or a prefix in capitals gives Undetermined instead
    // of an error. Component ids match with or without the second number.
    const struct {
        const char *id;
        InputClass expected;
    } inPorts[] = {{"hwi.3", InputClass::Analog},        {"hwi.22", InputClass::Analog},
                   {"hwi.7", InputClass::Digital},       {"hwi.25", InputClass::Digital},
                   {"hwi.16", InputClass::Undetermined}, {"hwi.32", InputClass::Undetermined},
                   {"hwi.x", InputClass::Undetermined},  {"hwi.", InputClass::Undetermined},
                   {"hwi.-3", InputClass::Undetermined}, {"component.1", InputClass::Component},
                   {"component.1.2", InputClass::Component}, {"system", InputClass::Undetermined},
                   {"HWI.3", InputClass::Undetermined}};
    for (const auto &c : inPorts)
        EXPECT_EQ(inputClassOfPort(QString::fromLatin1(c.id)), c.expected) << c.id;

    // Only the exact id "vm.direct" is Direct; another name after "vm." or a capital V ends as
    // Other. Both "amp." and "hwo." name amplifier outputs.
    const struct {
        const char *id;
        OutPortKind kind;
    } outPorts[] = {{"vm.direct", OutPortKind::Direct}, {"amp.0", OutPortKind::AmplifierOut},
                    {"hwo.3", OutPortKind::AmplifierOut}, {"vm.other", OutPortKind::Other},
                    {"system", OutPortKind::Other}, {"Vm.direct", OutPortKind::Other}};
    for (const auto &c : outPorts)
        EXPECT_EQ(outPortKind(QString::fromLatin1(c.id)), c.kind) << c.id;

    for (InputClass in : {InputClass::Analog, InputClass::Component, InputClass::Digital, InputClass::Undetermined}) {
        EXPECT_TRUE(portsCompatible(in, OutPortKind::Direct));
        // The expected value is itself a comparison: true for Component, false for the other three
        // classes.
        EXPECT_EQ(portsCompatible(in, OutPortKind::AmplifierOut), in == InputClass::Component);
        EXPECT_FALSE(portsCompatible(in, OutPortKind::Other));
    }
}

TEST(PortIds, CombinedInputClasses)
{
    using C = InputClass;
    // Equal classes stay as they are, Component gives way to Analog, and Analog with Digital
    // becomes Undetermined. An empty list counts as Analog, in line with the unfed system in the
    // last test.
    const struct {
        QList<C> classes;
        C expected;
    } cases[] = {{{C::Digital, C::Digital}, C::Digital},
                 {{C::Analog, C::Digital}, C::Undetermined},
                 {{C::Component, C::Analog}, C::Analog},
                 {{}, C::Analog},
                 {{C::Undetermined}, C::Undetermined}};
    for (const auto &c : cases)
        EXPECT_EQ(combinedInputClass(c.classes), c.expected);
}

TEST(PortIds, LabelsFallBackToTheId)
{
    // Ports count from 0 but labels from 1, so "hwo.3" reads "Out 4". Without a device there is no
    // component name to look up, and the id itself comes back.
    const struct {
        const char *id;
        const char *label;
    } cases[] = {{"hwi.3", "Analog 1"},  {"hwi.9", "AES 1+2"},  {"hwi.32", "Dante 5"}, {"hwi.99", "hwi.99"},
                 {"vm.direct", "Direct Out"}, {"vm.other", "vm.other"}, {"amp.0", "Amp Out 1"},
                 {"hwo.3", "Out 4"},     {"amp.x", "amp.x"},      {"system", "system"},
                 {"component.0", "component.0"}};
    for (const auto &c : cases)
        EXPECT_EQ(portLabel(QString::fromLatin1(c.id), nullptr), QString::fromUtf8(c.label)) << c.id;
}

TEST(PortIds, AmplifierPortLists)
{
    // Only physical inputs become ports, in the model's order.
    const QStringList in = amplifierInPortIds(Tebik::AmplifierCharacteristic(154, Tebik::AmplifierRouting()));
    // The comparison includes the order. The list is not sorted by number: "hwi.20" stands before
    // "hwi.7".
    EXPECT_EQ(in, (QStringList{"hwi.3", "hwi.4", "hwi.20", "hwi.21", "hwi.7", "hwi.8", "hwi.23", "hwi.24", "hwi.10",
                               "hwi.11", "hwi.12", "hwi.13"}));
    EXPECT_TRUE(amplifier2OutPortIds(nullptr).isEmpty());
    ZuvTest::LogCapture log;
    EXPECT_TRUE(amplifierOutPortIds(nullptr, QStringLiteral("Lonely")).isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("\"Lonely\" has no definition")));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the fixture get a
// suite name of their own.
class PortWorld : public World
{
};

TEST_F(PortWorld, AmplifierOutputsResolveToTheChannelsOfTheirInputs)
{
    // Output 0 takes input 1 (Analog 1+2), output 1 input 0 (Off), output 2 no input.
    const int amp = addAmplifier2(QStringLiteral("Amp"), {16, 5}, {1, 0, -1});
    Tebik::DPreset *preset = device(amp)->dspPreset();
    EXPECT_EQ(device(amp)->outPortIds(), (QStringList{"amp.0", "amp.1", "amp.2"}));
    const Tebik::TIAddr input1{QStringLiteral("device"), QStringLiteral("input"), 1};
    // One input can yield two references: output 0 takes input 1, whose type 5 resolves to the
    // channels 3 and 4 at the same tree address.
    EXPECT_EQ(amplifier2InputChannelsOfPort(preset, "Amp", "amp.0"),
              (QList<InputChannelRef>{{input1, 3}, {input1, 4}}));
    // Four ways to have no channels: input 0 is off, output 2 refers to -1, output 7 does not
    // exist, and there is no preset.
    EXPECT_TRUE(amplifier2InputChannelsOfPort(preset, "Amp", "amp.1").isEmpty());
    EXPECT_TRUE(amplifier2InputChannelsOfPort(preset, "Amp", "amp.2").isEmpty());
    EXPECT_TRUE(amplifier2InputChannelsOfPort(preset, "Amp", "amp.7").isEmpty());
    EXPECT_TRUE(amplifier2InputChannelsOfPort(nullptr, "Amp", "amp.0").isEmpty());
    ZuvTest::LogCapture log;
    EXPECT_TRUE(amplifier2InputChannelsOfPort(preset, "Amp", "hwo.1").isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unsupported port type for Amplifier2Object: Amp / hwo.1  - "
                                                          "not implemented!")));
}

TEST_F(PortWorld, SystemsListTheInputsOfTheirComponents)
{
    installSpeakerLibrary();
    const int line = addSystem(QStringLiteral("Line"),
                               Library::identity("line", {{"fly", 0}, {"box", 0}, {"fixed", 2}, {"box", 4}}));
    const int dspLine = addSystem(QStringLiteral("DSP line"), Library::identity("dspline", {{"box", 0}}));
    const int single = addSystem(QStringLiteral("Single"), Library::identity("single", {{"box", 0}}));
    // The frame has no input; the components keep their index in the system.
    EXPECT_EQ(device(line)->inPortIds(), (QStringList{"component.1", "component.2", "component.3"}));
    // This system takes its signal through one port for the whole system, not one per component.
    EXPECT_EQ(device(dspLine)->inPortIds(), QStringList{"system"});

    QObject *lineObject = device(line);
    // A component name that occurs twice gets a running number, so the boxes at 1 and 3 become
    // "Box (1)" and "Box (2)". The second number of a port id does not show in the label.
    EXPECT_EQ(portLabel("component.1", lineObject), QStringLiteral("Box (1)"));
    EXPECT_EQ(portLabel("component.2", lineObject), QStringLiteral("Fixed"));
    EXPECT_EQ(portLabel("component.3.1", lineObject), QStringLiteral("Box (2)"));
    EXPECT_EQ(portLabel("component.9", lineObject), QStringLiteral("component.9"));
    auto *dspSystem = qobject_cast<LoudspeakerSystemObject *>(device(dspLine));
    // Index 0 gives "DSP line" here, but the component's own name "Box" for the single system
    // below. An index past the end gives an empty string.
    EXPECT_EQ(componentLabel(dspSystem, 0), QStringLiteral("DSP line"));
    EXPECT_EQ(componentLabel(dspSystem, 1), QString());
    auto *singleSystem = qobject_cast<LoudspeakerSystemObject *>(device(single));
    EXPECT_EQ(componentLabel(singleSystem, 0), QStringLiteral("Box"));
    EXPECT_EQ(componentLabel(singleSystem, 1), QString());
}

TEST_F(PortWorld, FeedingInputsFollowTheRoutesBackToTheAmplifiers)
{
    installSpeakerLibrary();
    const int amp = addAmplifier2(QStringLiteral("Amp"), {5, 7, 3}, {0, 1, 2});
    const int line = addSystem(QStringLiteral("Line"), Library::identity("line", {{"box", 0}, {"box", 2}}));
    route(amp, QStringLiteral("amp.0"), line, QStringLiteral("component.0"));
    routing->reload();
    auto *amplifier = qobject_cast<AmplifierGenericObject *>(device(amp));

    // One in-port is still unrouted: nothing feeds the system, which counts as analog.
    EXPECT_TRUE(feedingChannels(device(line)).isEmpty());
    EXPECT_EQ(deviceInputClass(device(line)), InputClass::Analog);

    route(amp, QStringLiteral("amp.0"), line, QStringLiteral("component.1"));
    routing->reload();
    // Both components hang on output 0, which takes input 0 of type 5, the channels 3 and 4. Two
    // components times two channels make 4 entries, each channel twice.
    const auto channels = feedingChannels(device(line));
    const Tebik::TIAddr input0{QStringLiteral("device"), QStringLiteral("input"), 0};
    EXPECT_EQ(channels.size(), 4);
    EXPECT_EQ(channels.values(amplifier).count(InputChannelRef{input0, 3}), 2);
    // Without the channels the four entries collapse into one amplifier input.
    EXPECT_EQ(feedingInputs(device(line)), (QSet<FeedingInput>{{amplifier, input0}}));
    EXPECT_EQ(feedingInputTypes(device(line)).values(amplifier).count(4), 2);
    EXPECT_EQ(deviceInputClass(device(line)), InputClass::Analog);

    // Outputs from AES and analog inputs together are undetermined.
    routing->removeRoutesInto(line);
    // Output 1 takes the input of type 7, which is digital, and output 2 the input of type 3,
    // which is analog.
    route(amp, QStringLiteral("amp.1"), line, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.2"), line, QStringLiteral("component.1"));
    routing->reload();
    EXPECT_EQ(feedingInputs(device(line)).size(), 2);
    EXPECT_EQ(deviceInputClass(device(line)), InputClass::Undetermined);

    // A system fed from the matrix has no feeding amplifier.
    routing->removeRoutesInto(line);
    route(1, QStringLiteral("vm.direct"), line, QStringLiteral("component.0"));
    route(amp, QStringLiteral("amp.1"), line, QStringLiteral("component.1"));
    routing->reload();
    // One port on the matrix, device 1, is enough to empty the result, although the amplifier
    // still feeds the other port.
    EXPECT_TRUE(feedingChannels(device(line)).isEmpty());
    EXPECT_TRUE(feedingChannels(device(amp)).isEmpty());
}

} // namespace
