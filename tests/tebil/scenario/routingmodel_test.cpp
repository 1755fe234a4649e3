/*
 * Builds devices and routes in the database of the World fixture and checks what the routing table
 * model, its route objects, the RouteIndex lookup and the consistency check make of them. Routes
 * are written with insertRoute or the route helper, and the model shows them after reload. Lookups
 * then go by a device object and a port id, so the tests compare object identity as well as
 * values. Device 1 serves as the matrix, with vm.direct as its out-port. Some tests break the
 * routing on purpose, through removals, raw SQL or a changed amplifier preset, and read the debug
 * log for the finding.
 */
#include "deviceworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/routingmodel.h"

#include "logcapture.h"

#include "tebik/preset/tree/treeitem.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace Tebil;
using DeviceWorld::World;
using SpeakerSystemFixture::Library;

namespace {

// The rows, manager and device objects come from World; this class adds one small, fully routed
// setup. A test that needs another arrangement skips buildConsistent and must then reload by
// itself.
class RoutingTest : public World
{
protected:
    //! An amplifier with two outputs, a free array of two boxes fed by them, and every in-port routed.
    void buildConsistent()
    {
        // The speaker definitions have to be there before addSystem can refer to the "line" and
        // "box" identities.
        installSpeakerLibrary();
        amp = addAmplifier2(QStringLiteral("Amp"), {3, 4}, {0, 1});
        line = addSystem(QStringLiteral("Line"), Library::identity("line", {{"box", 0}, {"box", 2}}));
        // The consistency check reports an in-port without a route, so the amplifier's own inputs
        // need one too, not just the two boxes.
        for (const QString &port : device(amp)->inPortIds())
            routing->insertRoute(1, QStringLiteral("vm.direct"), amp, port, QStringLiteral("unknown"));
        route(amp, QStringLiteral("amp.0"), line, QStringLiteral("component.0"));
        route(1, QStringLiteral("vm.direct"), line, QStringLiteral("component.1"));
        // insertRoute leaves the model's rows as they were, so without this reload the tests would
        // look at an empty table.
        routing->reload();
    }

    // Gives the first row with this in-port id, whatever device it belongs to, or -1. That is
    // unambiguous after buildConsistent, where a single system owns the component ports; with
    // several systems the device would have to be compared too.
    int rowOfInPort(const QString &port) const
    {
        for (int row = 0; row < routing->rowCount(); ++row) {
            if (routing->routeAt(row)->inPortId() == port)
                return row;
        }
        return -1;
    }

