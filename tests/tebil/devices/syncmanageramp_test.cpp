// The amplifier-module sync manager over a scripted device of type 65 whose
// preset reads give real presets: the user preset submission with its base
// preset, the device-data writes (master gain window, input, name), and the
// live preset rebuilt from the running and the base preset; then the master
// gain write reaching a loopback device over UDP.
#include "tebil/devices/syncmanageramp.h"

#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/submituserpresetrequest.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include "logcapture.h"
#include "syncfixture.h"
#include "udpfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace SyncTest;
using Tebil::LiveSyncer;
using Tebil::SyncCategory;
using Tebil::SyncManagerAmp;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;

namespace {

constexpr int AmpDeviceType = 65;

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

//! A stored base preset with a name.
std::unique_ptr<Tebik::DPreset> basePreset(const QString &name)
{
    std::unique_ptr<Tebik::DPreset> base = preset(6500);
    base->setValue(addr("/device/name"), name);
    return base;
}

//! A user preset that fits the base preset, without context.
std::unique_ptr<Tebik::DPreset> userPresetFor(const Tebik::DPreset &base, int basePosition)
{
    std::unique_ptr<Tebik::DPreset> user = preset(6501);
    Tebil::Pup::adaptUserPreset(*user, base);
    Tebil::Pup::setBasePresetName(*user, base.value(addr("/device/name")).toString(), basePosition);
    return user;
}

class AmpSync : public ::testing::Test
{
protected:
    AmpSync() : device(&communicator, "127.0.0.126", AmpDeviceType)
    {
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    SyncManagerAmp &m()
    {
        if (!manager)
            manager = std::make_unique<SyncManagerAmp>(live.get(), &device, nullptr);
        return *manager;
    }
    LinkState presetState() { return m().linkState(SyncCategory::Preset); }
    LinkState deviceDataState() { return m().linkState(SyncCategory::DeviceData); }
    quint16 gainValue(double gain) const
    {
        return quint16(live->description()->itemDescription(QStringLiteral("gain"))->binaryValue(gain));
    }
    //! The device reports its reference: running preset at \a running, derived from the base at \a base.
    void reportReference(Index running, Index base)
    {
        syncer->setActivePresetReference(running, base, false);
    }

    ZuvTest::ScriptedCommunicator communicator;
    PresetDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(6501);
    std::unique_ptr<SyncManagerAmp> manager;
    Tebil::SyncCategoryHold hold;
};

// --- user preset submission

TEST_F(AmpSync, AUserPresetWithItsContextIsUploadedAtOnce)
{
    std::unique_ptr<Tebik::DPreset> user = userPresetFor(*basePreset(QStringLiteral("Base")), 3);
    auto context = std::make_shared<Tebil::UserPresetContext>();
    context->setPreset(basePreset(QStringLiteral("Base")));
    user->setContext(context);

    auto *request = new Tebil::SubmitUserPresetRequest(std::move(user), syncer);
    ZuvTest::RequestSpy spy(request);
    pump();
    EXPECT_EQ(request->uploading(), 1);
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("store")});
    QSignalSpy progressed(request, &Tebik::AbstractRequest::progressed);
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(spy.finished, 1);
    EXPECT_DOUBLE_EQ(progressed.isEmpty() ? 1.0 : progressed.last().at(0).toDouble(), 1.0);
}

