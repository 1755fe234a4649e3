#pragma once

#include <functional>

namespace Tebik {

class PresetListSyncer;

/*!
 * Where the number of free user-preset slots of a device comes from;
 * negative when the device has not reported it. The preset list does not
 * carry the count yet, so by default it is never reported, and windows treat
 * an unknown count as room left.
 */
using FreeSlotSource = std::function<int(const PresetListSyncer *)>;

void setFreeSlotSource(FreeSlotSource source);
//! The registered source's count for the syncer; -1 without a source.
int freeUserPresetSlots(const PresetListSyncer *syncer);

} // namespace Tebik
