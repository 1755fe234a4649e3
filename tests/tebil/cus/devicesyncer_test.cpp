// The device synchroniser of a custom controller over simulated
// second-generation amplifiers and the real device manager and sync managers:
// definition, values, live commands, conflicts, erasing and overflow.
#include "syncerfixture.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/devconfig/deviceresourcestate.h"

#include "logcapture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace SyncerTest;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

using Received = RecordingAmp2::Received;

// The control position is byte 25 of a live command's payload; a payload of 25 bytes or fewer
// gives -1. The cast to quint8 matters because char may be signed: position 255 would otherwise
// also read as -1 and look like a short payload.
QList<int> positionsOf(const QList<Received> &commands)
{
    QList<int> result;
    for (const Received &r : commands)
        result.append(r.payload.size() > 25 ? quint8(r.payload.at(25)) : -1);
    return result;
}

// --- definition

class SyncerDefinition : public SyncerFixture
{
};

TEST_F(SyncerDefinition, MergesEveryDevicesBlockAndReadsItAgainAtEveryReport)
{
    registerDevices();
    syncer = new DeviceSyncer(listRecord(), &manager, &repository());
    // Creating the syncer reads nothing by itself; the definition stays empty until a device
    // reports the controller.
    EXPECT_EQ(syncer->state(), DefinitionState::Empty);
    QList<DefinitionState> states;
    // Only emissions flagged as definition changes are recorded, so other state changes cannot add
    // entries to the expected sequence.
    QObject::connect(syncer, &DeviceSyncer::stateChanged, syncer, [&](bool definitionChanged) {
        if (definitionChanged)
            states.append(syncer->state());
    });
    QSignalSpy added(syncer, &Tebil::Cus::AbstractCusCon::deviceAddedToDefinition);
    QSignalSpy discovered(syncer, &DeviceSyncer::deviceDiscovered);

    // The reports are settled one at a time, so the merge order is fixed and the intermediate
    // state CtlsComplete can be observed.
    syncer->deviceReportsCusCon(&dev(0));
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->state(), DefinitionState::CtlsComplete) << "one of two involved devices merged";
    syncer->deviceReportsCusCon(&dev(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->state(), DefinitionState::Complete);
    EXPECT_EQ(states, (QList<DefinitionState>{DefinitionState::CtlsComplete, DefinitionState::Complete}));

    const Tebik::CusConDefinition &def = syncer->definition();
    ASSERT_EQ(def.controls.size(), 5u);
    EXPECT_EQ(def.controls[0].connections.size(), 2u) << "each device contributes its own connection";
    EXPECT_EQ(def.controls[3].connections.size(), 4u);
    EXPECT_EQ(def.displayColour, QColor(10, 20, 30));
    EXPECT_EQ(syncer->devices(), (QSet<Tebik::Device *>{&dev(0), &dev(1)}));

    syncer->deviceReportsCusCon(&dev(0));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev(0).count(13), 2) << "every report reads the block again";
    EXPECT_EQ(dev(1).count(13), 1);
    // Three reports, two from the first device and one from the second, give three additions but
    // only two discoveries.
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(discovered.count(), 2) << "only the first report discovers a device";
    EXPECT_EQ(def.controls[0].connections.size(), 2u) << "a block read again replaces the device's connections";
    EXPECT_EQ(syncer->definition().cusConId, CusConId.toStdString());
    EXPECT_EQ(Tebil::Cus::definitionName(syncer), QStringLiteral("Stage"));
    // The reads showed in the devices' sync managers.
    EXPECT_EQ(syncManager(0)->linkState(Tebil::SyncCategory::CusConDefinitions), Tebil::AbstractSyncManager::InSync);
}

TEST_F(SyncerDefinition, AnUnmergeableBlockIsLoggedAndTheDeviceStillAddedToTheDefinition)
{
    registerDevices();
    // The length is passed explicitly and the three bytes stand in for the whole block, so the
    // request is answered but its content cannot be merged.
    dev(1).definitionAnswer = QByteArray("\x01\x02\x03", 3);
    LogCapture log;
    syncer = new DeviceSyncer(listRecord(), &manager, &repository());
    QSignalSpy added(syncer, &Tebil::Cus::AbstractCusCon::deviceAddedToDefinition);
    // Both reports count as additions although only one block merges, hence added reaches 2 while
    // the state turns Inconsistent.
    syncer->deviceReportsCusCon(&dev(0));
    syncer->deviceReportsCusCon(&dev(1));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed reading CusCon definition from ")
                                               + dev(1).identityString() + QStringLiteral(" :")));
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(syncer->state(), DefinitionState::Inconsistent);

    // A good block later does not make the definition consistent again.
    dev(1).definitionAnswer.reset();
    syncer->deviceReportsCusCon(&dev(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->state(), DefinitionState::Inconsistent);

    // The rules apply in order: a contradiction outranks the online state, an erase in flight outranks both.
    dev(0).setOnline(false);
    EXPECT_EQ(syncer->state(), DefinitionState::Inconsistent);
    ASSERT_NE(syncer->eraseFromDevice(&dev(1)), nullptr);
    EXPECT_EQ(syncer->state(), DefinitionState::BeingErased);
}

