#pragma once
// Power-amplifier and crossover presets from the real descriptions, real
// library files (a power-amplifier library database and exported device
// definition data) holding them, and info records for the list models.

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/preset/tree/dpreset.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Tebil {
class DbManager;
class DCRUniversal;
class PaddDbManager;
} // namespace Tebil

namespace PresetListTest {

const Tebil::DCRUniversal &repository();

using AmpModes = QList<QPair<QString, QStringList>>;

//! An amplifier preset (type 4002) with the amp-id and one operation mode per entry of modes.
std::unique_ptr<Tebik::DPreset> ampPreset(const QString &ampId, const AmpModes &modes);
//! A crossover preset (type 4000) with its speaker-meta texts; display names derive from the ids.
std::unique_ptr<Tebik::DPreset> xoverPreset(const QString &productLineId, const QString &speakerId,
                                            const QString &presetId);

//! A power-amplifier library database file with these presets, names in order.
std::shared_ptr<Tebil::PaddDbManager> paddWith(const QList<QPair<QString, const Tebik::DPreset *>> &presets,
                                               const QString &libraryId = QStringLiteral("LIB"));

//! Device definition data exported with this brand map and opened read-only from dir.
std::shared_ptr<Tebil::DbManager> dddWith(const QTemporaryDir &dir, const QList<const Tebik::DPreset *> &presets,
                                          const QMap<QString, QString> &brands,
                                          const QString &modelName = QStringLiteral("M"));

Tebik::PowerAmpPresetInfoProvider::Info ampInfo(const QString &group, const QString &ampId, const QString &name,
                                                int row, bool withModes = true);
Tebik::PowerAmpPresetInfoList ampList(const QList<Tebik::PowerAmpPresetInfoProvider::Info> &infos);

/*!
 * A crossover preset info at a database row (or, with row -1, at device
 * position devicePosition) with one channel; names are the ids with
 * "name " in front, the brand is "brand " and the product-line id.
 */
Tebik::XoverPresetInfoProvider::Info xoverInfo(const QString &productLineId, const QString &speakerId,
                                               const QString &presetId, int row, int devicePosition = 0);
Tebik::XoverPresetInfoList xoverList(const QList<Tebik::XoverPresetInfoProvider::Info> &infos);

} // namespace PresetListTest
