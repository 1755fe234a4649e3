/*
 * Builds a throwaway scenario for tests: temporary folders, a working database over them, a
 * devices model on its device table and a routing model on that. The helpers write rows with plain
 * SQL and then reload the model concerned, which makes objects from the rows by category.
 * Amplifier presets never reach the database; they live in the devices model's map under the
 * device id, and amplifier objects look them up at each call. Speaker and preset libraries are
 * installed as archives in the folders, followed by a library reload.
 */
#include "deviceworld.h"

#include "archivefixture.h"
#include "scenariodbfixture.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace DeviceWorld {

Amplifier2::Amplifier2(DevicesModel *model, const QSqlRecord &record)
    : AmplifierGenericObject(model, record)
    , mDevices(model)
{
}

QStringList Amplifier2::outPortIds()
{
    // The preset is null for an amplifier added without one, so the helper is then called with
    // null.
    return Tebil::amplifier2OutPortIds(dspPreset());
}

QStringList Amplifier2::inPortIds()
{
    // Built from the device type and a default routing, so the input ports do not depend on the
    // preset held in the model.
    return Tebil::amplifierInPortIds(Tebik::AmplifierCharacteristic(deviceTypeId(), Tebik::AmplifierRouting()));
}

Tebik::DPreset *Amplifier2::dspPreset()
{
    // A find instead of operator[], so that asking for an unknown id does not leave an empty entry
    // in the map. The map keeps ownership: the pointer lasts only until the entry is replaced or
    // the model goes.
    const auto preset = mDevices->presets.find(id());
    return preset == mDevices->presets.end() ? nullptr : preset->second.get();
}

QList<Tebil::InputChannelRef> Amplifier2::inputChannelsOfPort(const QString &outPortId)
{
    return Tebil::amplifier2InputChannelsOfPort(dspPreset(), name(), outPortId);
}

Tebik::DPreset *Amplifier2::inputPreset(const Tebik::TIAddr &)
{
    // The address is ignored; one preset answers for whichever input is asked about.
    return dspPreset();
}

QString Amplifier2::verifyPreset(const Tebik::DPreset *)
{
    // The offered preset is not looked at. A test sets the answer beforehand in rejections, and an
    // id without an entry gives an empty string.
    return mDevices->rejections.value(id());
}

QStringList DevicesModel::columnList() const
{
    // The order is relied on: createObjectFromRecord reads the category by its position, 1, and
    // columnCount must stay equal to the length of this list.
    return {"id", "category", "name", "dsp_id", "device_dab_id"};
}

Tebil::DeviceObject *DevicesModel::device(int id) const
{
    return qobject_cast<Tebil::DeviceObject *>(objectAt(rowOfId(id)));
}

Tebil::AbstractPersistentObjectsModel::ObjectHandle DevicesModel::createObjectFromRecord(const QSqlRecord &row)
{
    // A NULL category converts to 0 and so ends up as a plain device in the default branch.
    switch (row.value(1).toInt()) {
    case 1:
        return makeHandle(new Tebil::LoudspeakerSystemObject(this, row));
    case 2:
        return makeHandle(new Tebil::VirtualMatrixObject(this, row));
    case 4:
        return makeHandle(new Amplifier2(this, row));
    default:
        return makeHandle(new Tebil::DeviceObject(this, row));
    }
}

World::World()
{
    // Comes before the configuration is built, so that standard paths looked up from here on are
    // Qt's test locations and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    // installSpeakerLibrary copies its archive into this folder, and QFile::copy does not create
    // missing directories.
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    // The global preset library is taken only from the built-in folder.
    QDir(installation.path()).mkpath(QStringLiteral("speaker_library"));
    configuration = std::make_unique<Tebil::ScenarioConfiguration>(
        &ScenarioDbTest::repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
        QDir(installation.path()).filePath(QStringLiteral("speaker_library")));
    manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    // The devices are loaded before the routing model is made, because that model is built over
    // them.
    devices = new DevicesModel(manager.get());
    devices->loadAll();
    routing = new Tebil::RoutingModel(devices, manager.get());
    routing->loadAll();
}

// Defined here and not in the header, where SpeakerSystemFixture::Library is only declared: the
// unique_ptr member needs the complete type to delete it.
World::~World() = default;