// There is no settling between the steps: the state has to follow each switch at once. Two devices
// online give Complete, one gives PartiallyOffline and none gives Offline, and coming back
// restores Complete without a new read.
TEST_F(SyncerDefinition, StateFollowsTheDevicesOnlineState)
{
    registerDevices();
    makeSyncer();
    ASSERT_EQ(syncer->state(), DefinitionState::Complete);
    EXPECT_EQ(syncer->onlineDeviceCount(), 2);
    dev(1).setOnline(false);
    EXPECT_EQ(syncer->state(), DefinitionState::PartiallyOffline);
    dev(0).setOnline(false);
    EXPECT_EQ(syncer->state(), DefinitionState::Offline);
    EXPECT_EQ(syncer->onlineDeviceCount(), 0);
    dev(0).setOnline(true);
    dev(1).setOnline(true);
    EXPECT_EQ(syncer->state(), DefinitionState::Complete);
}

TEST_F(SyncerDefinition, AFailedReadOnlyLogs)
{
    registerDevices();
    makeSyncer();
    dev(1).setOnline(false);
    LogCapture log;
    syncer->deviceReportsCusCon(&dev(1));
    // An offline device never answers, so the read ends only when the request times out; the limit
    // of 8 s leaves room for that. The failure must end the busy state and leave the five merged
    // controls as they were.
    ASSERT_TRUE(waitUntil([&] { return !syncer->isBusy(); }, 8000));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("RetrieveControllerDefinitionRequest failed: Request timed out.")));
    EXPECT_EQ(syncer->definition().controls.size(), 5u);
    EXPECT_EQ(syncer->state(), DefinitionState::PartiallyOffline);
}

// --- values

class SyncerValues : public SyncerFixture
{
protected:
    // The definition is complete here but nobody has subscribed, so each test starts with values
    // that are OutOfSync and an empty value list.
    void SetUp() override
    {
        registerDevices();
        makeSyncer();
    }
};

TEST_F(SyncerValues, TheFirstSubscriberReloadsAndTheFirstAnswerSuppliesTheOwnValues)
{
    EXPECT_EQ(syncer->valueState(), ValueState::OutOfSync);
    EXPECT_EQ(syncer->values().ctlValues.size(), 0);
    QSignalSpy loaded(syncer, &Tebil::Cus::AbstractCusCon::valuesLoaded);
    QSignalSpy onDevice(syncer, &DeviceSyncer::valuesChangedOnDevice);
    subscribeAndWait();
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
    EXPECT_EQ(loaded.count(), 1);
    // One notification for each device, while valuesLoaded comes once for the controller's own
    // values. The position -1 in the address means that the change is not tied to a single
    // control.
    ASSERT_EQ(onDevice.count(), 2);
    EXPECT_EQ(onDevice.at(0).at(0).value<Tebil::Cus::CusValueAddress>(),
              (Tebil::Cus::CusValueAddress{CusConId, -1}));
    for (int i : {0, 1}) {
        EXPECT_EQ(syncer->valueStateOfDevice(&dev(i)), ValueState::InSync);
        EXPECT_EQ(dev(i).count(16), 1);
    }
    ASSERT_EQ(syncer->values().ctlValues.size(), 5);
    // The own values are compared with the first device, whereas the values kept for each device
    // are compared with that device itself. The two stores are separate, which is what makes
    // conflicts detectable.
    EXPECT_EQ(syncer->values().ctlValues.at(GainPos), valuesOn(0).ctlValues.at(GainPos));
    EXPECT_EQ(syncer->valuesOnDevice(&dev(1)).ctlValues.at(EqPos), valuesOn(1).ctlValues.at(EqPos));
    EXPECT_EQ(syncManager(1)->linkState(Tebil::SyncCategory::CusConValues), Tebil::AbstractSyncManager::InSync);

    syncer->subscribeValues();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev(0).count(16), 1) << "only the first subscriber of an out-of-sync controller reloads";
}

