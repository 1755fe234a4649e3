// Configuration changes of loudspeaker systems on real scenario files and a
// real speaker archive: snapping angles, the chain reaction of a changed
// component type, growing and shrinking arrays, rebuilding on another setup or
// frame, snapshots and the local parameters, with the routing that follows.

#include "loudspeakerworld.h"
#include "logcapture.h"

#include "tebil/scenario/file/scenariodbmanager.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Tebil;
using LoudspeakerWorld::Parts;

namespace {

/*!
 * The loudspeaker world where a fixed box may follow a box at -5, 0 and 5
 * degrees (listed unsorted) and the closed setup has a second parameter "t"
 * (default 0.5) after "h"; the cluster may hang boxes and fixed boxes below
 * an open setup.
 */
void configurationData(QJsonObject &descriptor)
{
    QJsonArray components = descriptor.value("speaker_components").toArray();
    for (int i = 0; i < components.size(); ++i) {
        QJsonObject c = components.at(i).toObject();
        if (c.value("component_id") != "~.box")
            continue;
        QJsonArray connections = c.value("connections").toArray();
        for (int k = 0; k < connections.size(); ++k) {
            QJsonObject connection = connections.at(k).toObject();
            if (connection.value("to") == "~.fixed")
                connection["allowed_angles"] = QJsonArray{5, -5, 0};
            connections[k] = connection;
        }
        c["connections"] = connections;
        components[i] = c;
    }
    descriptor["speaker_components"] = components;

    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        if (system.value("speaker_system_id") != "~.cluster")
            continue;
        system["component_ids"] = QJsonArray{"~.box", "~.fixed"};
        system["frame_ids"] = QJsonArray{"~.fly"};
        QJsonArray setups = system.value("setups").toArray();
        for (int j = 0; j < setups.size(); ++j) {
            QJsonObject setup = setups.at(j).toObject();
            if (setup.value("setup_id") == "closed") {
                QJsonArray parameters = setup.value("parameters").toArray();
                QJsonObject t = parameters.first().toObject();
                t["parameter_id"] = "t";
                t["default"] = 0.5;
                parameters.append(t);
                setup["parameters"] = parameters;
            }
            setups[j] = setup;
        }
        system["setups"] = setups;
        systems[i] = system;
    }
    descriptor["speaker_systems"] = systems;
}

class Configuration : public LoudspeakerWorld::World
{
protected:
    Configuration()
        : LoudspeakerWorld::World(configurationData)
    {
    }

    QStringList column(const QString &sql) const
    {
        QSqlQuery query(manager->database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    QStringList storedTypes(int deviceId) const
    {
        return column(QStringLiteral("SELECT component_type FROM line_array_component WHERE device_id=%1 ORDER BY id")
                          .arg(deviceId));
    }
    QStringList routedPorts(int deviceId) const
    {
        return column(QStringLiteral("SELECT in_port_id FROM routing WHERE in_device_id=%1 ORDER BY in_port_id")
                          .arg(deviceId));
    }
    static QStringList types(LoudspeakerSystemObject *system)
    {
        QStringList list;
        for (LoudspeakerComponentObject *component : system->components())
            list << component->componentType();
        return list;
    }
    static QStringList sd(const QStringList &ids)
    {
        QStringList list;
        for (const QString &id : ids)
            list << QStringLiteral("sd.") + id;
        return list;
    }
    //! Direct routes into every listed port of the system.
    void routeAll(LoudspeakerSystemObject *system, const QStringList &ports)
    {
        for (const QString &port : ports)
            route(1, QStringLiteral("vm.direct"), system->id(), port);
        routing->reload();
    }
};

} // namespace

TEST_F(Configuration, AnglesSnapToTheNearestAllowedOne)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 1}, {"fixed", 0}, {"fixed", 7}});
    const QList<QPair<double, double>> cases{{2.5, 0.0}, {2.6, 5.0}, {9.0, 5.0}, {-9.0, -5.0}, {-2.5, -5.0}, {0.1, 0.0}};
    for (const auto &c : cases)
        EXPECT_EQ(line->nearestAllowedAngle(c.first, 2), c.second) << c.first;
    // The top component is never snapped; a joint without angles keeps the stored one.
    EXPECT_EQ(line->nearestAllowedAngle(7.3, 0), 7.3);
    EXPECT_EQ(line->nearestAllowedAngle(2.0, 3), 7.0);

    EXPECT_EQ(line->setMountAngle(2.6, 2), 5.0);
    EXPECT_EQ(line->component(2)->mountAngle(), 5.0);
    EXPECT_EQ(line->setMountAngle(7.3, 0), 7.3);
    EXPECT_EQ(line->component(0)->mountAngle(), 7.3);
}