    // Database ids, set by buildConsistent; -1 means that no device was added yet.
    int amp = -1;
    int line = -1;
};

TEST_F(RoutingTest, TheTableShowsSevenColumnsWithNamesPortListsAndAButton)
{
    buildConsistent();
    // Six database columns plus one without a column behind it, which carries the button.
    EXPECT_EQ(routing->columnCount(), 7);
    EXPECT_EQ(routing->columnList(),
              (QStringList{"id", "out_device_id", "out_port_id", "in_device_id", "in_port_id", "connection_type"}));
    // Columns 0 and 5 have no title of their own and show Qt's default, the section number plus
    // one: section 0 gives "1" and section 5 gives "6".
    const QStringList headers{"1", "Device", "Output", "Device", "Input", "6"};
    for (int section = 0; section < 6; ++section)
        EXPECT_EQ(routing->headerData(section, Qt::Horizontal).toString(), headers.at(section)) << section;
    EXPECT_FALSE(routing->headerData(6, Qt::Horizontal).isValid());

    const int row = rowOfInPort(QStringLiteral("component.0"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(routing->index(row, 1).data().toString(), QStringLiteral("Amp"));
    EXPECT_EQ(routing->index(row, 3).data().toString(), QStringLiteral("Line"));
    // The device columns answer by role: the display role gives the name, the edit role the id
    // that is stored in the row.
    EXPECT_EQ(routing->index(row, 1).data(Qt::EditRole).toInt(), amp);
    EXPECT_EQ(routing->index(row, 2).data().toString(), QStringLiteral("amp.0"));
    EXPECT_EQ(routing->index(row, 5).data().toString(), QStringLiteral("hilevel"));
    EXPECT_EQ(routing->index(row, 6).data(RoutingModel::CellKindRole).toString(), QStringLiteral("button"));
    EXPECT_FALSE(routing->index(row, 6).data().isValid());
    for (int column : {2, 4})
        EXPECT_EQ(routing->index(row, column).data(RoutingModel::CellKindRole).toString(), QStringLiteral("valuelist"));
    // The choices follow the devices of the row: the outputs of the amplifier in column 2, the
    // in-ports of the array in column 4.
    EXPECT_EQ(routing->index(row, 2).data(RoutingModel::ValueListRole).toStringList(),
              (QStringList{"amp.0", "amp.1"}));
    EXPECT_EQ(routing->index(row, 4).data(RoutingModel::ValueListDisplayRole).toStringList(),
              (QStringList{"component.0", "component.1"}));
    for (int column = 0; column < 7; ++column) {
        const bool editable = column == 2 || column == 4;
        // No cell is selectable, and just the two port columns can be edited; the device columns
        // are not changed through the view.
        EXPECT_EQ(routing->flags(routing->index(row, column)),
                  editable ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemFlags(Qt::ItemIsEnabled))
            << column;
    }
    EXPECT_EQ(routing->checkConsistency(), 0);
}

TEST_F(RoutingTest, EditingPortsWritesThemAndOnlyTheEditRoleIsAccepted)
{
    buildConsistent();
    const int row = rowOfInPort(QStringLiteral("component.0"));
    // Three refusals before the accepted edit: a wrong role, a device column and an invalid index.
    // Where no role is passed, setData uses Qt::EditRole, so the second and third calls fail for
    // their index and not for their role.
    EXPECT_FALSE(routing->setData(routing->index(row, 2), QStringLiteral("amp.1"), Qt::DisplayRole));
    EXPECT_FALSE(routing->setData(routing->index(row, 1), 1));
    EXPECT_FALSE(routing->setData(QModelIndex(), QStringLiteral("amp.1")));
    EXPECT_TRUE(routing->setData(routing->index(row, 2), QStringLiteral("amp.1")));
    // The next check reads the table with plain SQL, past the model, so pending changes must have
    // reached the database first.
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT out_port_id FROM routing WHERE in_port_id = 'component.0'")).toString(),
              QStringLiteral("amp.1"));
    EXPECT_EQ(routing->routeTo(device(line), QStringLiteral("component.0")), routing->routeAt(row));
    // Port ids are compared with case: "Component.0" does not find the route into "component.0".
    EXPECT_EQ(routing->routeTo(device(line), QStringLiteral("Component.0")), nullptr);

    const int count = routing->rowCount();
    // Unlike removeComponentRoutes, removing through the model updates its rows at once, so the
    // count drops without a reload.
    EXPECT_TRUE(routing->removeRows(row, 1));
    EXPECT_EQ(routing->rowCount(), count - 1);
    EXPECT_EQ(routing->routeTo(device(line), QStringLiteral("component.0")), nullptr);
}

TEST_F(RoutingTest, ARouteIsFoundOnlyForTheDeviceObjectOfItsOwnDevices)
{
    buildConsistent();
    // The same row loaded by another model: same id, another object.
    DeviceWorld::DevicesModel other(manager.get());
    other.loadAll();
    ASSERT_NE(other.device(line), nullptr);
    // Guards the test itself: if both models shared one object, the comparisons below would prove
    // nothing.
    ASSERT_NE(other.device(line), device(line));
    EXPECT_NE(routing->routeTo(device(line), QStringLiteral("component.0")), nullptr);
    EXPECT_EQ(routing->routeTo(other.device(line), QStringLiteral("component.0")), nullptr);
    EXPECT_EQ(routing->routeTo(nullptr, QStringLiteral("component.0")), nullptr);
}

TEST_F(RoutingTest, TheRouteIndexFindsWhatTheSearchesFind)
{
    installSpeakerLibrary();
    // Two amplifiers and three systems: routed from an amplifier, from the
    // matrix, from both, one port routed twice, one left unrouted, and a route
    // into a device that does not exist.
    const QList<int> amps{addAmplifier2(QStringLiteral("A1"), {5, 7, 3}, {0, 1, 2}),
                          addAmplifier2(QStringLiteral("A2"), {3, 4}, {0, 1})};
    const QList<int> systems{
        addSystem(QStringLiteral("S1"), Library::identity("line", {{"box", 0}, {"box", 2}})),
        addSystem(QStringLiteral("S2"), Library::identity("line", {{"box", 0}, {"box", 2}})),
        addSystem(QStringLiteral("S3"), Library::identity("line", {{"box", 0}, {"box", 2}}))};
    for (int amplifier : amps) {
        for (const QString &port : device(amplifier)->inPortIds())
            route(1, QStringLiteral("vm.direct"), amplifier, port);
    }
    route(amps[0], QStringLiteral("amp.0"), systems[0], QStringLiteral("component.0"));
    route(amps[0], QStringLiteral("amp.2"), systems[0], QStringLiteral("component.1"));
    route(amps[1], QStringLiteral("amp.1"), systems[1], QStringLiteral("component.0"));
    route(1, QStringLiteral("vm.direct"), systems[1], QStringLiteral("component.1"));
    route(amps[1], QStringLiteral("amp.0"), systems[1], QStringLiteral("component.1"));
    route(amps[0], QStringLiteral("amp.1"), systems[2], QStringLiteral("component.1"));
    // With enforcement on, SQLite could refuse the next insert, because neither device 77 nor
    // device 99 exists.
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    exec(QStringLiteral("INSERT INTO routing (out_device_id, out_port_id, in_device_id, in_port_id, "
                        "connection_type) VALUES (77, 'amp.9', 99, 'component.0', 'hilevel')"));
    routing->reload();
    // The same rows loaded by another model: same ids, other objects.
    DeviceWorld::DevicesModel other(manager.get());
    other.loadAll();

    // Built after the reload, so that it covers the rows the model now holds.
    const RouteIndex index(routing);
    // Asks with a null device, with the model's own objects and with their twins from the other
    // model; the index must agree with the plain search for all three kinds.
    QList<DeviceObject *> asked{nullptr};
    for (int id : amps + systems + QList<int>{1})
        asked << device(id) << other.device(id);
    int found = 0;
    for (DeviceObject *object : qAsConst(asked)) {
        // No device has a "component.7", so a miss is tried for each object, and the null device
        // gets at least one question.
        const QStringList ports =
            (object ? object->inPortIds() : QStringList()) + QStringList{QStringLiteral("component.7")};
        for (const QString &port : ports) {
            SCOPED_TRACE(qPrintable((object ? object->name() : QStringLiteral("null")) + QLatin1Char(' ') + port));
            EXPECT_EQ(index.routeTo(object, port), routing->routeTo(object, port));
            found += index.routeTo(object, port) ? 1 : 0;
        }
        if (object) {
            SCOPED_TRACE(qPrintable(object->name()));
            EXPECT_EQ(feedingInputTypes(object, index), feedingInputTypes(object));
            EXPECT_EQ(deviceInputClass(object, index), deviceInputClass(object));
        }
    }
    // Every port routed once or twice is found, and the first of two routes wins.
    EXPECT_EQ(found, device(amps[0])->inPortIds().size() + device(amps[1])->inPortIds().size() + 5);
    // The matrix route into S2's component.1 was inserted before the one from A2, so it is the one
    // to be found.
    EXPECT_EQ(index.routeTo(device(systems[1]), QStringLiteral("component.1"))->outDevice(), device(1));
    EXPECT_FALSE(feedingInputTypes(device(systems[0]), index).isEmpty());
    // Walks over the stored rows as well, including the one that names the missing devices 77 and
    // 99.
    for (int row = 0; row < routing->rowCount(); ++row) {
        RoutingObject *route = routing->routeAt(row);
        EXPECT_EQ(index.inDevice(route), route->inDevice()) << row;
        EXPECT_EQ(index.outDevice(route), route->outDevice()) << row;
    }
    EXPECT_EQ(index.inDevice(nullptr), nullptr);
    // An index without a model is allowed and behaves like an empty one.
    EXPECT_EQ(RouteIndex(nullptr).routeTo(device(systems[0]), QStringLiteral("component.0")), nullptr);
}

TEST_F(RoutingTest, MovingTheSourceOfAComponentRouteTakesACompatiblePort)
{
    buildConsistent();
    RoutingObject *route = routing->routeTo(device(line), QStringLiteral("component.1"));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->compatibleOutPorts(device(amp)), (QStringList{"amp.0", "amp.1"}));
    // The route came from vm.direct, which the amplifier does not have, so the first compatible
    // port, amp.0, replaces it.
    route->setValue(QStringLiteral("out_device_id"), amp);
    EXPECT_EQ(route->value(QStringLiteral("out_port_id")).toString(), QStringLiteral("amp.0"));
    route->setValue(QStringLiteral("out_port_id"), QStringLiteral("amp.1"));
    // The same port exists on the device again: it stays.
    route->setValue(QStringLiteral("out_device_id"), amp);
    EXPECT_EQ(route->value(QStringLiteral("out_port_id")).toString(), QStringLiteral("amp.1"));
    // amp.1 does not exist on the matrix, so moving back has to pick a port again.
    route->setValue(QStringLiteral("out_device_id"), 1);
    EXPECT_EQ(route->value(QStringLiteral("out_port_id")).toString(), QStringLiteral("vm.direct"));

    // An amplifier input may only be fed by the matrix.
    RoutingObject *input = routing->routeTo(device(amp), QStringLiteral("hwi.3"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->compatibleOutPorts(device(amp)).isEmpty());
    // Candidates are pairs of a device and its usable out-ports; devices without a usable port are
    // left out, which is why the amplifier is absent here.
    const auto candidates = input->candidateOutPorts();
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates.first().first, device(1));
    EXPECT_EQ(candidates.first().second, QStringList{"vm.direct"});
    EXPECT_EQ(route->candidateOutPorts().size(), 2);
}

// The faults pile up from step to step, so the order of the steps matters. Each step captures the
// log in a block of its own, so that a message from an earlier step cannot satisfy a later check.
TEST_F(RoutingTest, TheConsistencyCheckReportsWhatIsWrongFirst)
{
    buildConsistent();
    ASSERT_EQ(routing->checkConsistency(), 0);

    // An unrouted in-port.
    routing->removeComponentRoutes(line, 1);
    routing->reload();
    {
        ZuvTest::LogCapture log;
        EXPECT_EQ(routing->checkConsistency(), 1);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Missing routing for: \"Line\" \"component.1\"")));
    }
    // An output that the amplifier's preset no longer has.
    route(amp, QStringLiteral("amp.1"), line, QStringLiteral("component.1"));
    routing->reload();
    // Leaves one output, amp.0, so the route just made from amp.1 points at a port that is gone.
    // The route row itself is untouched.
    device(amp)->dspPreset()->deviceItem()->setChildCount(QStringLiteral("output"), 1);
    {
        ZuvTest::LogCapture log;
        EXPECT_EQ(routing->checkConsistency(), 1);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Routing to non-existent out-port: \"amp.1\"")));
    }
    // Two routes into one in-port.
    route(1, QStringLiteral("vm.direct"), line, QStringLiteral("component.1"));
    routing->reload();
    {
        ZuvTest::LogCapture log;
        // The broken amp.1 route is still there; the second route into component.1 comes on top of
        // it.
        EXPECT_EQ(routing->checkConsistency(), 2);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Non-unique routing for: \"Line\" \"component.1\" "
                                                            "(count= 2 )")));
    }
    // A route into a device that does not exist comes before everything else.
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // Id 0 lies below the ids SQLite assigns by itself, which start at 1, and lets rowOfId find
    // this row again below.
    exec(QStringLiteral("INSERT INTO routing (id, out_device_id, out_port_id, in_device_id, in_port_id, "
                        "connection_type) VALUES (0, 77, 'amp.9', 99, 'x', 'hilevel')"));
    routing->reload();
    {
        ZuvTest::LogCapture log;
        EXPECT_EQ(routing->checkConsistency(), 2);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Routing misses in-device: QVariant(qlonglong, 99)")));
        // The amp.1 route is still broken, yet its "Routing to non-existent out-port" message no
        // longer appears beside the in-device one.
        EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Routing")), 1);
    }
    const int row = routing->rowOfId(0);
    // Without a device object there is no name to show, so the cell falls back to the stored id.
    EXPECT_EQ(routing->index(row, 3).data().toInt(), 99);
}

