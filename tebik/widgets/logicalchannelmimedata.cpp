/*
 * Keeps a preset together with a channel address: one constructor stores a clone of the caller's
 * preset, the other takes over the one it is given.
 */
#include "tebik/widgets/logicalchannelmimedata.h"

#include "tebik/preset/dpreset.h"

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

LogicalChannelMimeData::~LogicalChannelMimeData() = default;

} // namespace Tebik