TEST_F(Configuration, AChangedTypeReplacesWhatNoLongerFitsDownTheArray)
{
    // A fixed box cannot follow a fixed box, and nothing may follow a box by a "tri".
    LoudspeakerSystemObject *line =
        place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"fixed", 3}, {"tri", 2}, {"box", 5}, {"box", 6}});
    routeAll(line, line->dspChannelNames());
    QSignalSpy changes(line, &AbstractPersistentObject::somethingChanged);

    line->component(2)->setValue(QStringLiteral("component_type"), QStringLiteral("sd.fixed"));
    EXPECT_EQ(types(line), sd({"fly", "box", "fixed", "box", "box", "box", "box"}));
    QList<double> angles;
    for (LoudspeakerComponentObject *component : line->components())
        angles << component->mountAngle();
    // Replaced parts keep their angle snapped to the new joint; the first part that fits is
    // only re-snapped (5 lies as near to 4 as to 6), and nothing below it changes.
    EXPECT_EQ(angles, (QList<double>{0, 0, 0, 3, 2, 4, 6}));
    EXPECT_FALSE(line->isBusy());
    EXPECT_TRUE(changes.contains(QVariantList{QStringLiteral("calc.warnings")}));

    flush();
    EXPECT_EQ(storedTypes(line->id()), sd({"fly", "box", "fixed", "box", "box", "box", "box"}));
    // The three-input ports of the replaced "tri" gave way to the box's single port.
    EXPECT_EQ(routedPorts(line->id()), (QStringList{"component.1", "component.2", "component.3", "component.4",
                                                    "component.5", "component.6"}));
}

TEST_F(Configuration, ATypeChangeKeepsTheRoutesOfComponentsWithLongerIndices)
{
    Parts parts{{"fly", 0}};
    for (int i = 1; i < 13; ++i)
        parts.append({"box", 0});
    LoudspeakerSystemObject *line = place("line", parts);
    routeAll(line, line->dspChannelNames());
    ASSERT_EQ(routedPorts(line->id()).size(), 12);

    line->component(1)->setValue(QStringLiteral("component_type"), QStringLiteral("sd.tri"));
    const QStringList ports = routedPorts(line->id());
    EXPECT_EQ(ports.size(), 14);
    for (const char *kept : {"component.10", "component.11", "component.12", "component.1.2"})
        EXPECT_TRUE(ports.contains(QString::fromLatin1(kept))) << kept;
    EXPECT_FALSE(ports.contains(QStringLiteral("component.1")));
}

TEST_F(Configuration, ComponentCountGrowsAndShrinksTheRows)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}, {"fixed", 3},
                                                   {"box", 0}, {"box", 0}, {"box", 0}});
    LoudspeakerSystemObject *other = place("line", {{"fly", 0}, {"box", 0}});
    routeAll(line, line->dspChannelNames());
    const QStringList ids = column(QStringLiteral("SELECT id FROM line_array_component WHERE device_id=%1 ORDER BY id")
                                       .arg(line->id()));
    QSignalSpy transitions(manager.get(), &ScenarioDbContext::transitionFinished);

    line->setComponentCount(8);
    EXPECT_EQ(transitions.count(), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM line_array_component WHERE device_id=%1 ORDER BY id")
                         .arg(line->id())),
              ids);

    line->setComponentCount(5);
    EXPECT_EQ(transitions.count(), 2);
    EXPECT_EQ(line->componentCount(), 5);
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM line_array_component WHERE device_id=%1 ORDER BY id")
                         .arg(line->id())),
              ids.mid(0, 5));
    EXPECT_EQ(routedPorts(line->id()), (QStringList{"component.1", "component.2", "component.3", "component.4"}));
    EXPECT_EQ(storedTypes(other->id()).size(), 2);

    // New parts are the first the one above allows, routed from the virtual matrix.
    line->setComponentCount(7);
    EXPECT_EQ(transitions.count(), 3);
    EXPECT_EQ(types(line), sd({"fly", "box", "box", "box", "fixed", "box", "box"}));
    EXPECT_EQ(storedTypes(line->id()), types(line));
    EXPECT_EQ(routedPorts(line->id()).size(), 6);
    EXPECT_EQ(line->value(QStringLiteral("calc.weight")), 10.0 + 6 * 20.0);

    // A system with its own DSP routes nothing into components.
    LoudspeakerSystemObject *own = place("dspline", {{"fly", 0}, {"box", 0}}, {}, {}, {{"device_type_id", 77}});
    own->setComponentCount(3);
    EXPECT_EQ(storedTypes(own->id()).size(), 3);
    EXPECT_TRUE(routedPorts(own->id()).isEmpty());
}

