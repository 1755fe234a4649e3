// Renaming a stored preset: read, patch the name, write back, and recall it
// silently when the device is running it.
#include "tebik/device/presets/renamepresetrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/tree/dpreset.h"

#include "logcapture.h"
#include "syncerdevice.h"

using Tebik::AbstractRequest;
using Tebik::PresetInfoList;
using Tebik::RenamePresetRequest;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

using Index = PresetInfoList::Index;

// Gives the device a syncer, a converter and an image named "Old name", and leaves the tests to
// play the device by answering its queued commands by kind.
class RenamePreset : public ::testing::Test
{
protected:
    RenamePreset()
        : converter(Tebik::makeBinaryConverter(&repository))
    {
        device.uid = ZuvTest::ScriptedCommunicator::kUid;
        device.setBinaryConverter(converter.get());
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
        const std::unique_ptr<Tebik::DPreset> preset = repository.createOwnedPreset(6500);
        image = converter->patchPresetName(converter->treeToBinary(*preset), QStringLiteral("Old name"));
    }

    //! The name in the image the device was sent.
    QString storedName(const Tebik::DeviceCommand &store) const
    {
        // Decodes the block the store carried and reads the name from the tree, so the check
        // doesn't depend on where the name lies in the image.
        return Tebik::deviceNameOf(*converter->binaryToTree(store.blockData));
    }

    // Declared before converter, which is built from its address, and so destroyed after it. The
    // communicator precedes device and side for the same reason.
    Tebil::DCRUniversal repository;
    std::unique_ptr<Tebik::BinaryConverter> converter;
    QByteArray image;
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.73"))), 1};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    ZuvTest::ScriptedAnswers side{communicator};
};

TEST_F(RenamePreset, PresetNotRunningIsReadPatchedAndWrittenBack)
{
    // The running preset is {1, true, 0} and the rename is for {4, true, 0}, so no recall may
    // follow the store.
    syncer->setActivePresetReference({1, true, 0}, {1, false, 0}, false);
    auto *rename = new RenamePresetRequest(&device, QStringLiteral("New name"), {4, true, 0});
    RequestSpy spy(rename);
    // The test doesn't call start(); the read is queued by the time the pump returns.
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{"read"});
    const Tebik::DeviceCommand read = side.take(QStringLiteral("read"));
    EXPECT_EQ(ZuvTest::headOf(read)->component(), 0);
    communicator.answer(read, 0, image);
    pump();
    // The read counts for half of the work, with the store still to come.
    EXPECT_DOUBLE_EQ(spy.progressed.value(spy.progressed.size() - 1), 0.5);
    EXPECT_EQ(side.newKinds(), QStringList{"store"});
    const Tebik::DeviceCommand store = side.take(QStringLiteral("store"));
    EXPECT_EQ(storedName(store), QStringLiteral("New name"));
    // A block start: the image size, then the index.
    EXPECT_EQ(ZuvTest::headOf(store)->payload().mid(4, 4), ZuvTest::hex("01 00 04 00"));
    communicator.answer(store);
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);
    EXPECT_TRUE(side.newKinds().isEmpty());
}

TEST_F(RenamePreset, RunningPresetIsRecalledSilentlyKeepingLiveChanges)
{
    for (bool dirty : {true, false}) {
        SCOPED_TRACE(dirty);
        // The running preset is now the one being renamed, so the store must be followed by a
        // recall.
        syncer->setActivePresetReference({4, true, 0}, {4, false, 0}, dirty);
        auto *rename = new RenamePresetRequest(&device, QStringLiteral("Live"), {4, true, 0});
        RequestSpy spy(rename);
        pump();
        communicator.answer(side.take(QStringLiteral("read")), 0, image);
        pump();
        side.ok(QStringLiteral("store"));
        EXPECT_DOUBLE_EQ(spy.progressed.value(spy.progressed.size() - 1), 0.98);
        // newKinds() was last called in the pass before, so this lists the commands of this pass
        // alone. The active query is queued along with the recall, without waiting for its answer.
        EXPECT_EQ(side.newKinds(), (QStringList{"read", "store", "recall", "active"}));
        const Tebik::DeviceCommand recall = side.take(QStringLiteral("recall"));
        // The first payload byte is 1 without live changes and 9, which is 1 + 8, when there are
        // live changes to keep.
        EXPECT_EQ(ZuvTest::headOf(recall)->payload().at(0), char(dirty ? 9 : 1));
        EXPECT_EQ(spy.finished, 0);
        communicator.answer(recall);
        pump();
        EXPECT_EQ(spy.finished, 1);
        EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);
        // The rename ended without waiting for this query. Answering it here leaves nothing open
        // for the next pass, where take() would otherwise hand out this older command first.
        side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({4, true, 0}, {4, false, 0}, dirty));
    }
}

TEST_F(RenamePreset, FailuresOfTheReadOrOfThePatchEndTheRename)
{
    auto *timedOut = new RenamePresetRequest(&device, QStringLiteral("x"), {2, true, 0});
    RequestSpy timedOutSpy(timedOut);
    pump();
    side.timeout(QStringLiteral("read"));
    EXPECT_EQ(timedOutSpy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::TimedOut});

    // Starts after the timeout case, so the count of 1 below belongs to the broken image alone.
    ZuvTest::LogCapture log;
    auto *broken = new RenamePresetRequest(&device, QStringLiteral("x"), {2, true, 0});
    RequestSpy brokenSpy(broken);
    pump();
    // The read itself succeeds but delivers just the first 40 bytes of the image, so the failure
    // comes from the patch step and carries Error, not TimedOut.
    communicator.answer(side.take(QStringLiteral("read")), 0, image.left(40));
    pump();
    EXPECT_EQ(brokenSpy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Failed to patch the name of the received preset:")), 1);
    // pending() counts without adding a test failure, unlike take(). A store after a failed patch
    // would overwrite the preset on the device.
    EXPECT_EQ(side.pending(QStringLiteral("store")), 0);
}

} // namespace