TEST_F(AmpSync, AUserPresetWithoutContextReadsItsBasePresetFirst)
{
    auto *request = new Tebil::SubmitUserPresetRequest(userPresetFor(*basePreset(QStringLiteral("Base")), 3), syncer);
    ZuvTest::RequestSpy spy(request);
    pump();
    EXPECT_EQ(request->uploading(), 0);
    const Tebik::DeviceCommand read = side.take(QStringLiteral("read"));
    ASSERT_TRUE(read.header);
    EXPECT_EQ(ZuvTest::headOf(read)->component(), 254);
    EXPECT_EQ(quint8(payloadOf(read).at(2)), 3) << "the base preset's position";
    EXPECT_EQ(side.pending(QStringLiteral("store")), 0);

    communicator.answer(read, 0, imageOf(*basePreset(QStringLiteral("Stored base"))));
    pump();
    EXPECT_DOUBLE_EQ(request->progress(), 0.5);
    EXPECT_EQ(request->uploading(), 1);
    ASSERT_TRUE(request->preset()->contains(Tebil::UserPresetContext::basePresetAddr()));
    const auto *context = static_cast<const Tebil::UserPresetContext *>(request->preset()->context().get());
    EXPECT_EQ(context->basePreset()->value(addr("/device/name")).toString(), QStringLiteral("Stored base"));
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(AmpSync, AFailedBaseReadReportsCode5AndRereadsTheList)
{
    QSignalSpy failures(&m(), &SyncManagerAmp::syncFailed);
    m().submitUserPreset(userPresetFor(*basePreset(QStringLiteral("Base")), 3));
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);
    side.newKinds();
    communicator.answerError(side.take(QStringLiteral("read")), 2);
    pump();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.first().at(0).value<Tebil::SyncFail>(), Tebil::ObtainBasePreset);
    EXPECT_EQ(failures.first().at(1).value<Tebik::AbstractRequest::FailureReason>(), Tebik::AbstractRequest::Rejected);
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("list")});
}

TEST_F(AmpSync, AFailedUploadReportsCode4)
{
    QSignalSpy failures(&m(), &SyncManagerAmp::syncFailed);
    std::unique_ptr<Tebik::DPreset> user = userPresetFor(*basePreset(QStringLiteral("Base")), 3);
    auto context = std::make_shared<Tebil::UserPresetContext>();
    context->setPreset(basePreset(QStringLiteral("Base")));
    user->setContext(context);
    m().submitUserPreset(std::move(user));
    pump();
    communicator.answerError(side.take(QStringLiteral("store")), 4);
    pump();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.first().at(0).value<Tebil::SyncFail>(), Tebil::UploadImportedPreset);
}

// --- device data

TEST_F(AmpSync, ListsItsCategoriesAndKnowsItsDeviceTypes)
{
    EXPECT_EQ(m().syncCategories(), (QList<int>{0, 1, 2, 4, 8, 5, 6, 7}));
    EXPECT_TRUE(SyncManagerAmp::isAmpDeviceType(65));
    EXPECT_FALSE(SyncManagerAmp::isAmpDeviceType(176));
}

TEST_F(AmpSync, ThePresetListIsInSyncOnlyOnceItWasRead)
{
    // Nothing may be recalled from or compared with an unread list.
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), OutOfSync);
    hold = Tebil::SyncCategoryHold({SyncCategory::PresetList}, &m());
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);
    EXPECT_EQ(side.pending(QStringLiteral("list")), 1);
    side.block(QStringLiteral("list"), ZuvTest::listBlock({{2, true, 0}}, 2));
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), InSync);
    EXPECT_EQ(syncer->presetInfoList().count(0), 1);
}

TEST_F(AmpSync, MasterGainChangesWithinOneWindowSendOneWriteWithTheNewestValues)
{
    m().resyncDeviceData(); // a simulated device: InSync at once
    QSignalSpy changed(&m(), &SyncManagerAmp::masterGainChanged);
    m().setMasterGain(-10.0, false);
    m().setMasterGain(-8.0, false);
    m().setMasterGain(-6.0, true);
    EXPECT_EQ(deviceDataState(), Syncing);
    EXPECT_TRUE(communicator.queued.isEmpty());

    // Device data arriving in the window keep what the user set.
    device.descriptions = {SyncManagerAmp::masterGainRecord(gainValue(-20.0), false)};
    Q_EMIT device.deviceDataChanged(&device);
    EXPECT_DOUBLE_EQ(m().masterGain(), -6.0);
    EXPECT_TRUE(m().mute());

    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !communicator.queued.isEmpty(); }, 1000));
    // Nothing may follow: a second write would leave one window after the first.
    QTest::qWait(SyncManagerAmp::MasterGainWindowMs * 3 / 2);
    ASSERT_EQ(device.submittedDeviceData.size(), 1);
    const QByteArray record = device.submittedDeviceData.first().extraBytes;
    EXPECT_EQ(record, SyncManagerAmp::masterGainRecord(gainValue(-6.0), true));
    EXPECT_EQ(record.left(2), hex("03 06"));
    EXPECT_EQ(record.mid(4), hex("01 00"));
    EXPECT_EQ(device.submittedDeviceData.first().flags, 0xFF);
    EXPECT_EQ(changed.count(), 0) << "only once the device accepted";

    communicator.answer(communicator.queued.first());
    pump();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.first().at(0).toDouble(), -6.0);
    EXPECT_TRUE(changed.first().at(1).toBool());
    EXPECT_EQ(deviceDataState(), InSync);
}

