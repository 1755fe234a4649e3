/*
 * Sets up a scenario for tests by writing rows straight into the database, and hands out the model
 * objects made from them. The constructor installs an archive with the definition "gp" and reloads
 * the library, so that ids such as "gp.line" are known before a row uses them. A test then inserts
 * systems, passes their ids to insertGroup() and calls reload(), after which system() and group()
 * find the objects by the same ids. storedMembers() reads the table and not the model, so a change
 * that is still pending shows there after flush().
 */
#include "speakergroupworld.h"

#include "archivefixture.h"
#include "sqlexec.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebik/config/devicefamily.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/presetcipher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace SpeakerGroupWorld {

namespace {

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

//! Tops follow the frame and each other at 0, 2 or 4 degrees.
QJsonArray connections()
{
    return QJsonArray{QJsonObject{{"to", "~.top"}, {"allowed_angles", QJsonArray{0, 2, 4}}}};
}

QJsonObject channel(int route)
{
    return QJsonObject{{"route", route}, {"filter", "bypass"}, {"limiter", "lim"}, {"dac_out_dbu", 10.0},
                       {"amp_gain", 26.0}};
}

QJsonObject descriptor()
{
    // Ids that start with "~." are known under the definition's id once loaded: "~.line" here is
    // "gp.line" in the library and in the inserted rows.
    QJsonObject d = ArchiveFixture::minimalDescriptor(QStringLiteral("gp"));
    d["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"}, {"amp_max_power", 400}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    QJsonObject top = ArchiveFixture::minimalComponent(QStringLiteral("~.top"));
    // Both channels name the limiter "lim" from the list above, so the two ids have to change
    // together.
    top["dsps"] = QJsonArray{QJsonObject{{"model_id", 21}, {"channels", QJsonArray{channel(0), channel(1)}}}};
    top["connections"] = connections();
    d["speaker_components"] = QJsonArray{top};
    d["frames"] = QJsonArray{QJsonObject{{"component_id", "~.fly"},
                                         {"frame_category", 0},
                                         {"name", "Fly"},
                                         {"weight", 10.0},
                                         {"cabinet", ArchiveFixture::componentCabinetEntry().first},
                                         {"next_pivot", vec(0, 0, -0.1)},
                                         {"gravity_centre", vec(0, 0, 0.05)},
                                         {"pin_points", QJsonArray{vec(0, 0, 0.1)}},
                                         {"connections", connections()}}};
    // The type 273 comes back in insertSystem(), both for choosing the default preset and in the
    // dsp row; the three places have to agree.
    d["speaker_systems"] = QJsonArray{QJsonObject{{"speaker_system_id", "~.line"},
                                                  {"name", "Line"},
                                                  {"manufacturer", "Maker"},
                                                  {"system_category", 3},
                                                  {"dsp_type_id", 273},
                                                  {"frame_ids", QJsonArray{"~.fly"}},
                                                  {"component_ids", QJsonArray{"~.top"}},
                                                  {"n_max_components", 8}}};
    return d;
}

} // namespace

World::World()
{
    // The archive must lie in this folder before the reload() below, which is what brings "gp"
    // into the library.
    const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/groups.tvsd"));
    ArchiveFixture::writeArchive(target, descriptor());
    configuration->speakerLibraryModel()->reload();
    // A constructor cannot use the ASSERT macros, since they return from the function, so a
    // library that did not load is recorded as a failure and the test still runs on.
    EXPECT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("gp.line")));
}

int World::insertSystem(const QString &name, int tops, bool beam, const Placement &at, const QString &systemType)
{
    QVariantMap dsp;
    // For a plain system the map stays empty, and the device is then inserted without a dsp row.
    if (beam) {
        const QByteArray xml =
            manager->configRepo()->defaultPresetXml(Tebil::userPresetConfigTypeForDeviceType(273));
        dsp = {{"device_type_id", 273},
               {"vendor_id", 4},
               {"model_id", 0},
               {"user_preset", Tebik::PresetCipher::encrypt(xml)},
               {"filter_state", 0}};
    }
    const int id = insertDevice(1, name, dsp);
    // The six placeholders take the bound values in this order; the gain is a fixed 0 and has no
    // value in the list.
    exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, dir_phi, "
                        "gain) VALUES (?, ?, ?, ?, ?, ?, 0)"),
         {id, systemType, at.x, at.y, at.z, at.phi});
    // The frame comes first and the tops follow in row order: tops = 3 gives four rows, and tops =
    // 0 leaves the frame alone. Each mount angle is 0, which is among the allowed angles of the
    // connections.
    QStringList parts{QStringLiteral("gp.fly")};
    for (int i = 0; i < tops; ++i)
        parts << QStringLiteral("gp.top");
    for (const QString &part : parts)
        exec(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                            "filter_setting) VALUES (?, ?, 0, 0, 0)"),
             {id, part});
    return id;
}

int World::insertGroup(const QList<int> &members)
{
    const int id = insertDevice(3, QStringLiteral("Group"));
    // One row for each id in the given order, which storedMembers() relies on. An empty list gives
    // a group without members.
    for (int member : members)
        exec(QStringLiteral("INSERT INTO device_group_devices(group_id, member_id) VALUES (?, ?)"), {id, member});
    return id;
}

void World::reload()
{
    devices->reload();
}

Tebil::LoudspeakerSystemObject *World::system(int id) const
{
    // The cast gives null when the id belongs to a device of another class, such as a group.
    return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
}

Tebil::SpeakerGroupObject *World::group(int id) const
{
    return qobject_cast<Tebil::SpeakerGroupObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
}

QList<int> World::storedMembers(int groupId) const
{
    QSqlQuery query(manager->database());
    // Without the ORDER BY the database may return the members in any order, and tests could not
    // compare it with the list given to insertGroup().
    query.prepare(QStringLiteral("SELECT member_id FROM device_group_devices WHERE group_id=? ORDER BY rowid"));
    query.addBindValue(groupId);
    // A query that fails is recorded here, and the caller gets an empty list.
    EXPECT_TRUE(query.exec());
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

void World::exec(const QString &sql, const QVariantList &values) const
{
    TestSql::exec(manager->database(), sql, values);
}

void World::flush() const
{
    manager->changeScheduler()->commitPending();
}

} // namespace SpeakerGroupWorld
