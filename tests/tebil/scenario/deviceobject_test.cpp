/*
 * Checks scenario device objects against the database rows behind them: the device row, its
 * optional dsp and device_dab rows, and the routes that touch it. The fixture tests add rows
 * through the World helpers, which return ids, look the object up by id, act on it, and compare
 * its signals and getters with plain SQL reads. Edited column values are flushed with
 * manager->flushChanges() before SQL reads them back, while removals and the first dab row show in
 * the tables without it. The last two tests work without the fixture, one on a file of an older
 * version and one on text helpers.
 */
#include "deviceworld.h"
#include "scenariodbfixture.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/file/scenariofile.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlQuery>

using DeviceWorld::World;
using Tebil::DeviceObject;

namespace {

class DeviceObjectTest : public World
{
protected:
    //! Every dsp row as text, to see that nothing touched the table.
    QString dspTable() const
    {
        QSqlQuery query(manager->database());
        // The fixed order makes two snapshots comparable as text: they differ only if a row was
        // added, removed or changed.
        query.exec(QStringLiteral("SELECT * FROM dsp ORDER BY id"));
        QStringList rows;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char(';'));
    }
};

TEST_F(DeviceObjectTest, ADeviceWithoutDspRowReadsNotSetAndLeavesTheDspTableAlone)
{
    // This amplifier is there so that the dsp table is not empty. Otherwise the comparison of the
    // table before and after would prove little.
    const int amp = addDevice(4, QStringLiteral("With DSP"), {{"device_type_id", 176}, {"vendor_id", 4}, {"model_id", 1}});
    const int group = addDevice(3, QStringLiteral("Group"));
    // The local variable hides the method of the same name, hence the explicit this.
    DeviceObject *device = this->device(group);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->dspId(), -1);
    // Without a dsp row the getters answer with fixed defaults, and deviceIdentity() has to repeat
    // the same ones: type 0, vendor 255, model 0. The category still comes from the device row.
    EXPECT_EQ(device->deviceTypeId(), 0);
    EXPECT_EQ(device->vendorId(), 255);
    EXPECT_FALSE(device->uniqueId().has_value());
    EXPECT_EQ(device->typeIdText(), QStringLiteral("0x??:????:????"));
    const Tebil::DeviceIdentity identity = device->deviceIdentity();
    EXPECT_EQ(identity.category, 3);
    EXPECT_EQ(identity.vendorId, 255);
    EXPECT_EQ(identity.deviceTypeId, 0);
    EXPECT_EQ(identity.modelId, 0);

    const QString before = dspTable();
    QSignalSpy named(device, &DeviceObject::nameChanged);
    device->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(named.count(), 1);
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM device WHERE id = %1").arg(group)).toString(),
              QStringLiteral("Renamed"));
    device->remove();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM device WHERE id = %1").arg(group)).toInt(), 0);
    EXPECT_EQ(dspTable(), before);
    // The text holds vendor, type and model in hexadecimal with leading zeros: 4 gives 04, 176
    // gives 00b0 and 1 gives 0001.
    EXPECT_EQ(this->device(amp)->typeIdText(), QStringLiteral("0x04:00b0:0001"));
}

TEST_F(DeviceObjectTest, DspColumnsReadTyped)
{
    const int id = addDevice(4, QStringLiteral("Amp"),
                             {{"device_type_id", 176}, {"vendor_id", 4}, {"model_id", 1}, {"unique_id", 4000000000LL},
                              {"master_gain", -3.5}, {"user_input", 2}, {"filter_state", 2}});
    DeviceObject *device = this->device(id);
    EXPECT_GE(device->dspId(), 0);
    EXPECT_EQ(device->deviceTypeId(), 176);
    EXPECT_EQ(device->vendorId(), 4);
    ASSERT_TRUE(device->uniqueId().has_value());
    EXPECT_EQ(*device->uniqueId(), 4000000000u);
    EXPECT_DOUBLE_EQ(device->masterGain(), -3.5);
    EXPECT_EQ(device->userInput(), 2);
    EXPECT_EQ(device->filterState(), 2);
    EXPECT_EQ(device->value(QStringLiteral("calc.filter_state_eff")).toInt(), 2);
    EXPECT_TRUE(device->value(QStringLiteral("calc.is_preset_modified")).toBool());
    // An unknown name in the calc group yields an invalid QVariant, which lets a caller tell it
    // from a computed value of 0 or false.
    EXPECT_FALSE(device->value(QStringLiteral("calc.no_such_value")).isValid());
    const Tebil::DeviceIdentity identity = device->deviceIdentity();
    EXPECT_EQ(identity.category, 4);
    EXPECT_EQ(identity.vendorId, 4);
    EXPECT_EQ(identity.deviceTypeId, 176);
    EXPECT_EQ(identity.modelId, 1);
}

