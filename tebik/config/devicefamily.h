#pragma once

// Which family, configuration and feature set a device has, by its device
// type id and, in places, its firmware and vendor. Every layer asks these
// functions instead of testing type numbers itself.

#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/preset/util/textpatterns.h"

#include <QRegularExpression>

#include <optional>

namespace Tebil {

// Firmware from which a feature is available.
extern const Tebik::FirmwareVersionNumber firmware154UserPresetReferences; // 0.101.0.0
extern const Tebik::FirmwareVersionNumber firmware154CusCon;               // 0.102.0.100
extern const Tebik::FirmwareVersionNumber firmwareRecentDa;                // 0.103.1.0
extern const Tebik::FirmwareVersionNumber firmwareKnownTypeFixed;          // 0.104.5.0
extern const Tebik::FirmwareVersionNumber firmwareNetworkUpdate;           // 0.128.0.100
extern const Tebik::FirmwareVersionNumber firmwareProjectCapable;          // 1.0.0.5
extern const Tebik::FirmwareVersionNumber firmwareHmxModuleNotifications;  // 1.0.2.3
extern const Tebik::FirmwareVersionNumber firmwareHmxUserPresetReferences; // 1.0.3.2
extern const Tebik::FirmwareVersionNumber firmwareStereoLink;              // 1.0.3.3
extern const Tebik::FirmwareVersionNumber firmwareHmxUserPresetReordering; // 1.0.3.4

// The shared name patterns, under the names of the device rules.
inline const QRegularExpression &latin1NamePattern22 = Tebik::latinNamePattern22;
inline const QRegularExpression &asciiNamePattern22 = Tebik::asciiNamePattern22;
inline const QRegularExpression &noAsteriskNamePattern22 = Tebik::noStarNamePattern22;
inline const QRegularExpression &asciiNamePattern31 = Tebik::asciiNamePattern31;
//! Built on first use.
inline const QRegularExpression &latin1NamePattern31() { return Tebik::latinNamePattern31(); }

//! Configuration type of a device type's presets; 0 for types without one.
int configTypeForDeviceType(int deviceTypeId);
//! Configuration type of a device type's user presets.
int userPresetConfigTypeForDeviceType(int deviceTypeId);

/*!
 * The description of a device type's presets as the repository serves it
 * (including its answer for configuration type 0). Any repository with
 * presetDescription(int configTypeId) will do; null without repository.
 */
template<class Repo>
auto presetDescriptionForDeviceType(Repo *repo, int deviceTypeId) -> decltype(repo->presetDescription(0))
{
    return repo ? repo->presetDescription(configTypeForDeviceType(deviceTypeId)) : nullptr;
}

template<class Repo>
auto userPresetDescriptionForDeviceType(Repo *repo, int deviceTypeId) -> decltype(repo->presetDescription(0))
{
    return repo ? repo->presetDescription(userPresetConfigTypeForDeviceType(deviceTypeId)) : nullptr;
}

/*!
 * The two device types have the same configuration type, so presets made for
 * one fit the other; two types without configuration (0) count as the same.
 */
bool haveSameConfigType(int deviceTypeA, int deviceTypeB);

bool isDaDeviceType(int deviceTypeId);
bool isDeviceType177(int deviceTypeId);
//! Configuration type 6500, device type 154 included.
bool isHmxDeviceType(int deviceTypeId);
//! 128 to 157 except 134, 137 and 154.
bool isHmxModuleDeviceType(int deviceTypeId);

bool isDeviceType154Or176Or273(const Tebik::DeviceData &data);
bool isVendor4Device(const Tebik::DeviceData &data);

//! FIR taps of the device's FIR stage; 0 without one.
int firTapCountForDeviceType(int deviceTypeId);
//! Delay offset in seconds that callers keep apart from a channel's delay.
double deviceTypeDelayOffset(int deviceTypeId);

bool supportsCusCon(const Tebik::DeviceData &data);
bool hasProjectCapableFirmware(const Tebik::DeviceData &data);
bool supportsStereoLink(const Tebik::DeviceData &data);
bool supportsUserPresetReferences(const Tebik::DeviceData &data);
bool supportsUserPresetReordering(const Tebik::DeviceData &data);
//! Whether the preset list names the preset each user preset is based on: the firmware that keeps user preset references.
inline bool reportsUserPresetBase(const Tebik::DeviceData &data) { return supportsUserPresetReferences(data); }
bool acceptsDeviceDataNotifications(const Tebik::DeviceData &data);
bool supportsNetworkFirmwareUpdate(const Tebik::DeviceData &data);
bool hasLegacyHmxFirmware(const Tebik::DeviceData &data);
bool isRecentDaDevice(const Tebik::DeviceData &data);
bool hasPresetLibrary(const Tebik::DeviceData &data);

/*!
 * 0: legacy or multi-component user presets, 1: HMX, 2: the DA family's own
 * list, 3: no user presets.
 */
int userPresetKind(const Tebik::DeviceData &data);
//! userPresetKind without the firmware check.
int userPresetKindForDeviceType(int deviceTypeId);

//! 0 for vendor 29 type 273, 1 for vendor 4 type 176; empty for all others.
std::optional<int> presetLibraryType(const Tebik::DeviceData &data);

//! 2 for the DA family, 1 for type 273, 0 for all others.
int inputSelectionStyle(const Tebik::DeviceData &data);

bool isBuiltInDeviceModel(const Tebik::DeviceSpecMini &id);
//! Only for the two known type-176 ids: firmware below 0.104.5.0.
bool isKnownTypeWithFirmwareBelow(const Tebik::DeviceSpecMini &id, const Tebik::FirmwareVersionNumber &fw);

QRegularExpression userPresetNamePattern(int deviceTypeId);
QRegularExpression userPresetNamePattern(const Tebik::DeviceData &data);
QRegularExpression deviceNamePattern(int deviceTypeId);
//! What a name that a device keeps names: the device itself, a user preset on it, or a channel of its preset.
enum class DeviceNameKind { Device, Preset, Channel };
/*!
 * Why \a name, which its pattern does not accept, is refused as a name of
 * \a kind: empty, the name of another preset on the device already
 * (\a taken), too long, a blank at its end, or else a character or blank
 * where the pattern has none.
 */
QString deviceNameRefusal(const QString &name, DeviceNameKind kind, bool taken = false);
//! Why a name longer than \a most characters is refused: "A name has at most 22 characters."
QString nameLengthRefusal(int most);

} // namespace Tebil