TEST_F(SyncerValues, AnUndecodableAnswerMakesTheFormatUnreadableUntilTheNextGoodRead)
{
    // Only the second device answers with bytes that cannot be decoded. The first one loads
    // normally, yet the controller as a whole is OutOfSync, since one online device without values
    // is enough for that.
    dev(1).valuesAnswer = QByteArray("\xff\xff\xff", 3);
    LogCapture log;
    subscribeAndWait();
    EXPECT_EQ(syncer->valueStateOfDevice(&dev(1)), ValueState::OutOfSync);
    EXPECT_EQ(syncer->valueState(), ValueState::OutOfSync);
    EXPECT_EQ(syncer->syncLossReason(), Tebil::Cus::SyncLossReason::UnreadableFormat);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Tebik::RetrieveCusConValuesRequest to ")
                                               + dev(1).identityString()
                                               + QStringLiteral(" failed: Error processing request.")));

    // Resetting the override makes the simulated device answer with its real values again. The
    // good read must also clear the reason for the loss, not just the state.
    dev(1).valuesAnswer.reset();
    syncer->triggerValueReload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->syncLossReason(), Tebil::Cus::SyncLossReason::Unknown);
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
}

TEST_F(SyncerValues, DeferredActionsRunOnceTheValuesSettle)
{
    QStringList ran;
    // The first call finds the values OutOfSync and starts the reload itself; the second finds
    // them Syncing and only joins the queue. Neither action may run inside the call, and both run
    // in the order they were handed in.
    syncer->runWhenValuesReady([&] { ran << QStringLiteral("first"); });
    EXPECT_EQ(syncer->valueState(), ValueState::Syncing) << "an out-of-sync controller reloads";
    syncer->runWhenValuesReady([&] { ran << QStringLiteral("second"); });
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // With the values settled the action runs before the call returns, which is why nothing is
    // awaited before the next check.
    syncer->runWhenValuesReady([&] { ran << QStringLiteral("now"); });
    EXPECT_EQ(ran.last(), QStringLiteral("now"));
}

TEST_F(SyncerValues, ValueStateNamesEveryTransitionInTheLog)
{
    LogCapture log;
    subscribeAndWait();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Stage (panel-7) : setting state Tebil::Cus::ValueState::Syncing on ")
                                             + dev(0).identityString()));
}

// --- commands

class SyncerCommands : public SyncerValues
{
protected:
    // Subscribing first brings every device InSync, without which changes are not sent at all. The
    // recorded messages are then cleared so that the tests see only what they cause themselves.
    void SetUp() override
    {
        SyncerValues::SetUp();
        subscribeAndWait();
        for (auto &d : devices)
            d->received.clear();
    }
};

// The queue holds one entry per position. The second delay change replaces the value 96 by 192 but
// keeps the first place, so three valueChanged signals lead to two commands per device: delay 192,
// then gain -3. The log line comes once per control, not once per device.
TEST_F(SyncerCommands, ChangesWithinTheIntervalAreSentInOneRunFirstChangedFirstWithTheLatestValue)
{
    // A window of 100 ms is long enough for the three calls below to fall into it together.
    syncer->setSendInterval(100);
    LogCapture log;
    QSignalSpy changed(syncer, &Tebil::Cus::AbstractCusCon::valueChanged);
    syncer->setValue(DelayPos, 96);
    syncer->setValue(GainPos, QVariant::fromValue(Tebik::CusConGainValue{false, -3.0}));
    syncer->setValue(DelayPos, 192);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(syncer->valueState(), ValueState::CmdsQueued);
    // The sync manager must show the pending change while it is still queued, before any command
    // has left.
    EXPECT_EQ(syncManager(0)->linkState(Tebil::SyncCategory::CusConValues), Tebil::AbstractSyncManager::Syncing);
    EXPECT_TRUE(syncer->isBusy());
    ASSERT_TRUE(settle());

    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Sending cmd for ctl #")), 2);
    for (int i : {0, 1}) {
        const QList<Received> commands = dev(i).liveCommands();
        ASSERT_EQ(commands.size(), 2) << i;
        const Tebik::BinaryConverter &converter = converterOf(dev(i));
        // Each expected payload is encoded with the converter of the receiving device, so the
        // comparison holds for that device's own format.
        EXPECT_EQ(commands.at(0).payload, expectedCommand(0, DelayPos, 1, converter.cusConValueToBytes(delayValue(192))));
        EXPECT_EQ(commands.at(1).payload, expectedCommand(0, GainPos, 0, converter.cusConValueToBytes(gainValue(-3.0))));
        for (const Received &r : commands) {
            EXPECT_TRUE(r.expectsReply);
            EXPECT_EQ(r.component, 255);
        }
        EXPECT_EQ(valuesOn(i).ctlValues.at(DelayPos).value.toInt(), 192);
        EXPECT_DOUBLE_EQ(valuesOn(i).ctlValues.at(GainPos).value.value<Tebik::CusConGainValue>().gain, -3.0);
        EXPECT_EQ(syncer->valueStateOfDevice(&dev(i)), ValueState::InSync);
        EXPECT_EQ(syncer->valuesOnDevice(&dev(i)).ctlValues.at(DelayPos).value.toInt(), 192);
        EXPECT_EQ(syncManager(i)->linkState(Tebil::SyncCategory::CusConValues), Tebil::AbstractSyncManager::InSync);
    }
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
}

