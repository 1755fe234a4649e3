/*
 * Builds the amplifiers, identities, presets and library archives that tests of the preset tables
 * put into the world's models. The amplifiers, the identity and the global library's index all use
 * type 176 and model 1, so these numbers have to change together for them to keep matching. The
 * two install methods each write an archive into a speaker_library directory and then reload the
 * library model, since a file on disk alone does not change the model's contents.
 */
#include "presetmodelworld.h"

#include "archivefixture.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/preset/device/devicetypeconstants.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace PresetModelWorld {

const Tebik::DeviceSpecMini &amp2TypeId()
{
    static const Tebik::DeviceSpecMini id(4, Tebik::DeviceTypeId(176), {1});
    return id;
}

Tebil::Amplifier2Object *World::addAmp2(const QString &name, std::optional<quint32> uniqueId)
{
    // 0 goes in as a placeholder when the caller gives no unique id; the value is cleared again
    // below.
    const int id = devices->addAmplifier2(176, uniqueId ? int(*uniqueId) : 0, 1, 4, name,
                                          Tebik::PresetInfoList::Index(255, false, 0));
    auto *object = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
    // An invalid QVariant marks the id as absent. An explicit id of 0 keeps its value, because the
    // optional tells 0 from "none".
    if (object && !uniqueId)
        object->setValue(QStringLiteral("dsp.unique_id"), QVariant());
    return object;
}

std::unique_ptr<Tebik::DPreset> World::amp2Preset(const QString &name)
{
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
    preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, name);
    return preset;
}

Tebil::PresetObject *World::storePreset(const QString &name, const Tebil::DeviceIdentity &identity)
{
    // The temporary preset is destroyed at the end of this statement, so callers work with the
    // object looked up by its id, not with the tree passed in.
    const int id = presets()->insertPreset(amp2Preset(name).get(), identity);
    EXPECT_GT(id, 0);
    return presets()->presetObjectAt(presets()->rowOfId(id));
}

Tebil::DeviceIdentity World::amp2Identity()
{
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::Amplifier2;
    identity.vendorId = 4;
    identity.deviceTypeId = 176;
    identity.modelId = 1;
    return identity;
}

Tebil::DeviceIdentity World::clusterIdentity(double angle)
{
    return SpeakerSystemFixture::Library::identity(QStringLiteral("cluster"), {{QStringLiteral("box"), angle}},
                                                   QStringLiteral("closed"));
}

void World::installSpeakers(const QString &shortName)
{
    SpeakerSystemFixture::Library speakers([shortName](QJsonObject &descriptor) {
        // System and setup are picked by position, the fourth system and its first setup.
        // Reordering the fixture's descriptor would put the failure mode somewhere else.
        QJsonArray systems = descriptor["speaker_systems"].toArray();
        QJsonObject cluster = systems.at(3).toObject();
        QJsonArray setups = cluster["setups"].toArray();
        QJsonObject closed = setups.at(0).toObject();
        QJsonObject mode{{"id", "fm.amp"},
                         {"description", "Amplifier down"},
                         {"model_ids", QJsonArray()},
                         {"muted_dsp_channels", QJsonObject()}};
        // Without a short name the key is left out altogether instead of being stored as an empty
        // string.
        if (!shortName.isEmpty())
            mode["short_name"] = shortName;
        closed["fallback_groups"] = QJsonArray{
            QJsonObject{{"id", "grp"}, {"name", "Group"}, {"description", "d"}, {"failure_modes", QJsonArray{mode}}}};
        // Qt's JSON containers hand out copies, so each changed level is written back into its
        // parent, from the setup outwards to the descriptor.
        setups[0] = closed;
        cluster["setups"] = setups;
        systems[3] = cluster;
        descriptor["speaker_systems"] = systems;
    });
    const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
    // QFile::copy does not overwrite an existing file, so an earlier archive has to go first for a
    // second call to work.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
    configuration->speakerLibraryModel()->reload();
}

void World::installGlobalPresetLib(int presetCount)
{
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor(Tebik::genericPresetLibName);
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
    QList<ArchiveFixture::Entry> files;
    // The index lists bare file names, while the archive entries below carry the directory:
    // "p0.xml" in the index is "lib/p0.xml" in the archive. A count of 0 gives an index without
    // files.
    for (int i = 0; i < presetCount; ++i)
        files << ArchiveFixture::Entry{QStringLiteral("p%1.xml").arg(i),
                                       ArchiveFixture::modulePresetXml(QStringLiteral("P%1").arg(i))};
    QList<ArchiveFixture::Entry> entries{ArchiveFixture::presetLibIndex(QStringLiteral("lib/index.json"), 1, files)};
    for (const auto &file : files)
        entries << ArchiveFixture::Entry{QStringLiteral("lib/") + file.first, file.second};
    // This archive goes below the installation directory, whereas the speaker systems go below the
    // application data directory.
    const QString path = QDir(installation.path()).filePath(QStringLiteral("speaker_library/generic.tvsd"));
    ArchiveFixture::writeArchive(path, descriptor, entries);
    configuration->speakerLibraryModel()->reload();
}

} // namespace PresetModelWorld
