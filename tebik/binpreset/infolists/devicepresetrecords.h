#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/preset/tree/dpreset.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <utility>
#include <variant>

/*!
 * The records by which a DA device describes its stored amplifier and
 * crossover presets, and the crossover preset entry of a preset tree.
 * Missing items throw ChildNotFoundError from the tree access.
 */
namespace Tebil {

using XoverPresetLocation = std::variant<Tebik::PresetInfoList::Index, qint32>;

constexpr int powerAmpPresetHeaderSize = 84;
constexpr int powerAmpModeBlockSize = 52;
//! Channel tags one operation-mode block has room for.
constexpr int powerAmpModeMaxOutputs = 8;
constexpr int xoverPresetHeaderSize = 152;
constexpr int xoverPresetChannelSize = 4;

//! The part before the last '.' and the part after it; both the whole text without a dot.
std::pair<QString, QString> splitAtLastDot(const QString &text);

QByteArray powerAmpPresetHeader(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index);
//! Head plus one 52-byte block per operation mode. A mode's block holds the
//! tags of its first eight outputs at most.
QByteArray powerAmpPresetRecord(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index);
QByteArray xoverPresetHeader(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index);
//! Head plus 4 bytes per speaker channel.
QByteArray xoverPresetRecord(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index);

//! Throws TreeItemDataOutOfRange for a speaker channel category above 11.
Tebik::XoverPresetInfoProvider::Info xoverPresetInfoFromPreset(const Tebik::DPreset &preset,
                                                                const XoverPresetLocation &origin,
                                                                const QMap<QString, QString> *brandMap);

} // namespace Tebil