// A repeated bypass with the same state is dropped: four calls give one signal of each kind and
// two commands per device.
TEST_F(SyncerCommands, BypassCommandsCarryTheirFlagsPositionAndKind)
{
    QSignalSpy ctlBypass(syncer, &Tebil::Cus::AbstractCusCon::bypassCtlStateChanged);
    QSignalSpy bypass(syncer, &Tebil::Cus::AbstractCusCon::bypassCusConStateChanged);
    syncer->setCtlBypass(GainPos, true);
    syncer->setCtlBypass(GainPos, true);
    syncer->setBypass(true);
    syncer->setBypass(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ctlBypass.count(), 1);
    EXPECT_EQ(bypass.count(), 1);
    const QList<Received> commands = dev(0).liveCommands();
    ASSERT_EQ(commands.size(), 2);
    Tebik::CusConValue gain = syncer->values().ctlValues.at(GainPos);
    // Bypassing a control sets flag 0x01 and carries the control's current value along. Bypassing
    // the whole controller sets flag 0x02, has 255 for both position and kind as it addresses no
    // control, and carries the single byte 1.
    EXPECT_EQ(commands.at(0).payload, expectedCommand(0x01, GainPos, 0, converterOf(dev(0)).cusConValueToBytes(gain)));
    EXPECT_EQ(commands.at(1).payload, expectedCommand(0x02, 255, 255, QByteArray(1, '\x01')));
    EXPECT_TRUE(valuesOn(1).isBypass);
    EXPECT_TRUE(valuesOn(1).ctlValues.at(GainPos).isBypass);
    EXPECT_TRUE(syncer->valuesOnDevice(&dev(1)).isBypass);
}

TEST_F(SyncerCommands, TheRealIntervalCollectsChangesFor140Ms)
{
    // Well inside the window: a change made this long after the first still rides along.
    constexpr int LaterInTheWindowMs = 60;
    syncer->setSendInterval(DeviceSyncer::DefaultSendIntervalMs);
    QElapsedTimer clock;
    clock.start();
    syncer->setValue(DelayPos, 48);
    // A pause in the user's editing, not a wait for an event: the window is what is tested.
    QTest::qWait(LaterInTheWindowMs);
    syncer->setValue(GainPos, QVariant::fromValue(Tebik::CusConGainValue{false, 1.0}));
    ASSERT_TRUE(waitUntil([&] { return !dev(0).liveCommands().isEmpty(); }, 3000));
    // The bound is 10 ms below the interval of 140, which leaves room for a timer that fires
    // slightly early. The first change must not go out before that, or the second could miss the
    // run.
    EXPECT_GE(clock.elapsed(), 130) << "the first change waits for the interval";
    ASSERT_TRUE(settle());
    EXPECT_EQ(positionsOf(dev(0).liveCommands()), (QList<int>{DelayPos, GainPos})) << "the later change rode along";
}

TEST_F(SyncerCommands, AChangeWhileOutOfSyncStaysLocalUntilTheNextReload)
{
    dev(1).setOnline(false);
    dev(1).setOnline(true); // its values are read again
    // The reread started by coming back online is still in flight, so the state is Syncing and the
    // change is stored without being queued.
    syncer->setValue(DelayPos, 960);
    EXPECT_EQ(syncer->valueState(), ValueState::Syncing);
    // Settled, no change waits for the window and no command is in flight: the change can no longer go out.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(dev(0).liveCommands().isEmpty());
    EXPECT_TRUE(dev(1).liveCommands().isEmpty());

    // A reload takes the own values from a device again, so the local 960, which no device ever
    // received, is lost.
    syncer->triggerValueReload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->values().ctlValues.at(DelayPos), valuesOn(0).ctlValues.at(DelayPos)) << "overwritten by the reload";
}

TEST_F(SyncerCommands, AFailedCommandCancelsEveryQueuedAndInFlightCommand)
{
    // The second device lost the controller behind the syncer's back: its commands are refused.
    Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo(), 1);
    // The erase command is handed straight to the simulated device, so the syncer gets no word of
    // it and keeps sending.
    dev(1).handleMessage(factory.eraseCusCon(QString::fromLatin1(CusConId)));
    // The first device answers 80 ms late, so its commands are still in flight when the second
    // device's refusal arrives. Otherwise there would be nothing left to abort.
    dev(0).setResponseInterval(80);
    syncer->setValue(DelayPos, 10);
    syncer->setValue(GainPos, QVariant::fromValue(Tebik::CusConGainValue{false, 2.0}));
    ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::OutOfSync; }, 3000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->valueStateOfDevice(&dev(1)), ValueState::OutOfSync);
    EXPECT_EQ(syncer->valueStateOfDevice(&dev(0)), ValueState::OutOfSync) << "its commands were aborted";
    // How many commands got out before the refusal depends on timing, so the count is taken here
    // and only compared with itself later.
    const int sent = dev(0).liveCommands().size();

    syncer->setValue(DelayPos, 20);
    // Not busy at once: the change waits for no window, so it never goes out.
    EXPECT_FALSE(syncer->isBusy());
    EXPECT_EQ(dev(0).liveCommands().size(), sent) << "later changes stay local while out of sync";
}

