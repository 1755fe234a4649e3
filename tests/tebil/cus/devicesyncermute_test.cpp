// Mute controls of the device synchroniser: read from and written to the live
// presets that the sync managers of simulated amplifiers keep.
#include "syncerfixture.h"

#include "tebik/binpreset/da/mutestates.h"

#include "logcapture.h"

#include <QSignalSpy>

using namespace SyncerTest;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

using M = CusConMuteValue;

// A table of input lists and the one state each has to give. NoState entries drop out before the
// rest are compared, so {NoState, NotMuted} gives NotMuted, and a list that is empty or holds
// nothing else gives NoState. A single PartiallyMuted entry decides the result even when its
// neighbours are Muted.
TEST(CusMuteCombination, DropsNoStateAndMixesToPartiallyMuted)
{
    const struct
    {
        QList<M> states;
        M combined;
    } cases[] = {
        {{}, M::NoState},
        {{M::NoState, M::NoState}, M::NoState},
        {{M::Muted, M::NoState}, M::Muted},
        {{M::NotMuted, M::NotMuted}, M::NotMuted},
        {{M::Muted, M::NotMuted}, M::PartiallyMuted},
        {{M::Muted, M::PartiallyMuted, M::Muted}, M::PartiallyMuted},
        {{M::NoState, M::NotMuted}, M::NotMuted},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::Cus::combineMuteStates(c.states), c.combined) << c.states.size();
}

QList<int> allOutputs(const Tebik::DPreset &preset)
{
    // Indices run from 0 to n-1 over the "output" children of "device"; a preset without outputs
    // yields an empty list.
    QList<int> outputs;
    const int n = preset.childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
    for (int i = 0; i < n; ++i)
        outputs.append(i);
    return outputs;
}

bool outputMuted(const Tebik::DPreset &preset, int output)
{
    return preset.value(outputAddr(output).child(QStringLiteral("mute"))).toBool();
}

// The size check comes first because a device whose values have not arrived can have a list too
// short for MutePos, and at() must not be called past the end. Such a device reads as NoState.
M muteOf(const Tebik::CusConValues &values)
{
    return values.ctlValues.size() > MutePos ? values.ctlValues.at(MutePos).value.value<M>() : M::NoState;
}

class SyncerMute : public SyncerFixture
{
protected:
    void SetUp() override
    {
        // Device 0: output 0 muted on input 0, outputs 1 and 2 playing on input 1, output 3 unrouted.
        // Device 1: nothing routed, so its Mute state is unknown.
        for (int i : {0, 1}) {
            // Edits a copy and hands it back in one piece with setLivePreset below, so the device
            // never holds a half-built routing.
            const std::unique_ptr<Tebik::DPreset> live = dev(i).livePreset()->clone();
            const QList<int> outputs = allOutputs(*live);
            ASSERT_GE(outputs.size(), 4);
            for (int o : outputs)
                live->setValue(outputAddr(o).child(QStringLiteral("mute")), false);
            // Clears the routing the preset came with, so that exactly the routes made below
            // exist. Together with the mutes set to false above, this fixes the starting state of
            // every output.
            Tebil::unrouteOutputs(*live, outputs, {});
            if (i == 0) {
                Tebil::routeOutputsToInput(*live, 0, {0}, true);
                Tebil::routeOutputsToInput(*live, 1, {1, 2}, false);
            }
            dev(i).setLivePreset(*live);
        }
        // The order matters: a device gets its sync manager and preset by being registered, and
        // the synchroniser connects to the presets while it is made.
        registerDevices();
        readPreset(0);
        readPreset(1);
        makeSyncer();
        subscribeAndWait();
        // Forgets the traffic of the setup, so a test sees only what it caused itself.
        for (auto &d : devices)
            d->received.clear();
    }

    // The preset kept by the sync manager, not the device's own livePreset(). It is dereferenced
    // unchecked, so the device must be registered.
    Tebik::DPreset &preset(int i) { return *syncManager(i)->preset(); }
};

TEST_F(SyncerMute, ChannelsOfOneDeviceCombineAndUnroutedDevicesAreIgnored)
{
    EXPECT_EQ(muteOf(syncer->valuesOnDevice(&dev(0))), M::PartiallyMuted) << "one channel muted, one not";
    EXPECT_EQ(muteOf(syncer->valuesOnDevice(&dev(1))), M::NoState) << "no output routed";
    EXPECT_EQ(muteOf(syncer->values()), M::PartiallyMuted);
    EXPECT_EQ(syncer->valueState(), ValueState::InSync) << "Mute values take no part in conflicts";
}

