#pragma once

// The default developer presets embedded under ":/hmxdeveloper/presets/",
// the starting points of new developer presets.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {

class PresetContextDbMan;

//! The resource paths of the eight default developer presets.
QStringList defaultDeveloperPresetFiles();
/*!
 * The default a new preset starts from: by device type (64, 65, 134, 154,
 * 176), else by the channel count of the amplifier (0 or 1, 2, 3, other).
 */
QString defaultDeveloperPresetFile(int deviceType, int channelCount);
//! Makes the embedded developer resources available; calling it again changes nothing.
void initDeveloperPresetResources();

/*!
 * The eight default developer presets, read once with the project's preset
 * context. Only copies leave the holder, so the defaults stay as read for
 * the holder's life whatever the Designer does to a new preset.
 */
class DefaultDeveloperPresets
{
public:
    //! Reads the eight resources; throws when one cannot be read.
    DefaultDeveloperPresets(std::shared_ptr<PresetContextDbMan> context, const Tebik::DeviceConfigRepo *repo);
    ~DefaultDeveloperPresets();
    DefaultDeveloperPresets(const DefaultDeveloperPresets &) = delete;
    DefaultDeveloperPresets &operator=(const DefaultDeveloperPresets &) = delete;

    //! A copy of the default for the device type and number of ways (defaultDeveloperPresetFile).
    std::unique_ptr<Tebik::DPreset> defaultPreset(int deviceType, int ways) const;

private:
    std::shared_ptr<PresetContextDbMan> mContext;
    const Tebik::DeviceConfigRepo *mRepo;
    //! By resource path.
    std::map<QString, std::unique_ptr<Tebik::DPreset>> mPresets;
};

} // namespace Tebil
