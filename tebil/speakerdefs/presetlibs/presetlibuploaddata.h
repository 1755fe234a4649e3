#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicetypeid.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace Tebik {
class DPreset;
class PresetContext;
class XoverPresetInfoList;
} // namespace Tebik

namespace Tebil {

struct XovPresetLibDescription;

//! A preset and the device position it is stored at.
using PresetLibUploadEntry = QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>;

/*!
 * What a definition's preset library puts on a device: its own presets,
 * cloned for the device's context, the referenced crossover presets of the
 * installed definitions, the slots of referenced presets the device already
 * holds below the factory banks, the library version record and the brand
 * map block.
 */
struct PresetLibUploadData
{
    //! The clones the library entries point to; they live as long as this record.
    std::vector<std::unique_ptr<Tebik::DPreset>> presets;
    QList<PresetLibUploadEntry> entries;
    QList<Tebik::PresetInfoList::Index> mappings;
    //! {4, version low byte, 0, 0}.
    std::array<quint8, 4> libVersion{};
    QByteArray brandMapBlock;
};

//! What an upload needs to know of the device it goes to.
struct PresetLibUploadTarget
{
    Tebik::DeviceSpecMini typeId;
    std::shared_ptr<Tebik::PresetContext> presetContext;
    //! The device's crossover presets as last read; may be null before the first read.
    const Tebik::XoverPresetInfoList *xoverPresetInfoList = nullptr;
    //! The brand map read with that list.
    QMap<QString, QString> brandMap;
};

//! The first factory bank; position 0 of it is never given out.
constexpr quint8 firstFactoryBank = 16;
//! The last factory bank a preset library may fill.
constexpr quint8 lastFactoryBank = 31;

/*!
 * Pairs the presets with consecutive factory positions, starting after
 * position 0 of the first factory bank, with the given up flag. Throws
 * TooManyPresetsError when a preset would need a bank beyond the last.
 */
QList<PresetLibUploadEntry> factoryBankEntries(const QList<const Tebik::DPreset *> &presets, bool up);

/*!
 * The device positions below the factory banks at which the device holds
 * presets the description names, in description order and, per preset, in
 * the order the list recorded them. Rows and the null index are skipped.
 */
QList<Tebik::PresetInfoList::Index> deviceIndicesOf(const XovPresetLibDescription &description,
                                                    const Tebik::XoverPresetInfoList &list);

} // namespace Tebil
