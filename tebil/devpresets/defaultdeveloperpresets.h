#pragma once

// The default developer presets embedded under ":/hmxdeveloper/presets/",
// the starting points of new developer presets.

#include <QString>
#include <QStringList>

namespace Tebil {

//! The resource paths of the eight default developer presets.
QStringList defaultDeveloperPresetFiles();
/*!
 * The default a new preset starts from: by device type (64, 65, 134, 154,
 * 176), else by the channel count of the amplifier (0 or 1, 2, 3, other).
 */
QString defaultDeveloperPresetFile(int deviceType, int channelCount);
//! Makes the embedded developer resources available; calling it again changes nothing.
void initDeveloperPresetResources();

} // namespace Tebil
