#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QString>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Zuv::Dad {

/*!
 * The title of a channel page of a DSP preset: "Speaker DSP" for the
 * speaker DSPs (type 252); for second-generation amplifiers (type 4001) the
 * channel letter or, with numbered, the outputs it feeds, then ": " and the
 * channel's name; the channel name for every other type.
 */
QString dspChannelTitle(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool numbered);

} // namespace Zuv::Dad