TEST_F(SyncerCommands, ADeviceOfflineAtSendingIsMarkedOutOfSync)
{
    // The change is queued while both devices are online. Whether a device is online is decided
    // when the window closes, so the second one is skipped and marked instead of receiving the
    // command.
    syncer->setValue(DelayPos, 30);
    dev(1).setOnline(false);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(dev(1).liveCommands().isEmpty());
    EXPECT_EQ(syncer->valueStateOfDevice(&dev(1)), ValueState::OutOfSync);
    EXPECT_EQ(positionsOf(dev(0).liveCommands()), QList<int>{DelayPos});
    EXPECT_EQ(syncer->valueState(), ValueState::InSync) << "only online devices count";

    // With every device offline the state is InSync and changes are queued; each device is then marked.
    dev(0).setOnline(false);
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
    syncer->setValue(DelayPos, 40);
    EXPECT_TRUE(syncer->isBusy());
    ASSERT_TRUE(settle());
    // The one command is the earlier change to 30; the change to 40 reached nobody.
    EXPECT_EQ(dev(0).liveCommands().size(), 1);
    EXPECT_EQ(syncer->valueStateOfDevice(&dev(0)), ValueState::OutOfSync);
}

TEST_F(SyncerCommands, MuteValuesAreNeverQueuedOrSent)
{
    QSignalSpy changed(syncer, &Tebil::Cus::AbstractCusCon::valueChanged);
    // A Mute value is turned away before anything is stored for sending: there is no valueChanged
    // and no send window is opened.
    syncer->setValue(MutePos, QVariant::fromValue(CusConMuteValue::Muted));
    // Not busy: no change waits for the window, so no command can follow.
    EXPECT_FALSE(syncer->isBusy());
    EXPECT_TRUE(dev(0).liveCommands().isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SyncerCommands, SabotageSendsOneDeviceATestPatternAndLeavesItOutOfSync)
{
    LogCapture log;
    syncer->sabotage();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Sabotage triggered... sending cmd to only one device")));
    // A QSet has no defined order, so the chosen device can be either of the two. The lines below
    // work out which simulated amplifier it is instead of assuming the first.
    Tebik::Device *victim = *syncer->devices().cbegin();
    EXPECT_EQ(syncer->valueStateOfDevice(victim), ValueState::CmdsQueued);
    ASSERT_TRUE(waitUntil([&] { return !syncer->isBusy(); }, 5000));
    // The command asks for no reply, so nothing can confirm it, and the device ends OutOfSync
    // rather than InSync.
    EXPECT_EQ(syncer->valueStateOfDevice(victim), ValueState::OutOfSync);
    RecordingAmp2 &target = victim == &dev(0) ? dev(0) : dev(1);
    RecordingAmp2 &other = victim == &dev(0) ? dev(1) : dev(0);
    ASSERT_EQ(target.liveCommands().size(), 1);
    const Received cmd = target.liveCommands().first();
    // The pattern starts with a zero byte, so its length has to be given; without it the array
    // would end before the first byte.
    EXPECT_EQ(cmd.payload, expectedCommand(0, 0, 0, QByteArray("\x00\x42\x00", 3)));
    EXPECT_FALSE(cmd.expectsReply);
    EXPECT_EQ(cmd.component, 0);
    EXPECT_TRUE(other.liveCommands().isEmpty());
}

TEST_F(SyncerCommands, APositionBeyondTheValueListAddressesNothing)
{
    LogCapture log;
    // This is a copy, not a reference, so the later comparison would notice a change to the
    // syncer's own values. With five controls the valid positions are 0 to 4, and 7 must fall
    // through in both setters.
    const Tebik::CusConValues before = syncer->values();
    syncer->setValue(7, 5);
    syncer->setCtlBypass(7, true);
    EXPECT_EQ(syncer->values(), before);
    EXPECT_FALSE(syncer->isBusy());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("setValue: no value at position 7")));
}

// --- conflicts

class SyncerConflicts : public SyncerFixture
{
protected:
    void SetUp() override { registerDevices(); }
};

