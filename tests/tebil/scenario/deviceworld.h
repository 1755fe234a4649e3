#pragma once
// A scenario of the working database manager with device objects made by a
// small devices model over its "device" table: second-generation amplifiers
// whose presets the test shapes, loudspeaker systems of the speaker-system
// fixture's library with their own rows, and plain devices for everything else; and the routing
// model over them.

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/devices/amplifiergenericobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/preset/tree/dpreset.h"

#include <QHash>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace SpeakerSystemFixture {
class Library;
}

namespace Tebil {
class Amp2GlobalPresetLib;
class PresetObject;
} // namespace Tebil

namespace DeviceWorld {

class DevicesModel;

//! A second-generation amplifier whose preset its model holds.
class Amplifier2 : public Tebil::AmplifierGenericObject
{
    Q_OBJECT

public:
    Amplifier2(DevicesModel *model, const QSqlRecord &record);

    QStringList outPortIds() override;
    QStringList inPortIds() override;
    Tebik::DPreset *dspPreset() override;
    QList<Tebil::InputChannelRef> inputChannelsOfPort(const QString &outPortId) override;
    Tebik::DPreset *inputPreset(const Tebik::TIAddr &input) override;
    QString verifyPreset(const Tebik::DPreset *preset) override;
    void presetRefChanged() override { ++refChanges; }

    int refChanges = 0;

private:
    DevicesModel *mDevices;
};

class DevicesModel : public Tebil::AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 5; }
    QString tableName() const override { return QStringLiteral("device"); }
    QStringList columnList() const override;

    Tebil::DeviceObject *device(int id) const;

    std::map<int, std::unique_ptr<Tebik::DPreset>> presets;
    //! What an amplifier of the id answers when offered a preset.
    QHash<int, QString> rejections;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
};

class World : public ::testing::Test
{
protected:
    World();
    ~World() override;

    //! Installs the fixture's speaker systems, changed by edit, into the scenario's speaker library.
    void installSpeakerLibrary(const std::function<void(QJsonObject &)> &edit = {});
    /*!
     * Inserts a device row (with a dsp row when dsp is not empty: its columns
     * and values) and reloads the devices model; returns the new device id.
     */
    int addDevice(int category, const QString &name, const QVariantMap &dsp = {});
    //! Inserts a dsp row with the columns and values; returns its id.
    QVariant insertDsp(const QVariantMap &dsp);
    //! An amplifier of vendor 4, type 176, model 1 whose preset has the outputs fed by the inputs of these types.
    int addAmplifier2(const QString &name, const QList<int> &inputTypes, const QList<int> &outputInputRefs);
    /*!
     * A loudspeaker system with the rows of the identity: its system row
     * (placed at the origin), one component row per component (gain 0,
     * filter setting 0) and one local parameter row per parameter value;
     * with a dsp row when dsp is not empty (its columns and values).
     */
    int addSystem(const QString &name, const Tebil::DeviceIdentity &identity, const QVariantMap &dsp = {});
    //! Installs DSD "generic.preset_lib" with a global preset library of that version for type 176,
    //! model 1 holding presets named "P0" ...; returns the library.
    const Tebil::Amp2GlobalPresetLib *installGlobalPresetLib(int version, int presetCount);
    //! Adds a preset row holding the amplifier preset XML with the name, and reloads the presets model.
    Tebil::PresetObject *addPreset(int id, const QString &name, const Tebik::DPreset &preset);
    //! A default preset of the second-generation amplifier.
    static std::unique_ptr<Tebik::DPreset> amplifier2Preset();
    //! Inserts a route without reloading.
    void route(int outDevice, const QString &outPort, int inDevice, const QString &inPort);
    void exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    Tebil::DeviceObject *device(int id) const { return devices->device(id); }

    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
    DevicesModel *devices = nullptr;
    Tebil::RoutingModel *routing = nullptr;
    std::unique_ptr<SpeakerSystemFixture::Library> speakers;
};

} // namespace DeviceWorld