TEST_F(Configuration, ComponentCountThatCannotBeBuiltChangesNoRow)
{
    ZuvTest::LogCapture log;
    // Nothing may follow a subwoofer: the transaction rolls back.
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"sub", 0}});
    line->setComponentCount(4);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("No part may follow sd.sub in sd.line")));
    EXPECT_EQ(storedTypes(line->id()), sd({"fly", "sub"}));
    EXPECT_EQ(line->componentCount(), 2);

    // A definition without components only logs.
    LoudspeakerSystemObject *unknown = place("gone", {{"box", 0}});
    unknown->setComponentCount(3);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Cannot save components: not defined for \"-- unknown --\"")));
    EXPECT_EQ(storedTypes(unknown->id()).size(), 1);

    // There is nothing to continue from without any component.
    LoudspeakerSystemObject *empty = place("line", {});
    EXPECT_THROW(empty->setComponentCount(2), std::out_of_range);
    EXPECT_TRUE(storedTypes(empty->id()).isEmpty());
}

TEST_F(Configuration, CountWithoutBaseFramesIsWritable)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}});
    QSignalSpy changes(line, &AbstractPersistentObject::somethingChanged);
    line->setValue(QStringLiteral("calc.n_components_wo_baseframe"), 3);
    EXPECT_EQ(line->componentCount(), 4);
    QStringList keys;
    for (const QVariantList &change : changes)
        keys << change.first().toString();
    for (const char *key : {"calc.n_components_wo_baseframe", "calc.weight", "calc.delta", "calc.warnings"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
}

TEST_F(Configuration, BaseSetupRebuildsTheComponentsInOneTransition)
{
    ZuvTest::LogCapture log;
    QSignalSpy transitions(manager.get(), &ScenarioDbContext::transitionFinished);

    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 2.5}});
    routeAll(cluster, cluster->dspChannelNames());
    EXPECT_EQ(cluster->setBaseSetup(QStringLiteral("open")),
              (QStringList{"ls.cluster_setup", "calc.weight", "calc.warnings", "calc.n_components_wo_baseframe"}));
    EXPECT_EQ(transitions.count(), 1);
    // The open setup's elements and one part below them.
    EXPECT_EQ(storedTypes(cluster->id()), sd({"box", "fly", "box"}));
    EXPECT_EQ(routedPorts(cluster->id()), (QStringList{"component.0", "component.2"}));
    EXPECT_TRUE(cluster->localParameterValues().isEmpty());
    EXPECT_EQ(cluster->value(QStringLiteral("calc.base_setup")), QStringLiteral("open"));

    // Through the computed key, back to the closed setup with its parameters' defaults in order.
    cluster->setValue(QStringLiteral("calc.base_setup"), QStringLiteral("closed"));
    EXPECT_EQ(transitions.count(), 2);
    EXPECT_EQ(types(cluster), sd({"box", "box", "fly"}));
    QStringList parameters;
    for (const QSqlRecord &row : cluster->auxRecords(QStringLiteral("local_parameter")))
        parameters << QStringLiteral("%1=%2").arg(row.value(0).toString()).arg(row.value(1).toDouble());
    EXPECT_EQ(parameters, (QStringList{"h=1.5", "t=0.5"}));
    flush();
    EXPECT_EQ(column(QStringLiteral("SELECT parameter_id || '=' || value FROM local_parameter WHERE device_id=%1 "
                                    "ORDER BY id")
                         .arg(cluster->id())),
              (QStringList{"h=1.5", "t=0.5"}));

    // A free array is rebuilt on the frame with its default parts and the best pin point.
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}});
    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    line->setValue(QStringLiteral("ls.pinpoint"), 0);
    EXPECT_EQ(line->setBaseSetup(QStringLiteral("sd.stack")),
              (QStringList{"ls.is_manual_pinpoint", "ls.pinpoint", "calc.base_setup", "calc.weight", "calc.warnings",
                           "calc.n_components_wo_baseframe"}));
    EXPECT_EQ(transitions.count(), 3);
    EXPECT_EQ(storedTypes(line->id()), sd({"stack", "box"}));
    EXPECT_EQ(routedPorts(line->id()), QStringList{"component.1"});
    EXPECT_FALSE(line->isManualPinpoint());
    // The boxes' centres of gravity lie off their axis, towards the second pin point.
    EXPECT_EQ(line->pinpoint(), 1);
    EXPECT_GT(line->pinpointDistance(), 0.0f);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_manual_pinpoint FROM device_loudspeaker_system WHERE device_id=%1")
                         .arg(line->id()))
                  .toInt(),
              0);
    EXPECT_EQ(line->value(QStringLiteral("calc.base_setup")), QStringLiteral("sd.stack"));
}