TEST_F(AmpSync, AGainChangeDuringARunningWriteReplacesIt)
{
    QSignalSpy failures(&m(), &SyncManagerAmp::syncFailed);
    m().setMasterGain(-10.0, false);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return communicator.queued.size() == 1; }, 1000));
    communicator.reportSent(communicator.queued.first());
    m().setMasterGain(-3.0, false);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return communicator.queued.size() == 2; }, 1000));
    EXPECT_EQ(communicator.cancelled.size(), 1);
    EXPECT_EQ(device.submittedDeviceData.last().extraBytes, SyncManagerAmp::masterGainRecord(gainValue(-3.0), false));
    EXPECT_EQ(failures.count(), 0) << "the replaced write reports nothing";
}

TEST_F(AmpSync, AFailedInputWriteKeepsDeviceDataOutOfSyncPastALaterNameWrite)
{
    m().resyncDeviceData(); // a simulated device: InSync at once
    QSignalSpy failures(&m(), &SyncManagerAmp::syncFailed);
    QSignalSpy inputs(&m(), &SyncManagerAmp::userInputChanged);
    m().setInputSelection(Tebik::UserInputType(2));
    pump();
    ASSERT_EQ(device.submittedDeviceData.size(), 1);
    EXPECT_EQ(device.submittedDeviceData.first().extraBytes, hex("01 04 02 00"));
    communicator.answerError(communicator.queued.last(), 3);
    pump();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.first().at(0).value<Tebil::SyncFail>(), Tebil::SelectInput);
    EXPECT_EQ(deviceDataState(), OutOfSync);
    EXPECT_EQ(m().userInput(), 2) << "kept, so that the next send repeats it";
    EXPECT_EQ(inputs.count(), 0);

    m().setDeviceName(QStringLiteral("Amp 2"));
    pump();
    EXPECT_EQ(device.submittedDeviceData.last().data.name(), QStringLiteral("Amp 2"));
    communicator.answer(communicator.queued.last());
    pump();
    EXPECT_EQ(deviceDataState(), OutOfSync);
}

TEST_F(AmpSync, AnAcceptedInputIsAnnounced)
{
    m().resyncDeviceData(); // a simulated device: InSync at once
    QSignalSpy inputs(&m(), &SyncManagerAmp::userInputChanged);
    m().setInputSelection(Tebik::UserInputType(17));
    pump();
    communicator.answer(communicator.queued.last());
    pump();
    ASSERT_EQ(inputs.count(), 1);
    EXPECT_EQ(inputs.first().at(0).toInt(), 17);
    EXPECT_EQ(deviceDataState(), InSync);
}

TEST_F(AmpSync, ASimulatedDeviceReloadsNoDeviceData)
{
    LogCapture log;
    m().resyncDeviceData();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Omitting device data reload for")));
    EXPECT_EQ(deviceDataState(), InSync);
    EXPECT_TRUE(communicator.queued.isEmpty());
}

TEST_F(AmpSync, NewUserPresetNamesBuildOnTheBaseNameOnlyInSync)
{
    live->setValue(addr("/device/base/name"), QStringLiteral("Club/Sub"));
    EXPECT_EQ(m().newUserPresetName(), QStringLiteral("My Preset"));
    m().setItemState(SyncCategory::Preset, InSync);
    EXPECT_EQ(m().newUserPresetName(), QStringLiteral("My Club_Sub"));
}

