/*
 * Sets up a database and a speaker library in which tests can create beam-steered loudspeaker
 * systems. The constructor extends a library descriptor with a steerable system, copies the
 * resulting archive into the application data and reloads the library. After that, systems are
 * added by writing rows straight into the database and reloading the device model, while listener
 * areas go through their own model. Both helpers look up the object by its new id and return null
 * if it is not of the expected kind.
 */
#include "beamsystemworld.h"

#include "speakersystemfixture.h"
#include "sqlexec.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace BeamSystemWorld {

namespace {

//! Every box gets a DSP of its own with one channel on its radiator; a cluster of four boxes steers in two dimensions.
void addBeamParts(QJsonObject &descriptor)
{
    descriptor["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"}, {"amp_max_power", 400}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    // QJson arrays and objects are values, so each edit below works on a copy and takes effect
    // only when written back: the component into its array, the array into the descriptor.
    QJsonArray components = descriptor.value("speaker_components").toArray();
    for (int i = 0; i < components.size(); ++i) {
        QJsonObject component = components.at(i).toObject();
        if (component.value("component_id") != "~.box")
            continue;
        component["dsps"] = QJsonArray{QJsonObject{
            {"model_id", 21},
            {"channels", QJsonArray{QJsonObject{{"route", 0},
                                                {"filter", "bypass"},
                                                {"limiter", "lim"},
                                                {"dac_out_dbu", 10},
                                                {"amp_gain", 26}}}}}};
        components[i] = component;
    }
    descriptor["speaker_components"] = components;

    QJsonArray elements;
    // The remainder picks the column and the integer division the row: 0 to 3 give (0, 0), (0.3,
    // 0), (0, -0.5) and (0.3, -0.5) in y and z, a grid of two by two.
    for (int i = 0; i < 4; ++i)
        elements.append(QJsonObject{{"component_id", "~.box"},
                                    {"position", QJsonArray{0, 0.3 * (i % 2), -0.5 * (i / 2)}},
                                    {"direction", QJsonArray{0, 0, 0}}});
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    systems.append(QJsonObject{
        {"speaker_system_id", "~.plane"},
        {"name", "Plane"},
        {"manufacturer", "Maker"},
        {"system_category", 4},
        {"dsp_type_id", 273},
        {"setups", QJsonArray{QJsonObject{
                       {"setup_id", "flat"}, {"name", "Flat"}, {"beamsteering_mode", "2d"}, {"elements", elements}}}}});
    descriptor["speaker_systems"] = systems;
}

} // namespace

World::World()
    : World(std::function<void(QJsonObject &)>())
{
}

World::World(const std::function<void(QJsonObject &)> &extraParts)
{
    SpeakerSystemFixture::Library speakers([&extraParts](QJsonObject &descriptor) {
        addBeamParts(descriptor);
        // The default constructor passes an empty function, which must not be called. Running
        // last, the extra parts can build on the plane system or change it.
        if (extraParts)
            extraParts(descriptor);
    });
    const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
    // QFile::copy() does not overwrite, so this also fails if the file is already there.
    EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
    configuration->speakerLibraryModel()->reload();
    EXPECT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("sd.plane")));
}

QVariant World::insert(const QString &sql, const QVariantList &values)
{
    return TestSql::exec(manager->database(), sql, values);
}

Tebil::BeamLoudspeakerSystemObject *World::addBeamSystem(const Placement &p)
{
    const QByteArray preset =
        manager->configRepo()->defaultPresetXml(Tebil::userPresetConfigTypeForDeviceType(p.deviceType));
    // The rows are written in the order of their references: the device needs the id of the DSP,
    // and the system and box rows need the id of the device. The counter gives each call on this
    // world a different unique_id.
    const QVariant dspId = insert(QStringLiteral("INSERT INTO dsp(device_type_id, vendor_id, model_id, unique_id, "
                                                 "filter_state, active_preset_id, user_preset) "
                                                 "VALUES (?, 29, 1, ?, 1, 65536, ?)"),
                                  {p.deviceType, ++mUniqueId, preset});
    const int id = insert(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (1, ?, ?)"),
                          {QStringLiteral("Beam %1").arg(mUniqueId), dspId})
                       .toInt();
    // An empty setup id is stored as NULL, not as empty text.
    insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                          "dir_phi, gain, cluster_setup) VALUES (?, ?, 1, 2, 3, 0, 0, ?)"),
           {id, p.systemId, p.setupId.isEmpty() ? QVariant() : QVariant(p.setupId)});
    for (int i = 0; i < p.boxes; ++i)
        insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                              "filter_setting) VALUES (?, ?, 0, 0, 0)"),
               {id, p.component});
    // The rows bypassed the model, so it is reloaded before the lookup by id.
    devices->reload();
    auto *system =
        qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    if (!system || !system->dspPreset())
        return nullptr;
    const int channels = system->channelList(false).size();
    if (channels > 0) {
        // The preset gets one output per channel first, and the beam filters are reset on that
        // layout. With no channels both steps are skipped and the system is still returned.
        system->dspPreset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"),
                                           channels);
        system->resetBeamFilters();
    }
    return system;
}

Tebil::ListenerAreaObject *World::addArea(double x, double y)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int id = listeners->addListenerObject(Tebil::ListenerObject::RectangleArea);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(id)));
    if (area) {
        area->setValue(QStringLiteral("pos_x"), x);
        area->setValue(QStringLiteral("pos_y"), y);
    }
    return area;
}

} // namespace BeamSystemWorld
