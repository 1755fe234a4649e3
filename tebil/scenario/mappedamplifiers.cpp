#include "tebil/scenario/mappedamplifiers.h"

#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/scenario/amplifier2object.h"
#include "tebil/scenario/amplifierobject.h"

#include "tebik/preset/exception.h"

#include <QDebug>

namespace Tebil {

MappedAmplifier::MappedAmplifier(AmplifierObject *dbDevice, DeviceMapper *mapper)
    : NamePresetMappedDevice(dbDevice, mapper)
{
}

MappedAmplifier::~MappedAmplifier() = default;

SyncManagerAmp *MappedAmplifier::ampSyncManager() const
{
    return qobject_cast<SyncManagerAmp *>(heldManager());
}

AbstractSyncManager *MappedAmplifier::acceptManager(QObject *manager) const
{
    return qobject_cast<SyncManagerAmp *>(manager);
}

void MappedAmplifier::submitName(const QString &name)
{
    SyncManagerAmp *manager = ampSyncManager();
    if (!manager)
        return;
    try {
        manager->setDeviceName(name);
    } catch (const Tebik::Exception &error) {
        // The device keeps its name; the item stays open for the user to see.
        qWarning().noquote() << "Name not sent to" << displayName() << ":" << error.what();
    }
}

void MappedAmplifier::submitLivePreset()
{
    if (SyncManagerAmp *manager = ampSyncManager())
        manager->submitLivePreset();
}

Tebik::DPreset *MappedAmplifier::livePreset() const
{
    SyncManagerAmp *manager = ampSyncManager();
    return manager ? manager->preset() : nullptr;
}

const char *MappedAmplifier::syncerLabel() const
{
    return "Ampsyncer";
}

MappedAmplifier2::MappedAmplifier2(Amplifier2Object *dbDevice, DeviceMapper *mapper,
                                   ScenarioConfiguration *configuration, DabCusConModel *cusConModel,
                                   Cus::Manager *cusConManager)
    : NamePresetMappedDevice(dbDevice, mapper)
    , mConfiguration(configuration)
    , mCusConModel(cusConModel)
    , mCusConManager(cusConManager)
{
}

MappedAmplifier2::~MappedAmplifier2() = default;

SyncManagerAmp2 *MappedAmplifier2::amp2SyncManager() const
{
    return qobject_cast<SyncManagerAmp2 *>(heldManager());
}

AbstractSyncManager *MappedAmplifier2::acceptManager(QObject *manager) const
{
    return qobject_cast<SyncManagerAmp2 *>(manager);
}

void MappedAmplifier2::submitName(const QString &name)
{
    if (SyncManagerAmp2 *manager = amp2SyncManager())
        manager->submitName(name);
}

void MappedAmplifier2::submitLivePreset()
{
    if (SyncManagerAmp2 *manager = amp2SyncManager())
        manager->presetSubmit(1);
}

Tebik::DPreset *MappedAmplifier2::livePreset() const
{
    SyncManagerAmp2 *manager = amp2SyncManager();
    return manager ? manager->preset() : nullptr;
}

const char *MappedAmplifier2::syncerLabel() const
{
    return "Amp2syncer";
}

} // namespace Tebil
