// A store to a free slot, the list read after it and a rename, through the
// real UDP exchanger against a loopback device.
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/renamepresetrequest.h"
#include "tebik/preset/tree/dpreset.h"

#include "requestspy.h"
#include "syncerdevice.h"
#include "udpfixture.h"

#include <QSignalSpy>

using Tebik::AbstractRequest;
using Tebik::PresetInfoList;
using ZuvTest::RequestSpy;
using ZuvTest::waitUntil;

namespace {

// Given to both the fixture and the device under test, so that the two ends agree on the uid.
constexpr quint32 kUid = 0x5EED0079u;

class UdpPresetListSyncer : public ZuvTest::UdpExchangerFixture
{
protected:
    UdpPresetListSyncer()
        : UdpExchangerFixture(78, 79, kUid)
        , converter(Tebik::makeBinaryConverter(&repository))
    {
        device.uid = kUid;
        device.setBinaryConverter(converter.get());
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    // Declared before the converter, which is built from its address. Members are destroyed in
    // reverse order, so the device goes first, then the converter, then the repository. Moving
    // this line below the converter would leave the converter with a dead pointer during teardown.
    Tebil::DCRUniversal repository;
    std::unique_ptr<Tebik::BinaryConverter> converter;
    ZuvTest::SyncerDevice device{&exchanger, Tebik::ConnectionInfo(ip(79)), 1};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
};

TEST_F(UdpPresetListSyncer, StoredPresetShowsInTheListAndCanBeRenamed)
{
    const std::unique_ptr<Tebik::DPreset> preset = repository.createOwnedPreset(6500);
    udpDevice.readType = 3; // the list read after the store
    // Set before the store is submitted, because the syncer reads the list on its own once the
    // store is through. The one entry is position 0 with the up flag, the slot that the store is
    // expected to have picked.
    udpDevice.served = ZuvTest::listBlock({{0, true, 0}});
    QSignalSpy listed(syncer, &Tebik::PresetListSyncer::retrievedPresetList);

    AbstractRequest *store = syncer->submitPresetToFreeSlot(preset.get(), 1, false);
    RequestSpy stored(store);
    // The end of the store and the arrival of the list are separate events, so the wait needs both
    // before the checks below make sense.
    ASSERT_TRUE(waitUntil([&] { return stored.endings() == 1 && listed.count() == 1; }, 5000));
    ASSERT_EQ(stored.finished, 1);
    EXPECT_EQ(udpDevice.stored, converter->treeToBinary(*preset));
    ASSERT_EQ(syncer->presetInfoList().entries().size(), 1);
    EXPECT_EQ(syncer->presetInfoList().indexAt(0), (PresetInfoList::Index{0, true, 0}));
    // The slot was only held for the store in flight. Now that the list names it, a reservation
    // left here would show that the scheduler had not let go.
    EXPECT_TRUE(syncer->scheduler()->reserved().isEmpty());
    // The reference read after the list: position 0 of the live area is not the stored preset.
    ASSERT_TRUE(waitUntil([&] { return syncer->activeIndex().has_value(); }, 5000));

    // The rename reads the preset first, so the device now answers preset reads (type 6) with the
    // very bytes it was sent before.
    udpDevice.readType = 6;
    udpDevice.served = udpDevice.stored;
    auto *rename = new Tebik::RenamePresetRequest(&device, QStringLiteral("Balcony"), syncer->presetInfoList().indexAt(0));
    RequestSpy renamed(rename);
    ASSERT_TRUE(waitUntil([&] { return renamed.endings() == 1; }, 5000));
    ASSERT_EQ(renamed.finished, 1);
    // Judged by the bytes that the device holds after the rename, converted back to a tree, and
    // not just by the request having finished.
    EXPECT_EQ(Tebik::deviceNameOf(*converter->binaryToTree(udpDevice.stored)), QStringLiteral("Balcony"));
}

} // namespace