TEST_F(Configuration, SnapshotAppliedToAnotherSystem)
{
    LoudspeakerSystemObject *source = place("line", {{"fly", 0}, {"box", 2}, {"fixed", 5}});
    source->component(1)->setValue(QStringLiteral("gain"), -3.0);
    source->component(1)->setValue(QStringLiteral("filter_setting"), 1);
    source->updatePinpoint();
    const RiggingSummary summary = source->config();
    ASSERT_EQ(summary.components.size(), 3);
    EXPECT_TRUE(summary.components.at(0).isFrame());
    EXPECT_EQ(summary.components.at(0).filterSetting, -1);

    LoudspeakerSystemObject *target = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}, {"box", 0}});
    target->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    QSignalSpy changes(target, &AbstractPersistentObject::somethingChanged);
    target->setConfig(summary);
    EXPECT_EQ(target->config(), summary);
    EXPECT_EQ(types(target), types(source));
    EXPECT_EQ(target->component(1)->gain(), -3.0);
    EXPECT_EQ(target->component(1)->filterSetting(), 1);
    EXPECT_FALSE(target->isManualPinpoint());
    EXPECT_EQ(target->pinpoint(), source->pinpoint());
    QStringList last;
    for (int i = changes.count() - 5; i < changes.count(); ++i)
        last << changes.at(i).first().toString();
    // The delta and the rigging checks follow the new angles in the views.
    EXPECT_EQ(last, (QStringList{"calc.base_setup", "calc.weight", "calc.n_components_wo_baseframe", "calc.delta",
                                 "calc.warnings"}));
}

TEST_F(Configuration, LocalParameterThroughItsComputedKey)
{
    LoudspeakerSystemObject *cluster =
        place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 2.5}, {"t", 0.0}});
    QSignalSpy changes(cluster, &AbstractPersistentObject::somethingChanged);
    cluster->setValue(QStringLiteral("calc.lp.h"), 3.0);
    EXPECT_EQ(cluster->value(QStringLiteral("calc.lp.h")), 3.0);
    EXPECT_TRUE(changes.contains(QVariantList{QStringLiteral("calc.lp.h")}));

    // A parameter without a row writes nothing and reports nothing.
    changes.clear();
    cluster->setValue(QStringLiteral("calc.lp.nothing"), 1.0);
    EXPECT_TRUE(changes.isEmpty());
    flush();
    EXPECT_EQ(column(QStringLiteral("SELECT parameter_id || '=' || value FROM local_parameter WHERE device_id=%1 "
                                    "ORDER BY parameter_id")
                         .arg(cluster->id())),
              (QStringList{"h=3.0", "t=0.0"}));
}