TEST_F(DeviceObjectTest, AnIllegalUserInputReadsZeroWithOneWarningPerRead)
{
    const struct {
        qlonglong stored;
        int read;
        // The legal range is 0 to 255 with both ends included. -1 has to read as 0 and not as 255,
        // which a mere narrowing to eight bits would give.
        int warnings;
    } cases[] = {{256, 0, 1}, {-1, 0, 1}, {255, 255, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const int id = addDevice(0, QStringLiteral("In %1").arg(c.stored),
                                 {{"device_type_id", 64}, {"user_input", c.stored}});
        DeviceObject *device = this->device(id);
        // A new capture for each case, so the count starts at zero. The getter is read twice and
        // each read warns again: 256 gives 2 warnings in total, 255 gives none.
        ZuvTest::LogCapture log;
        EXPECT_EQ(device->userInput(), c.read);
        EXPECT_EQ(device->userInput(), c.read);
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Ignoring illegal UserInput")), 2 * c.warnings);
        if (c.warnings) {
            EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("in \"In %1\"").arg(c.stored)));
        }
    }
}

TEST_F(DeviceObjectTest, ANewFilterStateAnnouncesTheEffectiveStateAndAnEqualOneNothing)
{
    const int id = addDevice(4, QStringLiteral("Amp"), {{"device_type_id", 176}, {"filter_state", 1}});
    DeviceObject *device = this->device(id);
    QSignalSpy changed(device, &Tebil::AbstractPersistentObject::somethingChanged);
    // One write changes two columns for listeners: the stored one and the computed one that
    // depends on it. The names are sorted because the order of the signals is not part of the
    // rule.
    device->setFilterState(Tebil::Dad::NotReproducible);
    QStringList columns;
    for (const QList<QVariant> &signal : changed)
        columns << signal.at(0).toString();
    columns.sort();
    EXPECT_EQ(columns, (QStringList{"calc.filter_state_eff", "dsp.filter_state"}));
    changed.clear();
    device->setFilterState(Tebil::Dad::NotReproducible);
    EXPECT_EQ(changed.count(), 0);

    // The spy was cleared and the equal write added nothing, so the list below holds only what the
    // new type announces, again a stored column with its computed partner.
    device->setValue(QStringLiteral("dsp.device_type_id"), 177);
    columns.clear();
    for (const QList<QVariant> &signal : changed)
        columns << signal.at(0).toString();
    columns.sort();
    EXPECT_EQ(columns, (QStringList{"calc.device_type", "dsp.device_type_id"}));
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT filter_state FROM dsp")).toInt(), 3);
}

TEST_F(DeviceObjectTest, TheFirstDabCoordCreatesTheRowAndAnnouncesItThenOnlyChangesCount)
{
    // The second point equals what dabCoord() returns when there is no row. It must still create
    // the row and send both signals, so the setter may not skip the write just because old and new
    // value look equal.
    for (const QPoint first : {QPoint(3, 4), QPoint(-1, -1)}) {
        SCOPED_TRACE(first.x());
        const int id = addDevice(3, QStringLiteral("Placed"));
        DeviceObject *device = this->device(id);
        EXPECT_FALSE(device->hasDab());
        EXPECT_EQ(device->dabCoord(), QPoint(-1, -1));
        QStringList order;
        QObject::connect(device, &DeviceObject::hasDabChanged, [&order] { order << "hasDab"; });
        QObject::connect(device, &DeviceObject::dabCoordChanged, [&order] { order << "dabCoord"; });
        device->setDabCoord(first);
        // hasDab comes first, so a listener to the coordinate already finds the row in place.
        EXPECT_EQ(order, (QStringList{"hasDab", "dabCoord"}));
        EXPECT_TRUE(device->hasDab());
        EXPECT_EQ(device->dabCoord(), first);
        const int dab = device->dabId();
        EXPECT_EQ(scalar(QStringLiteral("SELECT device_dab_id FROM device WHERE id = %1").arg(id)).toInt(), dab);

        order.clear();
        // Once the row exists, equality counts: the same point is silent, and a different one
        // sends only the coordinate signal.
        device->setDabCoord(first);
        EXPECT_TRUE(order.isEmpty());
        device->setDabCoord(QPoint(10, 20));
        EXPECT_EQ(order, QStringList{"dabCoord"});
        manager->flushChanges();
        EXPECT_EQ(scalar(QStringLiteral("SELECT dab_x || ',' || dab_y FROM device_dab WHERE id = %1").arg(dab))
                      .toString(),
                  QStringLiteral("10,20"));
    }
}