TEST_F(SyncerConflicts, AShorterListIsASizeMismatchThatInterDeviceSyncFills)
{
    makeSyncer();
    // The second device answers with its gain only and the controller bypassed.
    Tebik::CusConValues shortValues;
    // Two differences are built at once: the bypass state of the controller and a list with one
    // entry instead of five. The gain itself is the device's real one and so does not differ.
    shortValues.isBypass = true;
    shortValues.ctlValues.append(valuesOn(1).ctlValues.at(GainPos));
    dev(1).valuesAnswer = converterOf(dev(1)).cusConValuesToTlv(shortValues);
    dev(1).setResponseInterval(30); // the first device answers first and supplies the own values
    LogCapture log;
    subscribeAndWait();
    EXPECT_EQ(syncer->valueState(), ValueState::InSyncConflict);
    // The differences in bypass and list length are reported as negative entries, which cannot
    // collide with the control positions 0 to 4. The controls absent from the short list are not
    // reported one by one.
    EXPECT_EQ(syncer->conflictPositions(), (QSet<int>{-1, -2}));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("CusConValue size mismatch on ") + dev(1).identityString()
                                               + QStringLiteral(" : 5 <-> 1")));

    dev(1).valuesAnswer.reset();
    dev(1).received.clear();
    QSignalSpy loaded(syncer, &Tebil::Cus::AbstractCusCon::valuesLoaded);
    syncer->triggerInterDeviceSync(&dev(0));
    ASSERT_TRUE(settle());
    // The gain is already equal and is not sent. Of the absent controls only delay and EQ follow,
    // since Mute and level meter are not sent, and the controller bypass comes last with position
    // 255.
    EXPECT_EQ(positionsOf(dev(1).liveCommands()), (QList<int>{DelayPos, EqPos, 255}));
    EXPECT_EQ(dev(1).liveCommands().at(1).payload,
              expectedCommand(0, EqPos, 4, converterOf(dev(1)).cusConValueToBytes(syncer->values().ctlValues.at(EqPos))));
    EXPECT_TRUE(dev(0).liveCommands().isEmpty());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(valuesOn(1).isBypass);
}

TEST_F(SyncerConflicts, DifferingValuesAreConflictsUntilSyncedFromOneDevice)
{
    makeSyncer();
    subscribeAndWait();
    // Device 1's delay is changed elsewhere; a reload finds the difference.
    Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo(), 1);
    // A live delay command is built by hand and given directly to the second device. The syncer
    // still holds the old value for it, so only a reload can reveal the 500.
    Tebik::BasicHeader header;
    header.setType(14);
    header.setFlag(Tebik::BasicHeader::EXP);
    header.setComponent(255);
    header.appendPayload(expectedCommand(0, DelayPos, 1, converterOf(dev(1)).cusConValueToBytes(delayValue(500))));
    dev(1).handleMessage(factory.finishCommand(header));
    // The slower answer makes the first device supply the own values, so the conflict is found on
    // the second one.
    dev(1).setResponseInterval(30);
    syncer->triggerValueReload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->valueState(), ValueState::InSyncConflict);
    EXPECT_EQ(syncer->conflictPositions(), QSet<int>{DelayPos});

    // The source decides the direction, not the own values: the second device is named, so its 500
    // goes to the first device and nothing is sent back to the source.
    syncer->triggerInterDeviceSync(&dev(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(positionsOf(dev(0).liveCommands()), QList<int>{DelayPos});
    EXPECT_EQ(valuesOn(0).ctlValues.at(DelayPos).value.toInt(), 500);
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
    EXPECT_TRUE(syncer->conflictPositions().isEmpty());
}

TEST_F(SyncerConflicts, InterDeviceSyncBetweenEqualDevicesSendsNothingButWarns)
{
    makeSyncer();
    subscribeAndWait();
    LogCapture log;
    QSignalSpy loaded(syncer, &Tebil::Cus::AbstractCusCon::valuesLoaded);
    // With nothing to send the call still reports valuesLoaded once, so whoever waits for the sync
    // to end is not left waiting.
    syncer->triggerInterDeviceSync(&dev(0));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(dev(1).liveCommands().isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("triggerInterDeviceSync(srcDev= ") + dev(0).identityString()
                                               + QStringLiteral(" ): no commands were sent, 2 devices are online")));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(syncer->valueState(), ValueState::InSync);
}

// --- erasing and lifetime

class SyncerErase : public SyncerFixture
{
protected:
    // Only the devices are registered here, since each test chooses through makeSyncer() which of
    // them carry the controller.
    void SetUp() override { registerDevices(); }
};

TEST_F(SyncerErase, TheOnlyDeviceStoppingToReportErasesTheController)
{
    makeSyncer({0});
    QList<bool> changes;
    // Other emissions may occur as well, so the test below asks only for at least one flagged as a
    // definition change.
    QObject::connect(syncer, &DeviceSyncer::stateChanged, syncer, [&](bool d) { changes.append(d); });
    syncer->deviceLostCusCon(&dev(0));
    // The syncer can still be read here because its deletion is deferred. Deleting it inside the
    // call would leave this line and the caller with a dangling pointer.
    EXPECT_EQ(syncer->state(), DefinitionState::Erased);
    EXPECT_TRUE(changes.contains(true));
    EXPECT_TRUE(syncer->devices().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 1000)) << "deleted through the event loop";
}

