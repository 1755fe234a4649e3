#pragma once

// How an EQ band travels through cereal archives, as the custom-control
// values and the automatic-EQ parameter files store it. Pulls in cereal, so
// only the sources that write or read such archives include it.

#include "tebik/preset/signal/biquadparam.h"

#include <cereal/cereal.hpp>

#include <cstdint>

namespace Tebik {

template <class Archive>
void serialize(Archive &archive, BiquadParam &band, const std::uint32_t /*version*/)
{
    archive(cereal::make_nvp("freq", band.frequency), cereal::make_nvp("type", band.eqtype),
            cereal::make_nvp("q", band.quality), cereal::make_nvp("gain", band.gain));
}

} // namespace Tebik