// --- the live preset

TEST_F(AmpSync, AnActivePresetChangeWhilePresetIsNotHeldReadsNothing)
{
    m().liveSyncer()->setState(LiveSyncer::Synced);
    reportReference({2, false, 0}, {2, false, 0});
    Q_EMIT syncer->activePresetChanged();
    pump();
    EXPECT_EQ(m().liveSyncer()->state(), LiveSyncer::NotSynced);
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
}

TEST_F(AmpSync, ARunningBasePresetBecomesAUserPresetNamingIt)
{
    reportReference({2, false, 0}, {2, false, 0});
    QSignalSpy started(&m(), &Tebil::AbstractSyncManager::presetSyncStarted);
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(presetState(), Syncing);
    const Tebik::DeviceCommand liveRead = side.take(QStringLiteral("read"));
    EXPECT_EQ(quint8(payloadOf(liveRead).at(2)), 255);
    communicator.answer(liveRead, 0, imageOf(*basePreset(QStringLiteral("Running"))));
    pump();
    const Tebik::DeviceCommand baseRead = side.take(QStringLiteral("read"));
    EXPECT_EQ(quint8(payloadOf(baseRead).at(2)), 2);
    communicator.answer(baseRead, 0, imageOf(*basePreset(QStringLiteral("Warm"))));
    pump();

    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(live->configTypeId(), 6501);
    EXPECT_EQ(live->value(addr("/device/base/name")).toString(), QStringLiteral("Warm"));
    EXPECT_EQ(live->value(addr("/device/base/preset-idx")).toInt(), 2);
    ASSERT_TRUE(m().userPresetContext()->basePreset());
    EXPECT_EQ(m().userPresetContext()->basePreset()->value(addr("/device/name")).toString(), QStringLiteral("Warm"));
    EXPECT_EQ(live->context(), std::static_pointer_cast<Tebik::PresetContext>(m().userPresetContext()));
}

TEST_F(AmpSync, ARunningUserPresetIsTakenOverWithTheBaseName)
{
    reportReference({0, true, 0}, {1, false, 0});
    const std::unique_ptr<Tebik::DPreset> base = basePreset(QStringLiteral("Warm"));
    std::unique_ptr<Tebik::DPreset> running = userPresetFor(*base, 1);
    running->setValue(addr("/device/name"), QStringLiteral("Mine"));
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    side.block(QStringLiteral("read"), imageOf(*running));
    side.block(QStringLiteral("read"), imageOf(*base));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(live->value(addr("/device/name")).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(live->value(addr("/device/base/name")).toString(), QStringLiteral("Warm"));
}

TEST_F(AmpSync, ARunningUserPresetOfAnotherStructureFails)
{
    LogCapture log;
    reportReference({0, true, 0}, {1, false, 0});
    const std::unique_ptr<Tebik::DPreset> base = basePreset(QStringLiteral("Warm"));
    std::unique_ptr<Tebik::DPreset> running = userPresetFor(*base, 1);
    running->setChildCount(addr("/device/input[0]"), QStringLiteral("eq"),
                           running->childCount(addr("/device/input[0]"), QStringLiteral("eq")) + 1);
    int failed = 0;
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
    pump();
    side.block(QStringLiteral("read"), imageOf(*running));
    side.block(QStringLiteral("read"), imageOf(*base));
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Preparing user preset failed:")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(presetState(), OutOfSync);
}

TEST_F(AmpSync, WithoutABaseReferenceTheResyncReadsItBeforeItCompares)
{
    // Its read lost, the attempt fails with the progress complete; answered, it goes on to
    // the live and base presets. Never a broken state: the reference was only not known.
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "lost");
        LogCapture log;
        int succeeded = 0;
        int failed = 0;
        m().resyncPreset([&] { ++succeeded; }, [&] { ++failed; }, false);
        pump();
        EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("active")});
        EXPECT_EQ(presetState(), Syncing);
        if (!answered) {
            side.timeout(QStringLiteral("active"));
            EXPECT_EQ(failed, 1);
            EXPECT_EQ(presetState(), OutOfSync);
            // Nothing is left reserved in the progress.
            const double left = m().syncProgress();
            EXPECT_TRUE(std::isnan(left) || left == 1.0) << left;
        } else {
            side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({2, false, 0}, {2, false, 0}, false));
            side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Running"))));
            side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Warm"))));
            EXPECT_EQ(succeeded, 1);
            EXPECT_EQ(failed, 0);
            EXPECT_EQ(presetState(), InSync);
            EXPECT_EQ(live->value(addr("/device/base/name")).toString(), QStringLiteral("Warm"));
        }
        EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Broken state")));
        EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
    }
}

