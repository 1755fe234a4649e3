/*
 * Answers what a device can do from its type number and, where that is not enough, its firmware
 * version and vendor. configTypeForDeviceType() is the base of much of it: the HMX test compares
 * its result with 6500, and several feature checks build on that test, so a changed range there
 * changes them as well. Versions are compared inclusively, so a feature is present from the named
 * version on. The last functions choose name patterns and word the message for a refused name.
 */
#include "tebik/config/devicefamily.h"

#include "tebik/preset/device/devicetypeconstants.h"

#include <QCoreApplication>

namespace Tebil {

using Tebik::DeviceData;
using Tebik::FirmwareVersionNumber;

// The thresholds for type 154 lie in the 0.x range, far below the 1.0.x ones for the other HMX
// types. Checks that use both must therefore single out 154 first.
const FirmwareVersionNumber firmware154UserPresetReferences(0, 101, 0, 0);
const FirmwareVersionNumber firmware154CusCon(0, 102, 0, 100);
const FirmwareVersionNumber firmwareRecentDa(0, 103, 1, 0);
const FirmwareVersionNumber firmwareKnownTypeFixed(0, 104, 5, 0);
const FirmwareVersionNumber firmwareNetworkUpdate(0, 128, 0, 100);
const FirmwareVersionNumber firmwareProjectCapable(1, 0, 0, 5);
const FirmwareVersionNumber firmwareHmxModuleNotifications(1, 0, 2, 3);
const FirmwareVersionNumber firmwareHmxUserPresetReferences(1, 0, 3, 2);
const FirmwareVersionNumber firmwareStereoLink(1, 0, 3, 3);
const FirmwareVersionNumber firmwareHmxUserPresetReordering(1, 0, 3, 4);

namespace {

bool isType(const DeviceData &data, int type)
{
    return int(data.deviceTypeId()) == type;
}

bool isHmx(const DeviceData &data)
{
    return isHmxDeviceType(data.deviceTypeId());
}

bool isMultiComponentType(int t)
{
    return t == 257 || t == 273 || t == 1025;
}

} // namespace

int configTypeForDeviceType(int t)
{
    if (t == 64)
        return 6401;
    // The gaps matter: 134 is handled further down and gives 2000, while 137 matches nothing and
    // gives 0. Type 154 lies inside the last range and so counts as HMX.
    if (t == 65 || (t >= 128 && t <= 133) || t == 135 || t == 136 || (t >= 138 && t <= 157))
        return 6500;
    if (t == 72)
        return 2100;
    if (t == 134)
        return 2000;
    if (t == 176 || t == 177)
        return 4000;
    if (t == 257 || t == 1025)
        return 251;
    if (t == 273)
        return 252;
    return 0;
}

// Differs from configTypeForDeviceType() for the DA types, 4001 instead of 4000, and in its
// fallback: unknown types get 6501, not 0.
int userPresetConfigTypeForDeviceType(int t)
{
    if (t == 176 || t == 177)
        return 4001;
    if (t == 257 || t == 1025)
        return 251;
    if (t == 273)
        return 252;
    return 6501;
}

bool haveSameConfigType(int typeA, int typeB)
{
    // Two unknown types compare as equal, since both give 0.
    return configTypeForDeviceType(typeA) == configTypeForDeviceType(typeB);
}

bool isDaDeviceType(int t)
{
    return t == 176 || t == 177;
}

bool isDeviceType177(int t)
{
    return t == 177;
}

bool isHmxDeviceType(int t)
{
    return configTypeForDeviceType(t) == 6500;
}

bool isHmxModuleDeviceType(int t)
{
    // The HMX types without 65 and 154. Type 134 and type 137 are left out because they are not
    // HMX types either.
    return t >= 128 && t <= 157 && t != 134 && t != 137 && t != 154;
}

bool isDeviceType154Or176Or273(const DeviceData &data)
{
    return isType(data, 154) || isType(data, 176) || isType(data, 273);
}

bool isVendor4Device(const DeviceData &data)
{
    return data.vendorId() == 4;
}

int firTapCountForDeviceType(int t)
{
    return isMultiComponentType(t) ? 1024 : 0;
}

double deviceTypeDelayOffset(int t)
{
    return isMultiComponentType(t) ? -1.04e-05 : 0.0;
}

bool supportsCusCon(const DeviceData &data)
{
    // Type 154 depends on its firmware, the DA types have it with any firmware, and no other type
    // has it.
    return (isType(data, 154) && data.firmwareVersion() >= firmware154CusCon) || isDaDeviceType(data.deviceTypeId());
}

bool hasProjectCapableFirmware(const DeviceData &data)
{
    // Type 154 passes whatever its version, as its 0.x numbers would fail the comparison.
    return isType(data, 154) || data.firmwareVersion() >= firmwareProjectCapable;
}

bool supportsStereoLink(const DeviceData &data)
{
    return isType(data, 154) || data.firmwareVersion() >= firmwareStereoLink;
}

bool supportsUserPresetReferences(const DeviceData &data)
{
    if (isType(data, 154))
        return data.firmwareVersion() >= firmware154UserPresetReferences;
    return isHmx(data) && data.firmwareVersion() >= firmwareHmxUserPresetReferences;
}

bool supportsUserPresetReordering(const DeviceData &data)
{
    const int t = data.deviceTypeId();
    if (t == 154 || isMultiComponentType(t))
        return true;
    return isHmx(data) && data.firmwareVersion() >= firmwareHmxUserPresetReordering;
}

bool acceptsDeviceDataNotifications(const DeviceData &data)
{
    if (isHmxModuleDeviceType(data.deviceTypeId()))
        return data.firmwareVersion() >= firmwareHmxModuleNotifications;
    if (isType(data, 154))
        return data.firmwareVersion() >= firmware154UserPresetReferences;
    // Type 65 ends up here with any firmware, because it is HMX but not a module type.
    return true;
}

bool supportsNetworkFirmwareUpdate(const DeviceData &data)
{
    return isType(data, 154) || isDaDeviceType(data.deviceTypeId())
           || data.firmwareVersion() >= firmwareNetworkUpdate;
}

bool hasLegacyHmxFirmware(const DeviceData &data)
{
    return !isType(data, 154) && isHmx(data) && data.firmwareVersion() < firmwareStereoLink;
}

bool isRecentDaDevice(const DeviceData &data)
{
    return isDaDeviceType(data.deviceTypeId()) && data.firmwareVersion() >= firmwareRecentDa;
}

bool hasPresetLibrary(const DeviceData &data)
{
    return presetLibraryType(data).has_value();
}

int userPresetKind(const DeviceData &data)
{
    if (hasLegacyHmxFirmware(data))
        return 0;
    return userPresetKindForDeviceType(data.deviceTypeId());
}

int userPresetKindForDeviceType(int t)
{
    if (t == 176 || t == 177)
        return 2;
    if (isMultiComponentType(t))
        return 0;
    if (isHmxDeviceType(t))
        return 1;
    return 3;
}

std::optional<int> presetLibraryType(const DeviceData &data)
{
    // 0 is a valid library type, so callers must test whether there is a value and not whether it
    // is zero.
    if (data.vendorId() == 29 && isType(data, 273))
        return 0;
    if (data.vendorId() == 4 && isType(data, 176))
        return 1;
    return std::nullopt;
}

int inputSelectionStyle(const DeviceData &data)
{
    if (isDaDeviceType(data.deviceTypeId()))
        return 2;
    if (isType(data, 273))
        return 1;
    return 0;
}

bool isBuiltInDeviceModel(const Tebik::DeviceSpecMini &id)
{
    for (const Tebik::BuiltInDeviceModel &m : Tebik::builtInDeviceModels) {
        if (m.typeId == id)
            return true;
    }
    return false;
}

bool isKnownTypeWithFirmwareBelow(const Tebik::DeviceSpecMini &id, const FirmwareVersionNumber &fw)
{
    // Applies to model 1 of type 176 from vendors 4 and 49; for any other id the answer is false,
    // however old the firmware.
    if (id != Tebik::typeIdV4T176M1 && id != Tebik::typeIdV49T176M1)
        return false;
    return fw < firmwareKnownTypeFixed;
}

QRegularExpression userPresetNamePattern(int t)
{
    // Tested before the HMX case, which would otherwise claim 154 and give it the ASCII pattern.
    if (t == 154)
        return latin1NamePattern22;
    if (t == 176)
        return noAsteriskNamePattern22;
    if (isHmxDeviceType(t))
        return asciiNamePattern22;
    return latin1NamePattern22;
}

QRegularExpression userPresetNamePattern(const DeviceData &data)
{
    return userPresetNamePattern(int(data.deviceTypeId()));
}

QRegularExpression deviceNamePattern(int t)
{
    return t == 176 ? asciiNamePattern31 : latin1NamePattern31();
}

// Words the reason for a name that has already been refused. It does not judge names itself: an
// acceptable one would run through to the last message. The order decides which reason is shown
// when several apply, so a taken name that is also too long is reported as taken.
QString deviceNameRefusal(const QString &name, DeviceNameKind kind, bool taken)
{
    const char *const context = "Tebil::DeviceNames";
    // A name of blanks counts as empty. Returning here also ensures that name.back() below has a
    // character to read.
    if (name.trimmed().isEmpty()) {
        switch (kind) {
        case DeviceNameKind::Device: return QCoreApplication::translate(context, "A device name cannot be empty.");
        case DeviceNameKind::Preset: return QCoreApplication::translate(context, "A preset name cannot be empty.");
        case DeviceNameKind::Channel: return QCoreApplication::translate(context, "A channel name cannot be empty.");
        }
    }
    if (taken)
        return QCoreApplication::translate(context, "The device has a preset named \"%1\" already.").arg(name);
    // Presets and channels share the limit of 22, so a preset name of 23 is refused here while a
    // device name may go up to 31. QString counts UTF-16 units, so a character outside the basic
    // plane counts as two.
    if (const int most = kind == DeviceNameKind::Device ? 31 : 22; name.size() > most)
        return nameLengthRefusal(most);
    // Only a trailing blank has its own message; a leading one falls through to the general one.
    if (name.back().isSpace())
        return QCoreApplication::translate(context, "A name cannot end with a blank.");
    return QCoreApplication::translate(context, "Use printable characters only, without a blank at either end.");
}

QString nameLengthRefusal(int most)
{
    // Qt puts the number in place of %n and uses it to pick the plural form of the translation.
    return QCoreApplication::translate("Tebil::DeviceNames", "A name has at most %n characters.", nullptr, most);
}

} // namespace Tebil
