#pragma once

// Power-amplifier and crossover preset info lists built from the preset
// lists of definition databases, in the same form as the lists read from
// devices. Every entry records its row in the preset list as its location.

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

namespace Tebil {

class AbstractDddPresetDb;
class PresetListSqlModel;
class ProjectSettings;

//! The texts of the first "channel-tag" child of each "output" of an operation mode, in order.
QStringList channelTagsOf(const Tebik::TreeItem &operationMode);
//! Amp mode id and channel tags of every /device/operation-mode item, in tree order.
QList<QPair<QString, QStringList>> ampModesOf(const Tebik::DPreset &preset);
/*!
 * The info of an amplifier preset: /device/name, and /device/amp-id split at
 * its last "." into group (empty without a dot) and amplifier id. Missing
 * items throw the tree's access error.
 */
Tebik::PowerAmpPresetInfoProvider::Info infoFromPaddPreset(const Tebik::DPreset &preset, int row);

/*!
 * The amplifier presets (type 4002) of a power-amplifier library's preset
 * list, in row order, named by their rows; presets of other types are
 * skipped with a warning.
 * Throws DuplicateInfoException for a second preset of one amp-id, and the
 * tree's access error for a preset that lacks an item.
 */
Tebik::PowerAmpPresetInfoList powerAmpPresetInfoList(const PresetListSqlModel &presets);
/*!
 * The crossover presets (type 4000) of a definition database's preset list,
 * in row order; presets of other types are skipped with a warning. Throws
 * what adding an entry or reading the preset's meta data throws.
 */
Tebik::XoverPresetInfoList xoverPresetInfoList(const PresetListSqlModel &presets,
                                               const QMap<QString, QString> &brandMap);

//! Top-level members of the settings' brand mapping: string values as they are, others as empty texts.
QMap<QString, QString> flattenBrandMapping(const ProjectSettings *settings);
//! The crossover list of a definition database with its own brand mapping.
Tebik::XoverPresetInfoList xoverPresetInfoListOf(const AbstractDddPresetDb &database);

} // namespace Tebil
