#pragma once

// What the database layer's preset lists need of the developer preset rules
// and the device configuration above them.

#include "tebil/db/models/presetlistsqlmodel.h"

#include <QList>

namespace Tebik {
class DeviceData;
} // namespace Tebik

namespace Tebil {

/*!
 * Installs the resource check, repair and validation report into the
 * developer preset lists. Called once at start-up (and by tests that check
 * lists); calling it again changes nothing.
 */
void registerDeveloperPresetListChecks();

/*!
 * The inputs the presets of a list use that the device cannot select, one
 * entry per input of a preset, in row and input order. Rows whose preset
 * did not parse are skipped.
 */
QList<UninstalledInputRef> findUninstalledInputs(const PresetListSqlModel &presets, const Tebik::DeviceData &device);

} // namespace Tebil
