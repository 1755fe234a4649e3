#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QMap>
#include <QString>

namespace Tebil {

class PresetListSqlModel;

/*!
 * The crossover presets (type 4000) of a definition's preset database as an
 * info list whose entries record their rows; presets of other types are
 * skipped with a warning. Throws what adding an entry or reading the preset's
 * meta data throws.
 */
Tebik::XoverPresetInfoList xoverPresetInfoListFromPresets(const PresetListSqlModel &presets,
                                                          const QMap<QString, QString> &brandMap);

} // namespace Tebil