TEST_F(SyncerMute, NonStandardValuesAreNotWritten)
{
    // Output 0 starts muted and output 1 playing, so writing either mute state to the routed
    // outputs would flip one of the two checked here.
    for (M state : {M::PartiallyMuted, M::NoState}) {
        LogCapture log;
        syncer->setValue(MutePos, QVariant::fromValue(state));
        QString name;
        // The expected text takes the state's name from its own debug operator, so it follows the
        // enum's spelling.
        QDebug(&name).noquote().nospace() << state;
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Trying to patch non-standard mute value ") + name));
        EXPECT_FALSE(outputMuted(preset(0), 1));
        EXPECT_TRUE(outputMuted(preset(0), 0));
    }
}

TEST_F(SyncerMute, SettingMutedWritesEveryRoutedOutputWithoutACommand)
{
    QSignalSpy changed(syncer, &Tebil::Cus::AbstractCusCon::valueChanged);
    syncer->setValue(MutePos, QVariant::fromValue(M::Muted));
    // Checked with no event loop turn in between: the preset has to be written by the time
    // setValue returns. The device's copy follows later and is waited for further down.
    for (int o : {0, 1, 2})
        EXPECT_TRUE(outputMuted(preset(0), o)) << o;
    EXPECT_FALSE(outputMuted(preset(0), 3)) << "an output not routed to the control's channels";
    EXPECT_EQ(muteOf(syncer->valuesOnDevice(&dev(0))), M::Muted) << "the preset's change came back";
    EXPECT_EQ(muteOf(syncer->values()), M::Muted);
    // The synchroniser's own write comes back as a preset change but is not reported through
    // valueChanged.
    EXPECT_EQ(changed.count(), 0);
    // The live syncer of the sync manager carries the mutes to the device.
    EXPECT_TRUE(waitUntil([&] { return outputMuted(*dev(0).livePreset(), 2); }, 3000));
    EXPECT_TRUE(dev(0).liveCommands().isEmpty());
    EXPECT_FALSE(syncer->isBusy());

    syncer->setValue(MutePos, QVariant::fromValue(M::NotMuted));
    for (int o : {0, 1, 2})
        EXPECT_FALSE(outputMuted(preset(0), o)) << o;
    EXPECT_EQ(muteOf(syncer->values()), M::NotMuted);
}

TEST_F(SyncerMute, PresetChangesUpdateTheValuesOnlyWhileSomeoneSubscribes)
{
    QSignalSpy loaded(syncer, &Tebil::Cus::AbstractCusCon::valuesLoaded);
    preset(0).setValue(outputAddr(1).child(QStringLiteral("mute")), true);
    EXPECT_EQ(muteOf(syncer->values()), M::PartiallyMuted) << "output 2 still plays";
    preset(0).setValue(outputAddr(2).child(QStringLiteral("mute")), true);
    EXPECT_EQ(muteOf(syncer->values()), M::Muted);
    // Two edits, one signal: muting output 1 leaves the combined state at PartiallyMuted, and only
    // muting output 2 turns it into Muted.
    EXPECT_EQ(loaded.count(), 1);

    // Output 3 joins input 1 unmuted: an "input-ref" change.
    preset(0).setValue(outputAddr(3).child(QStringLiteral("input-ref")), 1);
    EXPECT_EQ(muteOf(syncer->values()), M::PartiallyMuted);

    // With output 3 muted as well, every routed output is muted and a followed preset would give
    // Muted. The old PartiallyMuted shows that the values are no longer updated.
    syncer->unsubscribeValues();
    preset(0).setValue(outputAddr(3).child(QStringLiteral("mute")), true);
    EXPECT_EQ(muteOf(syncer->values()), M::PartiallyMuted) << "nobody subscribes";
    EXPECT_EQ(muteOf(syncer->valuesOnDevice(&dev(0))), M::PartiallyMuted);
}

class SyncerMuteWithoutPresets : public SyncerFixture
{
protected:
    SyncerMuteWithoutPresets() : SyncerFixture(1) {}
};

TEST_F(SyncerMuteWithoutPresets, OnlyTheOwnValueChanges)
{
    // Not registered with the device manager: no sync manager, no preset, no resource state.
    LogCapture log;
    // The capture has to exist already, since the warning is logged while the synchroniser is
    // being made.
    makeSyncer({0});
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Can't connect preset for ") + dev(0).identityString()));
    subscribeAndWait();
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral(" - no preset access implemented for this type")), 1)
        << "once for the one Mute control";
    EXPECT_EQ(muteOf(syncer->values()), muteOf(valuesOn(0))) << "the device's values stay as they are";

    // Without a preset to write to, the new state stays in the synchroniser's own values, and
    // those kept for the device do not move.
    syncer->setValue(MutePos, QVariant::fromValue(M::Muted));
    EXPECT_EQ(muteOf(syncer->values()), M::Muted);
    EXPECT_EQ(muteOf(syncer->valuesOnDevice(&dev(0))), muteOf(valuesOn(0)));
    EXPECT_FALSE(syncer->isBusy());

    EXPECT_TRUE(syncer->resourceStateFor(GainPos).isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Resource state for device ") + dev(0).identityString()
                                               + QStringLiteral(" cannot be identified")));
}

} // namespace
