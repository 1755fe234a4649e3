#pragma once
// A working scenario with the real devices and presets models for the preset
// tables: second-generation amplifiers (vendor 4, type 176, model 1), the
// speaker-system fixture's library whose closed cluster setup has the failure
// mode "fm.amp", the application's preset-library definition with a global
// preset library for the amplifiers, and scenario presets with device specs.

#include "amplifierworld.h"

#include "tebil/devpresets/lists/userpresetmimedata.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/preset/tree/dpreset.h"

#include <QAction>
#include <QList>
#include <QModelIndex>

#include <memory>
#include <optional>

namespace PresetModelWorld {

//! The actions a table hands out in that role of the cell.
inline QList<QAction *> actionsOf(const QModelIndex &index, int role)
{
    return index.data(role).value<QList<QAction *>>();
}

//! Drag data of another origin than a device: the scenario, or a device that is gone.
class PayloadOf : public Tebil::UserPresetMimeData
{
public:
    PayloadOf(bool local, Tebik::DeviceSpecMini typeId)
        : mLocal(local)
        , mTypeId(std::move(typeId))
    {
    }
    bool isLocal() const override { return mLocal; }
    Tebik::DeviceSpecMini deviceTypeId() const override { return mTypeId; }
    QString sourceDescription() const override { return QStringLiteral("test"); }
    QList<const Tebik::DPreset *> localPresets() const override { return {}; }
    Tebik::PresetListSyncer *presetListSyncer() const override { return nullptr; }
    QList<Tebik::PresetInfoList::Index> presetIndices() const override { return {}; }

private:
    bool mLocal;
    Tebik::DeviceSpecMini mTypeId;
};

//! The type of the scenario amplifiers and of the simulated device.
const Tebik::DeviceSpecMini &amp2TypeId();

class World : public AmplifierWorld::World
{
protected:
    //! A scenario amplifier of the type; with the unique id when one is given.
    Tebil::Amplifier2Object *addAmp2(const QString &name, std::optional<quint32> uniqueId = std::nullopt);
    //! A default preset of the amplifier type, renamed.
    static std::unique_ptr<Tebik::DPreset> amp2Preset(const QString &name);
    //! Stores a preset of that name under the identity's device spec.
    Tebil::PresetObject *storePreset(const QString &name, const Tebil::DeviceIdentity &identity);
    //! The identity an amplifier of the type has.
    static Tebil::DeviceIdentity amp2Identity();
    //! The fixture cluster, closed setup, with one box at the angle.
    static Tebil::DeviceIdentity clusterIdentity(double angle = 0.0);

    //! Installs the speaker systems; "fm.amp" gets the short name given (none when empty).
    void installSpeakers(const QString &shortName = QStringLiteral("AMP"));
    //! Installs "generic.preset_lib" with presets "P0".. for the amplifier type.
    void installGlobalPresetLib(int presetCount);

    Tebil::PresetsSystemModel *presets() const { return manager->presetsModel(); }
};

} // namespace PresetModelWorld