TEST_F(SyncerErase, ADeviceStoppingToReportLeavesTheOthers)
{
    makeSyncer();
    subscribeAndWait();
    syncer->deviceReportsCusCon(&dev(1)); // its block is on the way when it stops reporting
    syncer->deviceLostCusCon(&dev(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->devices(), QSet<Tebik::Device *>{&dev(0)});
    // Merging the late answer would bring the lost device back as a data source and restore its
    // connection. One of two involved devices remains, so the state drops to CtlsComplete.
    EXPECT_EQ(syncer->definition().dataSources, (std::set<quint32>{Uids[0]})) << "the late block was not merged";
    EXPECT_EQ(syncer->definition().controls[0].connections.size(), 1u);
    EXPECT_EQ(syncer->state(), DefinitionState::CtlsComplete);
    EXPECT_TRUE(syncer->valuesOnDevice(&dev(1)).ctlValues.isEmpty());
    // Deferred deletions are carried out first, so a deletion scheduled by mistake would show up
    // as a null pointer.
    carryOutPendingDeletions();
    EXPECT_FALSE(syncer.isNull());
}

TEST_F(SyncerErase, EraseEverywhereWithEveryDeviceOfflineIsDoneAtOnce)
{
    makeSyncer();
    dev(0).setOnline(false);
    dev(1).setOnline(false);
    LogCapture log;
    // True means that nothing is left to wait for: no erase can be sent to an offline device, so
    // both are skipped with a log line and the controller is Erased before the call returns.
    EXPECT_TRUE(syncer->eraseEverywhere());
    EXPECT_EQ(syncer->state(), DefinitionState::Erased);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("as it is offline")), 2);
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 1000));
}

TEST_F(SyncerErase, EraseEverywhereRemovesTheControllerFromEveryDevice)
{
    makeSyncer();
    // False means that erases are under way. The syncer deletes itself once the last device has
    // confirmed, so it must not be used after the wait.
    EXPECT_FALSE(syncer->eraseEverywhere());
    EXPECT_EQ(syncer->state(), DefinitionState::BeingErased);
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 3000));
    EXPECT_FALSE(dev(0).cusCons().contains(CusConId));
    EXPECT_FALSE(dev(1).cusCons().contains(CusConId));
}

TEST_F(SyncerErase, AFailedEraseKeepsTheDevice)
{
    makeSyncer();
    Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo(), 1);
    // The controller is removed from the device beforehand, so the erase requested below is
    // refused with UNKNOWN_RESOURCE.
    dev(1).handleMessage(factory.eraseCusCon(QString::fromLatin1(CusConId)));
    LogCapture log;
    // The spy is attached before the event loop runs again, so the end of the request cannot be
    // missed.
    ZuvTest::RequestSpy spy(syncer->eraseFromDevice(&dev(1)));
    EXPECT_EQ(syncer->state(), DefinitionState::BeingErased);
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 3000));
    EXPECT_EQ(spy.failed.size(), 1);
    EXPECT_TRUE(syncer->devices().contains(&dev(1)));
    // A refused erase must leave BeingErased and put the device's state back into effect, so the
    // controller is Complete again with both devices.
    EXPECT_EQ(syncer->state(), DefinitionState::Complete);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Failed erasing CusCon Stage (panel-7) from ")
                                             + dev(1).identityString() + QStringLiteral(" : 1 UNKNOWN_RESOURCE")));
}

TEST_F(SyncerErase, ErasingOneOfTwoDevicesLeavesTheErasingState)
{
    makeSyncer();
    ZuvTest::RequestSpy spy(syncer->eraseFromDevice(&dev(1)));
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 3000));
    ASSERT_EQ(spy.finished, 1);
    // A confirmed erase takes the device out of the set, while the syncer lives on for the
    // remaining one.
    EXPECT_EQ(syncer->devices(), QSet<Tebik::Device *>{&dev(0)});
    EXPECT_NE(syncer->state(), DefinitionState::BeingErased);
    EXPECT_FALSE(dev(1).cusCons().contains(CusConId));
    EXPECT_TRUE(dev(0).cusCons().contains(CusConId));
}

