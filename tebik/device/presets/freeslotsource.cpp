#include "tebik/device/presets/freeslotsource.h"

namespace Tebik {

namespace {

FreeSlotSource &registeredFreeSlotSource()
{
    static FreeSlotSource source;
    return source;
}

} // namespace

void setFreeSlotSource(FreeSlotSource source)
{
    registeredFreeSlotSource() = std::move(source);
}

int freeUserPresetSlots(const PresetListSyncer *syncer)
{
    const FreeSlotSource &source = registeredFreeSlotSource();
    return source ? source(syncer) : -1;
}

} // namespace Tebik