TEST_F(DeviceObjectTest, DeletingADeviceDropsRoutesIntoItAndRepointsRoutesOutOfItToTheMatrix)
{
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3, 4}, {0, 1});
    const int other = addAmplifier2(QStringLiteral("Other"), {3}, {0});
    const int system = addDevice(3, QStringLiteral("Group"));
    // Three routes cover the cases: one into the amplifier, one that has nothing to do with it,
    // and one from the amplifier into the group.
    route(1, QStringLiteral("vm.direct"), amp, QStringLiteral("hwi.3"));
    route(1, QStringLiteral("vm.direct"), other, QStringLiteral("hwi.3"));
    route(amp, QStringLiteral("amp.1"), system, QStringLiteral("component.0"));
    device(amp)->setDabCoord(QPoint(1, 1));
    // Both ids are read before the removal, as the object that knows them is gone afterwards.
    const int dsp = device(amp)->dspId();
    const int dab = device(amp)->dabId();

    device(amp)->remove();
    EXPECT_EQ(device(amp), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM routing WHERE in_device_id = %1").arg(amp)).toInt(), 0);
    // The group keeps its input but is fed by device 1, the matrix, through vm.direct. Dropping
    // this route as well would leave the group without a source.
    EXPECT_EQ(scalar(QStringLiteral("SELECT out_device_id || ' ' || out_port_id FROM routing WHERE in_device_id = %1")
                         .arg(system))
                  .toString(),
              QStringLiteral("1 vm.direct"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM routing WHERE in_device_id = %1").arg(other)).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM dsp WHERE id = %1").arg(dsp)).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM device_dab WHERE id = %1").arg(dab)).toInt(), 0);
    // The routing model follows the devices model.
    EXPECT_EQ(routing->rowCount(), 2);
}

TEST_F(DeviceObjectTest, TypedListsHoldTheDevicesOfAClassInRowOrder)
{
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3}, {0});
    const int group = addDevice(3, QStringLiteral("Group"));
    const int second = addAmplifier2(QStringLiteral("Second"), {3}, {0});
    EXPECT_EQ(devices->objectsOf<Tebil::AmplifierGenericObject>(),
              (QList<Tebil::AmplifierGenericObject *>{qobject_cast<Tebil::AmplifierGenericObject *>(device(amp)),
                                                      qobject_cast<Tebil::AmplifierGenericObject *>(device(second))}));
    // Asking for the base class returns every device, including device 1, which the scenario holds
    // without the test adding it. That one is read-only and cannot be removed.
    EXPECT_EQ(devices->objectsOf<DeviceObject>(), (QList<DeviceObject *>{device(1), device(amp), device(group),
                                                                         device(second)}));
    EXPECT_TRUE(devices->objectsOf<Tebil::LoudspeakerSystemObject>().isEmpty());
    EXPECT_TRUE(device(1)->isReadOnly());
    EXPECT_FALSE(device(1)->isRemovable());
}

TEST(DeviceObjectOldFile, AFileBeforeVersion20HasNoDabRows)
{
    const DbTest::TempDb file;
    ScenarioDbTest::buildOldFile(file, 19);
    file.exec(QStringLiteral("INSERT INTO device (id, category, name) VALUES (5, 3, 'Old group')"));
    DbTest::TestContext context(file.db());
    // The context must carry the same version as the file built above, so that objects know which
    // columns to expect.
    context.mFileVersion = 19;
    // A model of that version selects only the columns the version has.
    struct OldModel : DeviceWorld::DevicesModel
    {
        using DevicesModel::DevicesModel;
        // The device_dab_id column is left out, so loading does not ask the old table for it. The
        // object must then answer as a device without a dab row does: id -1 and the point (-1,
        // -1).
        QStringList columnList() const override { return {"id", "category", "name", "dsp_id"}; }
    } oldModel(&context);
    oldModel.loadAll();
    DeviceObject *device = oldModel.device(5);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->dabId(), -1);
    EXPECT_EQ(device->dabCoord(), QPoint(-1, -1));
    EXPECT_FALSE(device->hasDab());
    EXPECT_EQ(device->name(), QStringLiteral("Old group"));
}

TEST(DeviceObjectTexts, PresetVerificationErrorKeepsItsReasonAndAnglesFormatPerLocale)
{
    const Tebil::PresetVerificationError error(QStringLiteral("wrong module – ü"));
    // An error is copied when it is thrown or passed on by value, so the copy is what gets
    // checked. The dash and the umlaut show that text outside ASCII survives it.
    const Tebil::PresetVerificationError copy = error;
    EXPECT_EQ(copy.message(), QStringLiteral("PresetVerificationError: wrong module – ü"));
    EXPECT_EQ(copy.reason(), QStringLiteral("wrong module – ü"));

    // Each angle has one decimal even when it is whole, and the locale picks the separator: 7.5
    // becomes 7,5° in German. An empty list stays empty.
    EXPECT_EQ(Tebil::formatAngleList({5.0, -2.5, 0.0}, QLocale::c()),
              (QStringList{QStringLiteral("5.0°"), QStringLiteral("-2.5°"), QStringLiteral("0.0°")}));
    EXPECT_EQ(Tebil::formatAngleList({7.5}, QLocale(QLocale::German)), QStringList{QStringLiteral("7,5°")});
    EXPECT_TRUE(Tebil::formatAngleList({}, QLocale::c()).isEmpty());
}

} // namespace