TEST_F(SyncerErase, ExterminateDropsOnlyAControllerWithoutOnlineDevices)
{
    makeSyncer();
    dev(0).setOnline(false);
    LogCapture log;
    EXPECT_FALSE(syncer->exterminate()) << "one device is still online";
    EXPECT_EQ(syncer->state(), DefinitionState::PartiallyOffline);
    // The refused call must not have scheduled a deletion; running the pending ones would expose
    // it.
    carryOutPendingDeletions();
    ASSERT_FALSE(syncer.isNull());

    dev(1).setOnline(false);
    EXPECT_TRUE(syncer->exterminate());
    EXPECT_EQ(syncer->state(), DefinitionState::Erased);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("CusCon Stage (panel-7) is exterminated")));
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 1000));
    EXPECT_TRUE(dev(0).cusCons().contains(CusConId)) << "only dropped from view, nothing erased";
    EXPECT_TRUE(dev(1).cusCons().contains(CusConId));
}

TEST_F(SyncerErase, EraseFromDevicesLeavesTheOfflineDevicesController)
{
    makeSyncer();
    dev(0).setOnline(false);
    LogCapture log;
    // One erase is on its way to the online device, so the call cannot report completion yet. The
    // offline device is left alone and still holds the controller at the end.
    EXPECT_FALSE(syncer->eraseFromDevices());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Erasing CusCon Stage (panel-7) ...")));
    EXPECT_EQ(syncer->state(), DefinitionState::BeingErased);
    // The online device's erase leaves only an offline one: the controller goes from view.
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 3000));
    EXPECT_FALSE(dev(1).cusCons().contains(CusConId));
    EXPECT_TRUE(dev(0).cusCons().contains(CusConId));
}

// --- resource overflow

class SyncerOverflow : public SyncerFixture
{
protected:
    // Three devices are needed so that the order of the overflow lists can be told apart from the
    // order of registration.
    SyncerOverflow() : SyncerFixture(3) {}
    void SetUp() override
    {
        registerDevices();
        makeSyncer({0, 1, 2});
        subscribeAndWait();
    }
};

TEST_F(SyncerOverflow, OverbookedChannelsAreListedPerControlByUniqueId)
{
    ASSERT_EQ(syncer->state(), DefinitionState::Complete);
    QSignalSpy overflow(syncer, &Tebil::Cus::AbstractCusCon::overflowStateChanged);
    // A gain far beyond what the inputs can take overbooks input 0 on every device.
    syncer->setValue(GainPos, QVariant::fromValue(Tebik::CusConGainValue{false, 60.0}));
    ASSERT_TRUE(settle());
    EXPECT_GE(overflow.count(), 1);

    EXPECT_EQ(syncer->resourceStateFor(GainPos), (QSet<Tebik::Device *>{&dev(0), &dev(1), &dev(2)}));
    // Mute and level meter use the overbooked input too but do not contribute to its level, so
    // only the gain control names the devices.
    EXPECT_TRUE(syncer->resourceStateFor(MutePos).isEmpty()) << "a Mute control on the overbooked input";
    EXPECT_TRUE(syncer->resourceStateFor(MeterPos).isEmpty()) << "a level meter on the overbooked input";
    EXPECT_TRUE(syncer->resourceStateFor(DelayPos).isEmpty());

    const DeviceSyncer::OverflowLists &lists = syncer->overflowLists();
    ASSERT_EQ(lists.size(), 5);
    // The list is sorted by unique ID, which puts the first registered device last.
    EXPECT_EQ(lists.at(GainPos),
              (QList<Tebil::AbstractSyncManager *>{syncManager(1), syncManager(2), syncManager(0)}));
    EXPECT_TRUE(lists.at(MutePos).isEmpty());

    // Outside Complete the lists keep what they hold.
    dev(2).setOnline(false);
    // A gain of 0 would clear the overflow, but with one device offline the state is
    // PartiallyOffline and the lists are not recalculated, so all three entries stay.
    syncer->setValue(GainPos, QVariant::fromValue(Tebik::CusConGainValue{false, 0.0}));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(syncer->resourceStateFor(GainPos).contains(&dev(2)));
    EXPECT_EQ(syncer->overflowLists().at(GainPos).size(), 3);
}

TEST_F(SyncerOverflow, AConnectionToAnUnknownDeviceIsWarnedAbout)
{
    // An erased device leaves the controller, its connections stay in the definition.
    ZuvTest::RequestSpy spy(syncer->eraseFromDevice(&dev(2)));
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 3000));
    // The capture starts after the erase, so the warning checked below comes from the lookup
    // itself.
    LogCapture log;
    // The gain control still refers to the erased device. Its connection is skipped with a warning
    // instead of yielding a null device, and the other two have no overflow, so the set is empty.
    EXPECT_TRUE(syncer->resourceStateFor(GainPos).isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Device unique id 0x5eed0195 cannot be identified")));
    EXPECT_EQ(syncer->deviceForUniqueId(Uids[2]), nullptr);
    EXPECT_EQ(syncer->deviceForUniqueId(Uids[1]), &dev(1));
}

} // namespace
