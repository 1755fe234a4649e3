#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {
class DCRUniversal;
} // namespace Tebil

namespace Zuv {

/*!
 * Turns a folder of power-amplifier preset XML files, "project_settings.json"
 * and optional pictures into the signed library "out.padd" in the current
 * directory. Returns 0 (exported), 17 (settings missing or invalid, or a
 * file that is not a readable preset) or 18 (a preset row was refused, or
 * the export wrote no file). Nothing is exported after a failure.
 */
int generatePadd(const QString &folder, const Tebil::DCRUniversal *repository);

//! One preset per file, in list order; null for a file that yields none, whose reason
//! is logged and, when \a failures is given, stored at the file's index (empty for the others).
std::vector<std::unique_ptr<Tebik::DPreset>> readPresetFiles(const QStringList &files,
                                                             const Tebil::DCRUniversal *repository,
                                                             QStringList *failures = nullptr);

} // namespace Zuv
