// The device lists of the custom-control editors and windows over the real
// device and custom-control managers, with simulated amplifiers handed to the
// device manager directly (its exchanger bound to 127.0.0.116).
#include "localampfixture.h"

#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace LocalAmps;
using Tebil::Cus::DeviceSelectionModel;
using Tebil::Cus::DevicesContainedInDescModel;
using Tebil::Cus::DevicesContainedModel;
using Tester = QAbstractItemModelTester;

namespace {

// Reads Qt::UserRole of column 0 row by row, so the result also shows the row order. A row without
// a number in that role would read as 0, because toUInt() on an invalid variant gives 0.
QList<uint> uniqueIds(const QAbstractItemModel &model)
{
    QList<uint> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(Qt::UserRole).toUInt());
    return ids;
}

QStringList texts(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data().toString());
    return result;
}

class DeviceLists : public LocalAmpFixture
{
};

// The amplifier with ID 30 is there before the model, so it gets a row but no deviceFound. IDs 10
// and 20 come later and are announced, 5 and 6 are filtered out, and handing in ten a second time
// changes nothing. That gives three rows but only two signals.
TEST_F(DeviceLists, SelectionListsSupportingDevicesByUniqueIdAndAnnouncesEachOnce)
{
    add(makeAmp2(30));
    DeviceSelectionModel selection(&deviceManager);
    // The tester has to exist before the rows change: in Fatal mode it aborts the run as soon as
    // an insertion or removal breaks the item model contract.
    Tester tester(&selection, Tester::FailureReportingMode::Fatal);
    QSignalSpy found(&selection, &DeviceSelectionModel::deviceFound);

    Tebik::Device &ten = add(makeAmp2(10));
    add(makeModule(20));
    // Type 154 below the custom-control firmware, and a type that never carries controllers.
    add(makeModule(5, 154, Tebik::FirmwareVersionNumber(0, 101, 0, 0)));
    add(makeModule(6, 153));
    deviceManager.addDevice(&ten);

    EXPECT_EQ(uniqueIds(selection), (QList<uint>{10, 20, 30}));
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(selection.index(0, 0).data().toString(), ten.name());
    EXPECT_EQ(selection.deviceByUniqueId(10), &ten);
    EXPECT_EQ(selection.deviceByUniqueId(5), nullptr);
    EXPECT_FALSE(selection.index(0, 0).data(Qt::ToolTipRole).isValid());
}

// Sorting by ID must be stable. ID 3 arrives last but takes row 0, which moves the two sevens to
// rows 1 and 2 in their order of arrival, and a lookup by 7 returns the earlier one.
TEST_F(DeviceLists, SelectionKeepsDevicesOfEqualIdsInOrderOfArrival)
{
    DeviceSelectionModel selection(&deviceManager);
    Tebik::Device &first = add(makeAmp2(7));
    Tebik::Device &second = add(makeAmp2(7));
    add(makeAmp2(3));
    ASSERT_EQ(selection.rowCount(), 3);
    EXPECT_EQ(selection.devices().at(1), &first);
    EXPECT_EQ(selection.devices().at(2), &second);
    EXPECT_EQ(selection.deviceByUniqueId(7), &first);
}