// A failed ASSERT leaves only this helper, not the calling test, which runs on without the
// library.
void World::installSpeakerLibrary(const std::function<void(QJsonObject &)> &edit)
{
    speakers = std::make_unique<SpeakerSystemFixture::Library>(edit);
    const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
    // QFile::copy does not overwrite, so a second call within one test fails here.
    ASSERT_TRUE(QFile::copy(speakers->archivePath(), target));
    configuration->speakerLibraryModel()->reload();
    ASSERT_FALSE(manager->speakerLibrary()->systemIds().isEmpty());
}

void World::exec(const QString &sql) const
{
    QSqlQuery query(manager->database());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << " " << query.lastError().text().toStdString();
}

QVariant World::scalar(const QString &sql) const
{
    QSqlQuery query(manager->database());
    // A failed query or an empty result gives a text holding the statement, so a comparison in a
    // test fails with the SQL in its message. A NULL in a row that was found comes back as a null
    // value instead.
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("<no row: %1>").arg(sql);
    return query.value(0);
}

// The map must not be empty, since the statement would then name no columns; both callers check
// this first.
QVariant World::insertDsp(const QVariantMap &dsp)
{
    QSqlQuery query(manager->database());
    QStringList marks;
    for (int i = 0; i < dsp.size(); ++i)
        marks << QStringLiteral("?");
    // Column names cannot be bound and go into the text, while values are bound. QVariantMap
    // iterates in key order, the same order as keys(), so they line up: type 176, vendor 4 and
    // model 1 become device_type_id, model_id, vendor_id with 176, 1, 4.
    query.prepare(QStringLiteral("INSERT INTO dsp (%1) VALUES (%2);")
                      .arg(dsp.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariant &value : dsp)
        query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return query.lastInsertId();
}

int World::addDevice(int category, const QString &name, const QVariantMap &dsp)
{
    QSqlQuery query(manager->database());
    // The dsp row comes first because the device row refers to its id. Without one, an invalid
    // QVariant is bound, which stores NULL.
    const QVariant dspId = dsp.isEmpty() ? QVariant() : insertDsp(dsp);
    query.prepare(QStringLiteral("INSERT INTO device (category, name, dsp_id) VALUES (?, ?, ?);"));
    query.addBindValue(category);
    query.addBindValue(name);
    query.addBindValue(dspId);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    const int id = query.lastInsertId().toInt();
    devices->reload();
    return id;
}

std::unique_ptr<Tebik::DPreset> World::amplifier2Preset()
{
    const Tebik::DeviceSpecMini type{4, Tebik::DeviceTypeId(176), {1}};
    return Tebil::createDefaultPresetForType(&ScenarioDbTest::repository(), type);
}

const Tebil::Amp2GlobalPresetLib *World::installGlobalPresetLib(int version, int presetCount)
{
    // The descriptor, the index and the lookup at the end must agree on the index path and on
    // vendor 4, type 176, model 1.
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor(Tebik::genericPresetLibName);
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
    QList<ArchiveFixture::Entry> files;
    for (int i = 0; i < presetCount; ++i)
        files << ArchiveFixture::Entry{QStringLiteral("p%1.xml").arg(i),
                                       ArchiveFixture::modulePresetXml(QStringLiteral("P%1").arg(i))};
    QList<ArchiveFixture::Entry> entries{ArchiveFixture::presetLibIndex(QStringLiteral("lib/index.json"), version, files)};
    // The index lists the bare file names, while the archive holds the files under lib/, beside
    // the index. A count of 2 gives lib/p0.xml and lib/p1.xml.
    for (const auto &file : files)
        entries << ArchiveFixture::Entry{QStringLiteral("lib/") + file.first, file.second};
    const QString path = QDir(installation.path()).filePath(QStringLiteral("speaker_library/generic.tvsd"));
    ArchiveFixture::writeArchive(path, descriptor, entries);
    configuration->speakerLibraryModel()->reload();
    return manager->speakerLibrary()->extraPresetLib(Tebik::genericPresetLibName,
                                                     Tebik::DeviceSpecMini{4, Tebik::DeviceTypeId(176), {1}});
}

Tebil::PresetObject *World::addPreset(int id, const QString &name, const Tebik::DPreset &preset)
{
    QSqlQuery query(manager->database());
    query.prepare(QStringLiteral("INSERT INTO preset (id, name, xml) VALUES (?, ?, ?);"));
    query.addBindValue(id);
    query.addBindValue(name);
    query.addBindValue(QString::fromUtf8(Tebik::presetToXml(preset)));
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    manager->presetsModel()->reload();
    Tebil::PresetsSystemModel *presets = manager->presetsModel();
    // The object is looked up after the reload, which is what brings the new row into the model.
    return qobject_cast<Tebil::PresetObject *>(presets->objectAt(presets->rowOfId(id)));
}

int World::addAmplifier2(const QString &name, const QList<int> &inputTypes, const QList<int> &outputInputRefs)
{
    const Tebik::DeviceSpecMini type{4, Tebik::DeviceTypeId(176), {1}};
    std::unique_ptr<Tebik::DPreset> preset = amplifier2Preset();
    Tebik::TreeItem *device = preset->deviceItem();
    // The children must exist before the loops below reach them by index. Output refs of {0, 0, 1}
    // make three outputs, the first two with input-ref 0.
    device->setChildCount(QStringLiteral("input"), inputTypes.size());
    device->setChildCount(QStringLiteral("output"), outputInputRefs.size());
    for (int i = 0; i < inputTypes.size(); ++i)
        device->child(QStringLiteral("input"), i)->setChildValue(QStringLiteral("inputtype"), inputTypes.at(i));
    for (int i = 0; i < outputInputRefs.size(); ++i)
        device->child(QStringLiteral("output"), i)->setChildValue(QStringLiteral("input-ref"), outputInputRefs.at(i));
    const int id = addDevice(4, name, {{"device_type_id", 176}, {"vendor_id", 4}, {"model_id", 1}});
    // The id is known only once the row is in, so the amplifier object already exists when its
    // preset arrives. That works because dspPreset searches the map at each call.
    devices->presets[id] = std::move(preset);
    return id;
}

int World::addSystem(const QString &name, const Tebil::DeviceIdentity &identity, const QVariantMap &dsp)
{
    // The rows are there before the devices model makes the object.
    const QVariant dspId = dsp.isEmpty() ? QVariant() : insertDsp(dsp);
    QSqlQuery query(manager->database());
    // Not done through addDevice, which reloads as soon as the device row is in, before the rows
    // below exist.
    query.prepare(QStringLiteral("INSERT INTO device (category, name, dsp_id) VALUES (1, ?, ?);"));
    query.addBindValue(name);
    query.addBindValue(dspId);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    const int id = query.lastInsertId().toInt();
    query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system (device_id, system_type, pos_x, pos_y, pos_z, "
                                 "dir_phi, gain, is_manual_pinpoint, pinpoint, cluster_setup) "
                                 "VALUES (?, ?, 0, 0, 0, 0, 0, 0, 0, ?);"));
    query.addBindValue(id);
    query.addBindValue(identity.systemType);
    query.addBindValue(identity.clusterSetup.isEmpty() ? QVariant() : QVariant(identity.clusterSetup));
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    for (const Tebil::ComponentRef &component : identity.components) {
        query.prepare(QStringLiteral("INSERT INTO line_array_component (device_id, component_type, mount_angle, gain, "
                                     "filter_setting) VALUES (?, ?, ?, 0, 0);"));
        query.addBindValue(id);
        query.addBindValue(component.componentType);
        query.addBindValue(component.mountAngle);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    // The parameter values are reached through a pointer, which must be set even when there are no
    // values to store.
    for (auto value = identity.parameterValues->cbegin(); value != identity.parameterValues->cend(); ++value) {
        query.prepare(QStringLiteral("INSERT INTO local_parameter (device_id, parameter_id, value) VALUES (?, ?, ?);"));
        query.addBindValue(id);
        query.addBindValue(value.key());
        query.addBindValue(value.value());
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    devices->reload();
    return id;
}

void World::route(int outDevice, const QString &outPort, int inDevice, const QString &inPort)
{
    routing->insertHighLevelRoute(outDevice, outPort, inDevice, inPort);
}

} // namespace DeviceWorld
