#pragma once

#include "tebil/scenario/namepresetmappeddevice.h"

namespace Tebil {

class AmplifierObject;
class Amplifier2Object;
class DabCusConModel;
class ScenarioConfiguration;
class SyncManagerAmp;
class SyncManagerAmp2;

namespace Cus {
class Manager;
} // namespace Cus

/*!
 * A first-generation scenario amplifier linked to its device: name and live
 * preset as sync items over the family's sync manager.
 */
class MappedAmplifier : public NamePresetMappedDevice
{
    Q_OBJECT

public:
    MappedAmplifier(AmplifierObject *dbDevice, DeviceMapper *mapper);
    ~MappedAmplifier() override;

    SyncManagerAmp *ampSyncManager() const;

protected:
    AbstractSyncManager *acceptManager(QObject *manager) const override;
    void submitName(const QString &name) override;
    void submitLivePreset() override;
    Tebik::DPreset *livePreset() const override;
    const char *syncerLabel() const override;
};

/*!
 * A second-generation scenario amplifier linked to its device: name and live
 * preset as sync items over the family's sync manager. It keeps what its
 * custom controls and preset libraries are compared with.
 */
class MappedAmplifier2 : public NamePresetMappedDevice
{
    Q_OBJECT

public:
    MappedAmplifier2(Amplifier2Object *dbDevice, DeviceMapper *mapper, ScenarioConfiguration *configuration,
                     DabCusConModel *cusConModel, Cus::Manager *cusConManager);
    ~MappedAmplifier2() override;

    SyncManagerAmp2 *amp2SyncManager() const;
    ScenarioConfiguration *configuration() const { return mConfiguration; }
    DabCusConModel *cusConModel() const { return mCusConModel; }
    Cus::Manager *cusConManager() const { return mCusConManager; }

protected:
    AbstractSyncManager *acceptManager(QObject *manager) const override;
    void submitName(const QString &name) override;
    void submitLivePreset() override;
    Tebik::DPreset *livePreset() const override;
    const char *syncerLabel() const override;

private:
    ScenarioConfiguration *mConfiguration;
    DabCusConModel *mCusConModel;
    Cus::Manager *mCusConManager;
};

} // namespace Tebil
