#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QList>
#include <QModelIndex>
#include <QObject>

#include <map>
#include <memory>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {

class AbstractMappedDevice;
class AmplifierObject;
class Amplifier2Object;
class BeamLoudspeakerSystemObject;
class DabCusConModel;
struct DeviceIdentity;
class DeviceManager;
class DeviceObject;
class DevicesModel;
class MappedAmplifier;
class MappedAmplifier2;
class MappedSpeaker;
class ScenarioConfiguration;
class ScenarioDbManager;
class SpeakerLibrary;
class SyncManagerBase;

namespace Cus {
class Manager;
} // namespace Cus

/*!
 * Links the scenario's amplifiers and beam-steered loudspeaker systems to the
 * physical devices the device manager announces, by the unique id in their
 * "dsp.unique_id". It owns one mapped device per such scenario device (only
 * those with a dsp row), follows the devices model's resets and insertions,
 * answers lookups both ways and adds scenario devices built from physical
 * ones. The link itself lives in the scenario database, so it survives
 * saving and reopening; the mapper only follows it.
 */
class DeviceMapper : public QObject
{
    Q_OBJECT

public:
    DeviceMapper(DeviceManager *deviceManager, Cus::Manager *cusConManager, ScenarioDbManager *dbManager,
                 ScenarioConfiguration *configuration, QObject *parent = nullptr);
    ~DeviceMapper() override;

    /*!
     * Both given, the device's type id text equals the scenario device's, and
     * a model-id list the scenario device declares equals the device's.
     */
    static bool isCompatible(Tebik::Device *device, DeviceObject *dbDevice, const SpeakerLibrary *library);

    AbstractMappedDevice *findMappedDevice(QObject *dbDevice) const;
    AbstractMappedDevice *mappedDeviceFor(QObject *dbDevice) const { return findMappedDevice(dbDevice); }
    MappedAmplifier *mappedAmplifierFor(QObject *dbDevice) const;
    Tebik::Device *mappedPhysicalDevice(QObject *dbDevice) const;
    Dad::SyncState syncStateOf(QObject *dbDevice) const;
    SyncManagerBase *syncManagerFor(Tebik::Device *device) const;
    SyncManagerBase *syncManagerOf(QObject *dbDevice) const;
    //! Second-generation amplifiers first, then first-generation ones, then speakers.
    QObject *databaseDeviceFor(Tebik::Device *device) const;
    Tebik::Device *deviceForUniqueId(QObject *dbDevice) const;
    bool hasCompatibleDevice(QObject *dbDevice) const;
    //! Writes the device's unique id into the scenario device; the link follows from the column.
    void assignDevice(Tebik::Device *device, QObject *dbDevice);
    //! Null, with a warning, when the devices model does not create the row.
    AbstractMappedDevice *addAmplifierFromDevice(Tebik::Device *device);
    AbstractMappedDevice *addSpeakerFromDevice(Tebik::Device *device, const DeviceIdentity &identity);

    QList<Tebik::Device *> availableDevices() const { return mAvailableDevices; }
    DeviceManager *deviceManager() const { return mDeviceManager; }
    DevicesModel *devicesModel() const { return mDevicesModel; }
    const SpeakerLibrary *speakerLibrary() const;

Q_SIGNALS:
    void availableDevicesChanged();
    void mappedDeviceSyncStateChanged(Tebil::AbstractMappedDevice *dev);

private Q_SLOTS:
    void onDeviceFound(Tebik::Device *device);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void rebuild();
    void addMappedAmplifier(AmplifierObject *dbDevice);
    void addMappedAmplifier2(Amplifier2Object *dbDevice);
    void addMappedSpeaker(BeamLoudspeakerSystemObject *dbDevice);

private:
    //! Schedules the deletion: an erased entry's mapped device lives until the event loop runs again.
    struct LaterDeleter
    {
        void operator()(QObject *object) const;
    };
    template<class Mapped>
    using Owned = std::unique_ptr<Mapped, LaterDeleter>;
    // Ordered by the scenario object's identity: arbitrary, but stable while the objects live.
    template<class Db, class Mapped>
    using Map = std::map<Db *, Owned<Mapped>>;

    template<class Db, class Mapped>
    void addMapped(Map<Db, Mapped> &map, Db *dbDevice, Owned<Mapped> mapped, bool forwardMapping);
    template<class Db, class Mapped>
    void linkFirstCarrier(Map<Db, Mapped> &map, Tebik::Device *device);
    template<class Db, class Mapped>
    static QObject *dbDeviceLinkedTo(const Map<Db, Mapped> &map, Tebik::Device *device);
    /*!
     * The mapped device of a new row with that device id, or null; a
     * ReadyToSync one first takes the device's name and preset.
     */
    template<class Mapped>
    Mapped *takeOverNewRow(int deviceId);

    DeviceManager *mDeviceManager;
    Cus::Manager *mCusConManager;
    ScenarioDbManager *mDbManager;
    DevicesModel *mDevicesModel;
    DabCusConModel *mCusConModel;
    ScenarioConfiguration *mConfiguration;
    QList<Tebik::Device *> mAvailableDevices;
    Map<AmplifierObject, MappedAmplifier> mAmplifiers;
    Map<Amplifier2Object, MappedAmplifier2> mAmplifiers2;
    Map<BeamLoudspeakerSystemObject, MappedSpeaker> mSpeakers;
};

} // namespace Tebil
