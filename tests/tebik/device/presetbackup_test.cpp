// Saving a device's presets before a firmware update and writing them back,
// through the preset list syncer of a scripted device whose preset reads
// return real preset images.
#include "tebik/device/firmware/presetbackup.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/presetuploadscheduler.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"

#include "logcapture.h"
#include "syncerdevice.h"

#include <QSignalSpy>

using Tebik::PresetBackup;
using Tebik::PresetInfoList;
using ZuvTest::hex;
using ZuvTest::pump;

namespace {

using Index = PresetInfoList::Index;

class PresetBackupTest : public ::testing::Test
{
protected:
    PresetBackupTest()
        : converter(Tebik::makeBinaryConverter(&repository))
    {
        device.uid = ZuvTest::ScriptedCommunicator::kUid;
        device.rawRetrievals = false;
        device.setBinaryConverter(converter.get());
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    void loadList(const QList<Index> &indexes)
    {
        syncer->retrievePresetList();
        pump();
        side.block(QStringLiteral("list"), ZuvTest::listBlock(indexes));
        side.timeout(QStringLiteral("active"));
        side.newKinds();
    }

    QByteArray image(const QString &name) const
    {
        const std::unique_ptr<Tebik::DPreset> preset = repository.createOwnedPreset(6500);
        return converter->patchPresetName(converter->treeToBinary(*preset), name);
    }

    //! Downloads the live preset and the listed ones, each answered with an image of its own name.
    void downloadAll(PresetBackup &backup, int listed)
    {
        backup.download(syncer, 254);
        pump();
        for (int i = 0; i <= listed; ++i)
            side.block(QStringLiteral("read"), image(QStringLiteral("P%1").arg(i)));
    }

    //! Store indexes of the queued store commands, in order.
    QList<Index> storedIndexes() const
    {
        QList<Index> indexes;
        for (const ZuvTest::TestDevice::SubmittedPreset &s : device.submittedPresets)
            indexes.append(s.index);
        return indexes;
    }

    Tebil::DCRUniversal repository;
    std::unique_ptr<Tebik::BinaryConverter> converter;
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.130"))), 1};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    ZuvTest::ScriptedAnswers side{communicator};
};

TEST_F(PresetBackupTest, DownloadsTheLiveSlotThenEveryListedPresetInOrder)
{
    loadList({{3, true, 0}, {5, true, 0}, {9, true, 0}});
    PresetBackup backup;
    EXPECT_TRUE(backup.isEmpty());
    QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
    QSignalSpy progress(&backup, &PresetBackup::operationProgressed);

    backup.download(syncer, 254);
    pump();
    EXPECT_EQ(backup.total(), 4);
    side.block(QStringLiteral("read"), image(QStringLiteral("live")));
    side.block(QStringLiteral("read"), image(QStringLiteral("first")));
    // The third retrieval half done after two finished: (4 - 2 + 0.5) / 4.
    progress.clear();
    communicator.reportProgress(communicator.queued.last(), 0.5);
    pump();
    ASSERT_EQ(progress.count(), 1);
    EXPECT_DOUBLE_EQ(progress.takeFirst().at(0).toDouble(), 0.625);
    side.block(QStringLiteral("read"), image(QStringLiteral("second")));
    side.block(QStringLiteral("read"), image(QStringLiteral("third")));

    ASSERT_EQ(finished.count(), 1);
    const QList<QPair<Index, std::optional<quint8>>> expected{
        {{255, false, 0}, 254}, {{3, true, 0}, 254}, {{5, true, 0}, 254}, {{9, true, 0}, 254}};
    EXPECT_EQ(device.retrievals, expected);
    ASSERT_NE(backup.activePreset(), nullptr);
    EXPECT_EQ(backup.activePreset()->parent(), &backup);
    QStringList names;
    for (const Tebik::DPreset *p : backup.presets()) {
        names.append(Tebik::deviceNameOf(*p));
        EXPECT_EQ(p->parent(), &backup);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_FALSE(backup.isEmpty());
}

TEST_F(PresetBackupTest, AFailedRetrievalEndsTheDownloadKeepingWhatCame)
{
    loadList({{3, true, 0}, {5, true, 0}});
    PresetBackup backup;
    QSignalSpy failed(&backup, &PresetBackup::downloadFailed);
    QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
    backup.download(syncer, 254);
    pump();
    side.block(QStringLiteral("read"), image(QStringLiteral("live")));
    side.timeout(QStringLiteral("read"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0) << "nothing is read after the failure";
    EXPECT_NE(backup.activePreset(), nullptr);
}

TEST_F(PresetBackupTest, AnEmptyListGivesABackupOfTheLivePresetOnly)
{
    loadList({});
    PresetBackup backup;
    QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
    downloadAll(backup, 0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(backup.total(), 1);
    EXPECT_TRUE(backup.presets().isEmpty());
    EXPECT_FALSE(backup.isEmpty());
}

TEST_F(PresetBackupTest, RestoreOverwritesListedPositionsAndStoresTheRestInFreeSlots)
{
    loadList({{3, true, 0}, {5, true, 0}, {9, true, 0}});
    PresetBackup backup;
    downloadAll(backup, 3);
    // After the update the device lists only two presets.
    loadList({{0, true, 0}, {1, true, 0}});
    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);

    backup.restore(syncer);
    pump();
    // The third preset goes to a free user slot, as the list holds user presets only.
    EXPECT_EQ(storedIndexes(), (QList<Index>{{255, false, 0}, {0, true, 0}, {1, true, 0}, {2, true, 0}}));
    for (int i = 0; i < 3; ++i) {
        side.ok(QStringLiteral("store"));
        EXPECT_EQ(finished.count(), 0);
    }
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(PresetBackupTest, TheFirstFailedRestoreAbortsTheOthersAndIsReportedOnce)
{
    loadList({{3, true, 0}, {5, true, 0}, {9, true, 0}});
    PresetBackup backup;
    downloadAll(backup, 3);
    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    backup.restore(syncer);
    pump();
    ASSERT_EQ(side.pending(QStringLiteral("store")), 4);

    side.ok(QStringLiteral("store"));
    const int cancelledBefore = communicator.cancelled.size();
    side.timeout(QStringLiteral("store"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(backup.remaining(), -1);
    EXPECT_EQ(communicator.cancelled.size() - cancelledBefore, 2) << "the two unanswered stores are withdrawn";
    // Late answers change nothing.
    side.ok(QStringLiteral("store"));
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(PresetBackupTest, NoFreeSlotForARestoredPresetFailsTheRestore)
{
    loadList({{3, true, 0}, {5, true, 0}});
    PresetBackup backup;
    downloadAll(backup, 2);
    loadList({{0, true, 0}});
    // Every other user position of bank 0 is taken by reservations.
    for (int p = 1; p < 255; ++p)
        syncer->scheduleFreeIndex(1);
    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    const int cancelledBefore = communicator.cancelled.size();
    ZuvTest::LogCapture log;

    backup.restore(syncer);
    pump();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(communicator.cancelled.size() - cancelledBefore, 2) << "the live slot and the overwrite are withdrawn";
    EXPECT_EQ(side.pending(QStringLiteral("store")), 0) << "withdrawn before they left";
    pump();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("failed to find free PresetIndex")), 1);
}

} // namespace
