#pragma once

#include <QList>

namespace Tebik {
class DPreset;
class TreeItem;
class XoverPresetInfoList;
} // namespace Tebik

namespace ZlineCon {

//! The channels' "speaker-preset-ref" items whose "preset-id" holds a text.
QList<Tebik::TreeItem *> itemsWithPresetId(const Tebik::DPreset &preset);
//! Whether the device's crossover preset list holds every referenced speaker preset.
bool resolveSpeakerPresetRefs(const QList<Tebik::TreeItem *> &refs, const Tebik::XoverPresetInfoList &list);

} // namespace ZlineCon