TEST_F(RoutingTest, RemovingComponentRoutesTakesOnlyThatComponentsPorts)
{
    const int system = addDevice(3, QStringLiteral("Many"));
    const int other = addDevice(3, QStringLiteral("Other"));
    // Removing component 1 must take "component.1" and what follows "component.1.", such as
    // "component.1.0". A bare prefix match would also take "component.10", and SQLite's LIKE,
    // which ignores ASCII case by default, would take "Component.1".
    for (const char *port : {"component.1", "component.1.0", "component.1.2", "component.10", "component.12.0",
                             "component.19", "component.2", "Component.1"})
        route(1, QStringLiteral("vm.direct"), system, QString::fromLatin1(port));
    route(1, QStringLiteral("vm.direct"), other, QStringLiteral("component.1"));
    routing->removeComponentRoutes(system, 1);
    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT in_device_id || ':' || in_port_id FROM routing ORDER BY id")));
    QStringList left;
    while (query.next())
        left << query.value(0).toString();
    const QString s = QString::number(system);
    const QString o = QString::number(other);
    // The routes are read in the order of insertion; the three of component 1 are gone, and the
    // same port on the other device stays.
    EXPECT_EQ(left, (QStringList{s + ":component.10", s + ":component.12.0", s + ":component.19", s + ":component.2",
                                 s + ":Component.1", o + ":component.1"}));
    // Quotes in ids are bound values, not statement text.
    routing->insertRoute(1, QStringLiteral("vm.direct"), other, QStringLiteral("x'); DROP TABLE routing; --"),
                         QStringLiteral("hilevel"));
    routing->removeRoutesInto(system);
    // Both remaining rows lead into the other device: its component.1 and the port id with the
    // quotes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM routing")).toInt(), 2);
    // The plain operations leave reloading to the caller; adding a route reloads.
    EXPECT_EQ(routing->rowCount(), 0);
    routing->addRoute(device(1), QStringLiteral("vm.direct"), device(system), QStringLiteral("component.0"));
    // The two rows left in the table plus the new one; all three appear now because addRoute
    // reloads.
    EXPECT_EQ(routing->rowCount(), 3);
    EXPECT_EQ(routing->routeTo(device(system), QStringLiteral("component.0"))->value("connection_type").toString(),
              QStringLiteral("hilevel"));
}

} // namespace
