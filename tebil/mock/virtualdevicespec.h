#pragma once

#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Tebik {
class DeviceConfigRepo;
class MockDevice;
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {

class DbManager;
class FirmwareRepositoryUniversal;
class HmxMockDevice;

/*!
 * What a simulated device is made from: the device data it reports, its type
 * id and model name. The create functions turn it into the simulated device
 * of its family, each with the next unique id of the application, a response
 * interval of 200 ms and a starting live preset.
 */
struct VirtualDeviceSpec
{
    Tebik::DeviceData deviceData;
    Tebik::DeviceSpecMini typeId;
    QString modelName;
    //! Not owned.
    const Tebik::DeviceConfigRepo *repository = nullptr;

    //! Throws IllegalDeviceName, changing nothing, for a name that does not fit.
    void setName(const QString &name);
    //! Also marks the device type read-only for the types that keep it so (176, 177, 273).
    void setTypeId(const Tebik::DeviceSpecMini &id);
    void setFirmwareVersion(const Tebik::FirmwareVersionNumber &version);
    //! The newest version the repository holds for the device, else a fixed one per family.
    void setLatestFirmware(const FirmwareRepositoryUniversal *firmware);
    void setHardwareFlags(quint32 flags);

    /*!
     * The simulated device of the device type in deviceData; owned by the
     * caller. demoContent gives an amplifier the example channel and named
     * user presets, a beam column a library of named factory presets. The
     * crossover presets the example channel uses are installed by the caller,
     * which knows the speaker library (Amp2MockDevice::installCrossoverPresets).
     */
    std::unique_ptr<Tebik::MockDevice> createDevice(bool demoContent) const;
    //! demoContent gives the live preset an example channel and the demo user presets.
    std::unique_ptr<Tebik::MockDevice> createAmp2Device(bool demoContent) const;
    std::unique_ptr<Tebik::MockDevice> createBsaDevice() const;
    //! Null, after a critical log, for a device type without configuration.
    std::unique_ptr<HmxMockDevice> createHmxDevice(int deviceType) const;
    /*!
     * A demo device from an open developer project: name, inputs, vendor and
     * model from its rows, presets from its lists. Changes this spec. Null,
     * after a critical log, when the project's device type has no configuration.
     */
    std::unique_ptr<Tebik::MockDevice> createFromProject(const DbManager &project,
                                                         const FirmwareRepositoryUniversal *firmware);
};

//! A spec holding the defaults: a 132-type "Mock Device" of vendor 1.
VirtualDeviceSpec defaultMockDeviceData(const Tebik::DeviceConfigRepo *repository);

//! The 50-byte model entry (tag 4) of a description.
QByteArray modelEntry(const QString &name, quint16 modelId, std::optional<quint16> extra, const QString &text);

//! "device_type_id" of a project's settings row; 0 without one.
int projectDeviceTypeId(const Tebik::SqlSingeltonTable *settings);

//! Stores the project's presets on the device, recalls the first and writes input and model.
void loadProjectIntoVirtualDevice(const DbManager &project, HmxMockDevice &device);

//! The unique id the next simulated device gets: FFFF0000 for the first of the process.
quint32 takeVirtualDeviceUniqueId();
//! The unique id the next simulated device will get, taking none.
quint32 peekVirtualDeviceUniqueId();

} // namespace Tebil
