// Where the components of a device disagree: preset lists, names, firmware.
#include "zuv/devicetable/deviceinconsistency.h"

#include "tebik/device/directlyconnecteddevice.h"

#include "devicetablefixture.h"

using namespace ZuvTest;
using Zuv::Sui::inconsistencyFlags;
using Zuv::Sui::isRepairNeeded;

namespace {

using Index = Tebik::PresetInfoList::Index;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DeviceInconsistency : public DeviceTableFixture
{
};

TEST_F(DeviceInconsistency, NamesAndListsOfTheComponentsAreCompared)
{
    // makeDevice() does not announce the device to the manager, so both devices can share the
    // fixture's default address.
    TableDevice *same = makeDevice({{273, 0x01000000, "Main"}, {273, 0x01000000, "Main"}});
    TableDevice *names = makeDevice({{273, 0x01000000, "Main"}, {273, 0x01000000, "Side"}});
    EXPECT_EQ(inconsistencyFlags(same), 0);
    EXPECT_FALSE(isRepairNeeded(same));
    EXPECT_EQ(inconsistencyFlags(names), Zuv::Sui::InconsistentNames);
    EXPECT_TRUE(isRepairNeeded(names));

    // No announcement has started a list read, so readLists() asks the syncer itself. Component 0
    // answers "A" and component 1 "B" for the same index, so the lists differ in a name alone.
    readLists(same, {{{Index(0, false, 0), "A"}}, {{Index(0, false, 0), "B"}}});
    EXPECT_EQ(inconsistencyFlags(same), Zuv::Sui::InconsistentPresetLists);
}

TEST_F(DeviceInconsistency, FirmwareCountsOnlyOnDirectlyConnectedDevices)
{
    TableDevice *simulated = makeDevice({{273, 0x01020000, "Main"}, {273, 0x01030000, "Main"}});
    EXPECT_EQ(inconsistencyFlags(simulated), 0);

    Tebik::DirectlyConnectedDevice direct(&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.182"))),
                                          ScriptedCommunicator::kUid, 1);
    Tebik::DeviceData data;
    // Names and firmware both differ, so the expected value is the two flags joined by OR: one
    // finding must not hide the other.
    data << makeBlock({273, 0x01020000, "Main"}) << makeBlock({273, 0x01030000, "Other"});
    direct.init(data, nullptr, nullptr, 2, {}, nullptr);
    EXPECT_EQ(inconsistencyFlags(&direct), Zuv::Sui::InconsistentNames | Zuv::Sui::InconsistentFirmware);
}

TEST_F(DeviceInconsistency, OneComponentInvalidDataOrNoDeviceIsConsistent)
{
    TableDevice *single = makeDevice({{273, 0x01020000, "Main"}});
    EXPECT_EQ(inconsistencyFlags(single), 0);
    // Without blocks there is no first block to take a type from, so TableDevice uses type 0 and
    // the user-base syncer.
    TableDevice *noData = makeDevice({});
    EXPECT_EQ(inconsistencyFlags(noData), 0);
    EXPECT_EQ(inconsistencyFlags(nullptr), 0);
    EXPECT_FALSE(isRepairNeeded(nullptr));
}

} // namespace