TEST_F(AmpSync, AReferenceReadLostAfterTheListIsReadAgainByTheNextAttempt)
{
    // Right after discovery: the list read succeeds, the reference read that follows it is lost.
    LogCapture log;
    m().resyncPresetList();
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump();
    side.block(QStringLiteral("list"), ZuvTest::listBlock({{2, false, 0}}, 2));
    while (side.pending(QStringLiteral("active")) > 0)
        side.timeout(QStringLiteral("active"));
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), InSync);
    EXPECT_EQ(presetState(), OutOfSync);
    side.newKinds();

    // The retry of the held category.
    m().resyncCategories(false);
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("active")});
    side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({2, false, 0}, {2, false, 0}, false));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Running"))));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Warm"))));
    EXPECT_EQ(presetState(), InSync);
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Broken state")));
}

TEST_F(AmpSync, APresetHeldWhileTheListIsReadWaitsForTheReferenceThatFollowsIt)
{
    // As right after discovery: the device's list is being read when its preset is held.
    LogCapture log;
    m().resyncPresetList();
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump();
    EXPECT_EQ(presetState(), Syncing);
    side.block(QStringLiteral("list"), ZuvTest::listBlock({{2, false, 0}}, 2));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0) << "not before the reference is known";
    side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({2, false, 0}, {2, false, 0}, false));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Running"))));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Warm"))));
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(live->value(addr("/device/base/name")).toString(), QStringLiteral("Warm"));
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Broken state: No active base preset set")));
}

TEST_F(AmpSync, HoldingThePresetBeforeAnyReferenceReadsTheReferenceFirst)
{
    LogCapture log;
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("active")});
    EXPECT_EQ(presetState(), Syncing);
    side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({2, false, 0}, {2, false, 0}, false));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Running"))));
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Warm"))));
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(live->value(addr("/device/base/name")).toString(), QStringLiteral("Warm"));
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Broken state: No active base preset set")));
}

TEST_F(AmpSync, AFailedListReadBeforeTheReferenceFailsTheHeldPreset)
{
    m().resyncPresetList();
    int failed = 0;
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
    pump();
    side.timeout(QStringLiteral("list"));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(presetState(), OutOfSync);
}

TEST_F(AmpSync, AReferenceChangeDuringTheLiveReadFailsTheAttempt)
{
    LogCapture log;
    reportReference({2, false, 0}, {2, false, 0});
    int failed = 0;
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
    pump();
    reportReference({3, false, 0}, {3, false, 0});
    side.block(QStringLiteral("read"), imageOf(*basePreset(QStringLiteral("Running"))));
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Active preset state has changed during synchronisation process:")));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
}

TEST_F(AmpSync, AChangeDuringTheReferenceReadWaitsForIt)
{
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump(); // the hold's own attempt fails at once: no reference yet
    side.newKinds();
    m().recallPreset({2, false, 0});
    Q_EMIT syncer->activePresetChanged(); // a second change before the reference is known
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{QStringLiteral("recall"), QStringLiteral("active")}));
    EXPECT_EQ(presetState(), Syncing);
    side.ok(QStringLiteral("recall"));
    side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({2, false, 0}, {2, false, 0}, false));
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("read")}) << "the live preset once, when the reference is known";
}