TEST_F(DeviceLists, DescriptionDevicesFollowTheIdSetAndPickUpDevicesFoundLater)
{
    Tebik::Device &ten = add(makeAmp2(10));
    DeviceSelectionModel selection(&deviceManager);
    DevicesContainedInDescModel model(&selection);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    QSignalSpy online(&model, &DevicesContainedInDescModel::controlledDevOnlineStateChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Zero is an ordinary ID here and gets its own row. Setting the same set again must leave the
    // rows alone, so the insertion count stays at 1 and nothing is removed.
    model.setDeviceIds({0});
    EXPECT_EQ(texts(model), QStringList{"ID 0x00000000 (not found)"});
    model.setDeviceIds({0});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);

    // The rows are sorted by ID whatever order the set was given in, so 10 precedes 40. The
    // missing device is shown in hexadecimal (40 is 0x28) and is left out of devices(). Changing
    // the set does not count as a change of online state.
    model.setDeviceIds({40, 10});
    EXPECT_EQ(uniqueIds(model), (QList<uint>{10, 40}));
    EXPECT_EQ(texts(model), (QStringList{ten.name(), "ID 0x00000028 (not found)"}));
    EXPECT_EQ(model.devices(), std::vector<Tebik::Device *>{&ten});
    EXPECT_EQ(online.count(), 0);

    static_cast<Tebik::MockDevice &>(ten).setOnline(false);
    EXPECT_EQ(online.count(), 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The device fills its placeholder row in place: one dataChanged for row 1, with no row
    // inserted. Its appearance also counts as a change of online state, which takes the counter
    // from 1 to 2.
    Tebik::Device &forty = add(makeAmp2(40));
    EXPECT_EQ(online.count(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.devices(), (std::vector<Tebik::Device *>{&ten, &forty}));
    static_cast<Tebik::MockDevice &>(forty).setOnline(false);
    EXPECT_EQ(online.count(), 3);

    // A device no longer listed is no longer followed.
    model.setDeviceIds({40});
    // If the connection to ten were still alive, this would raise the counter to 4.
    static_cast<Tebik::MockDevice &>(ten).setOnline(true);
    EXPECT_EQ(online.count(), 3);
    EXPECT_EQ(uniqueIds(model), QList<uint>{40});
}

class ContainedDevices : public LocalAmpFixture
{
protected:
    // Deliberately out of ascending order, so that a list sorted by unique ID can be told apart
    // from one in order of arrival: sorted, the second entry comes first and the first comes last.
    static constexpr quint32 Ids[] = {0x5EED0413u, 0x5EED0411u, 0x5EED0412u};

    ContainedDevices()
    {
        std::vector<Tebik::CusConCtlDefinition> controls;
        // One control is connected to all three devices, so the definition declares three even
        // while fewer have been handed over.
        controls.push_back(ManagerTest::control(
            "Level", Tebik::CusConCtlType::Gain,
            {{Ids[0], inputAddr(0)}, {Ids[1], inputAddr(0)}, {Ids[2], inputAddr(0)}}));
        def = ManagerTest::definition("room-4", QStringLiteral("Room"), std::move(controls));
    }

    //! An amplifier carrying the controller, handed to the device manager.
    Tebik::Device &addCarrier(quint32 uniqueId)
    {
        std::unique_ptr<ManagerTest::Amp2> amp = makeAmp2(uniqueId);
        // The controller has to be on the amplifier before the device manager gets it, since add()
        // takes over ownership and the device is to be discovered already carrying it.
        ManagerTest::install(*amp, def);
        return add(std::move(amp));
    }

    // A syncer can exist before its definition has been read, so the wait also looks for the three
    // declared devices. The lookup is repeated afterwards, and a null result lets the caller's
    // ASSERT_TRUE end the test.
    Tebil::Cus::DeviceSyncer *awaitSyncer(int devices)
    {
        ZuvTest::waitUntil(
            [&] {
                Tebil::Cus::DeviceSyncer *s = cus.syncer("room-4");
                return s && s->devices().size() == devices && s->definition().nDevicesInvolved == 3;
            },
            5000);
        Tebil::Cus::DeviceSyncer *s = cus.syncer("room-4");
        return s && s->devices().size() == devices ? s : nullptr;
    }

    std::shared_ptr<Tebik::CusConDefinition> def;
};

TEST_F(ContainedDevices, CountTheMissingDevicesUntilTheLastIsDiscovered)
{
    Tebik::Device &a = addCarrier(Ids[0]);
    Tebik::Device &b = addCarrier(Ids[1]);
    Tebil::Cus::DeviceSyncer *syncer = awaitSyncer(2);
    ASSERT_TRUE(syncer);

    DevicesContainedModel model(syncer);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    // Three declared minus two found leaves one missing, shown as an extra last row. Device b
    // comes first because its ID ends in 0411 and that of a in 0413.
    EXPECT_EQ(texts(model), (QStringList{b.name(), a.name(), "1 device(s) missing"}));
    EXPECT_EQ(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(),
              Tebil::Cus::toneColour(Tebil::Cus::TextTone::Alert));
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    static_cast<Tebik::MockDevice &>(a).setOnline(false);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
              Tebil::Cus::toneColour(Tebil::Cus::TextTone::Alert));
    static_cast<Tebik::MockDevice &>(a).setOnline(true);

    Tebik::Device &c = addCarrier(Ids[2]);
    ASSERT_TRUE(awaitSyncer(3));
    // The ID ending in 0412 sorts between the other two, so c becomes row 1, a moves to row 2 and
    // the extra row disappears.
    EXPECT_EQ(texts(model), (QStringList{b.name(), c.name(), a.name()}));
    EXPECT_EQ(model.missing(), 0);

    // The device discovered last follows its online state too.
    changed.clear();
    static_cast<Tebik::MockDevice &>(c).setOnline(false);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
}

// Four carriers against three declared make missing() 3 - 4 = -1. Only a positive number may
// produce the extra row, otherwise rowCount() would not match the four devices. The extra device
// has the highest ID and so takes row 3.
TEST_F(ContainedDevices, ShowNoExtraRowWhenMoreDevicesReportTheControllerThanDeclared)
{
    addCarrier(Ids[0]);
    addCarrier(Ids[1]);
    addCarrier(Ids[2]);
    Tebil::Cus::DeviceSyncer *syncer = awaitSyncer(3);
    ASSERT_TRUE(syncer);
    DevicesContainedModel model(syncer);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);

    Tebik::Device &extra = addCarrier(0x5EED0414u);
    ASSERT_TRUE(awaitSyncer(4));
    EXPECT_EQ(model.missing(), -1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(3, 0).data().toString(), extra.name());
}

} // namespace
