/*
 * Decides whether a device definition file may be offered to a device and words the refusal. The
 * file's identity is read once from its project settings, then compared with the device by type,
 * by vendor and model, and by required features. The three results stay separate in the verdict,
 * so the reasons can be listed afterwards for the same device and identity. The firmware check is
 * no part of that verdict; a caller has to ask for it as well.
 */
#include "zuv/app/dddcompatibility.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"

#include <QCoreApplication>

namespace Zuv::Man {

namespace {

const Tebik::FirmwareVersionNumber fullUserSelectionFirmware(1, 2, 0, 0);
constexpr int hmxConfigType = 6500;

} // namespace

DddIdentity DddIdentity::of(const Tebil::ProjectSettings *settings)
{
    DddIdentity ddd;
    if (!settings || !settings->hasVendorId() || !settings->value(QStringLiteral("vendor_id")).isValid())
        return ddd;
    ddd.id = Tebik::DeviceSpecMini(settings->vendorId(), Tebik::DeviceTypeId(Tebil::settingsDeviceTypeId(*settings)),
                                   {quint16(settings->modelId())});
    ddd.modelName = settings->modelName();
    ddd.requiredFeatures = settings->requiredHwFeatures();
    ddd.fullUserSelectionMode = settings->isFullUserSelectionMode();
    return ddd;
}

DddCompatibility checkDddCompatibility(const Tebik::Device *device, const DddIdentity &ddd)
{
    const Tebik::DeviceSpecMini devId = Tebik::deviceTypeIdOf(device);
    const int devType = int(devId.deviceTypeId);
    const int dddType = int(ddd.id.deviceTypeId);
    // A first model id of 0xFFFF is read as a device without a model, which loosens the identity
    // check below.
    const bool noModel = devId.firstModelId() == 0xFFFF;

    DddCompatibility result;
    // Keeps the required bits the device does not have: required 0x101 against effective 0x001
    // leaves 0x100.
    result.missingFeatures = ddd.requiredFeatures & ~Tebil::effectiveFeatureFlags(device);
    // The exception runs one way: a device of type 135 takes files for the module types, but a
    // module device gets no file for type 135 through it.
    result.typeMatch = devType == dddType || (devType == 135 && Tebil::isHmxModuleDeviceType(dddType));
    // Without a model, a device of vendor 0x01 or 0xFF takes a file of any vendor, while one of
    // vendor 29 takes only files of vendor 29, unless its type is one isDaDeviceType() accepts.
    result.identityOk = devId == ddd.id || (devId.vendorId == ddd.id.vendorId && noModel)
        || Tebil::isDaDeviceType(devType) || (noModel && (devId.vendorId == 0xFF || devId.vendorId == 0x01));
    return result;
}

QStringList DddCompatibility::reasons(const Tebik::Device *device, const DddIdentity &ddd) const
{
    const QString kind = QStringLiteral("DDD");
    QStringList lines;
    if (!(typeMatch && identityOk)) {
        const QString deviceModel = device ? Tebik::DeviceData::componentName(device->descriptionEntries(), 0) : QString();
        lines << QCoreApplication::translate("Zuv::Man::SystemManagerWindow", "<pre>Device Model: %1 (%2)</pre>")
                     .arg(Tebik::deviceTypeIdText(device), deviceModel.toHtmlEscaped());
        lines << QCoreApplication::translate("Zuv::Man::SystemManagerWindow", "<pre>%3 Model:    %1 (%2)</pre>")
                     .arg(ddd.id.toString(), ddd.modelName.toHtmlEscaped(), kind);
    }
    if (missingFeatures != 0) {
        const int devType = device ? int(Tebik::deviceTypeIdOf(device).deviceTypeId) : 0;
        // Only 0x100 on its own gets the DSP wording; 0x101 falls to the general line, which
        // prints all missing bits.
        if (Tebil::isHmxModuleDeviceType(devType) && missingFeatures == 0x100)
            lines << QCoreApplication::translate("Zuv::Man::SystemManagerWindow", "%1 requires DSP version 4").arg(kind);
        else
            lines << QCoreApplication::translate("Zuv::Man::SystemManagerWindow",
                                                 "Device lacks required hardware features. (%1)")
                         .arg(featureBits(missingFeatures));
    }
    return lines;
}

bool hasFirmwareForProject(const Tebik::Device *device, bool fullUserSelectionMode)
{
    if (!device)
        return true;
    const Tebik::DeviceData data = device->deviceData();
    const int type = data.deviceTypeId();
    if (Tebil::configTypeForDeviceType(type) != hmxConfigType)
        return true;
    const Tebik::FirmwareVersionNumber firmware = data.firmwareVersion();
    if (fullUserSelectionMode)
        return !(firmware < fullUserSelectionFirmware);
    // Written as "not older than", so a firmware equal to the minimum passes.
    return type == 154 || !(firmware < Tebil::firmwareProjectCapable);
}

QString featureBits(quint32 word)
{
    return QStringLiteral("%1").arg(word, 32, 2, QLatin1Char('0'));
}

} // namespace Zuv::Man