TEST_F(AmpSync, StoringRecallsSilentlyUnlessTheActivePresetChangedMeanwhile)
{
    for (bool overtaken : {false, true}) {
        SCOPED_TRACE(overtaken ? "overtaken" : "alone");
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        manager.reset();
        m().storeUserPreset(QStringLiteral("Mine"));
        pump();
        EXPECT_EQ(presetState(), Syncing);
        EXPECT_EQ(live->value(addr("/device/name")).toString(), QStringLiteral("Mine"));
        if (overtaken)
            Q_EMIT syncer->activePresetChanged();
        answers.ok(QStringLiteral("store"));
        if (overtaken) {
            EXPECT_EQ(answers.pending(QStringLiteral("recall")), 0);
            EXPECT_EQ(presetState(), OutOfSync) << "busy ended with the change";
            continue;
        }
        const Tebik::DeviceCommand recall = answers.take(QStringLiteral("recall"));
        EXPECT_EQ(recalledIndex(recall), device.submittedPresets.last().index);
        EXPECT_EQ(quint8(payloadOf(recall).at(0)), 1) << "silent";
        communicator.answer(recall);
        pump();
        answers.payload(QStringLiteral("active"), ZuvTest::activeAnswer({0, true, 0}, {2, false, 0}, false));
        EXPECT_EQ(presetState(), InSync);
    }
}

TEST_F(AmpSync, NoFreeSlotEndsTheStoreBeforeTheExceptionLeaves)
{
    const QByteArray image = imageOf(*preset(6501));
    for (int i = 0; i < 255; ++i)
        m().submitBinaryPreset({image}, 1);
    EXPECT_THROW(m().storeUserPreset(QStringLiteral("One too many")), Tebik::SchedulePresetIdxFailed);
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), OutOfSync);
    EXPECT_EQ(presetState(), OutOfSync) << "not left Syncing";
}

TEST_F(AmpSync, TheLivePresetGoesToTheRunningSlot)
{
    m().submitLivePreset();
    pump();
    EXPECT_EQ(presetState(), Syncing);
    ASSERT_EQ(device.submittedPresets.size(), 1);
    EXPECT_EQ(device.submittedPresets.first().index, (Index{255, true, 0}));
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(m().liveSyncer()->state(), LiveSyncer::Synced);
}

// --- over UDP

class AmpOverUdp : public ZuvTest::UdpExchangerFixture
{
protected:
    static constexpr quint32 kUid = 0x5EED0126u;

    AmpOverUdp() : UdpExchangerFixture(126, 127, kUid) {}

    void SetUp() override
    {
        UdpExchangerFixture::SetUp();
        device = new Tebik::DirectlyConnectedDevice(&exchanger, Tebik::ConnectionInfo(ip(127)), kUid, 1, &owner);
        Tebik::DeviceData::Block block{};
        block[0] = AmpDeviceType;
        device->init(Tebik::DeviceData({block}), &converter(), nullptr, 1, {QByteArray()},
                     new Tebik::PresetListSyncerUserBase(device));
        manager = std::make_unique<SyncManagerAmp>(live.get(), device, nullptr);
    }

    QObject owner;
    Tebik::DirectlyConnectedDevice *device = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(6501);
    std::unique_ptr<SyncManagerAmp> manager;
};

TEST_F(AmpOverUdp, TheMasterGainRecordReachesTheDevice)
{
    QSignalSpy changed(manager.get(), &SyncManagerAmp::masterGainChanged);
    manager->setMasterGain(-12.0, true);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return changed.count() == 1; }, 3000));
    const quint16 value =
        quint16(live->description()->itemDescription(QStringLiteral("gain"))->binaryValue(-12.0));
    const QByteArray record = SyncManagerAmp::masterGainRecord(value, true);
    const bool delivered = std::any_of(udpDevice.received.cbegin(), udpDevice.received.cend(),
                                       [&](const auto &r) { return r.data.contains(record); });
    EXPECT_TRUE(delivered);
}

} // namespace
