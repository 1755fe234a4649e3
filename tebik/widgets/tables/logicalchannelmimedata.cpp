/*
 * Fills the payload either with a clone of the caller's preset or by taking over one handed in.
 */
#include "tebik/widgets/tables/logicalchannelmimedata.h"

#include "tebik/preset/tree/dpreset.h"

namespace Tebik {

LogicalChannelMimeData::LogicalChannelMimeData(const DPreset &preset, TIAddr channelAddr)
    : mPreset(preset.clone())
    , mChannelAddr(std::move(channelAddr))
{
}

LogicalChannelMimeData::LogicalChannelMimeData(std::unique_ptr<DPreset> preset, TIAddr channelAddr)
    : mPreset(std::move(preset))
    , mChannelAddr(std::move(channelAddr))
{
}

// Defined here because deleting mPreset needs the complete DPreset, which the header only
// declares.
LogicalChannelMimeData::~LogicalChannelMimeData() = default;

} // namespace Tebik
