#pragma once

#include "tebik/binpreset/hmx/hmxbandlimiterblock.h"

namespace HmxBin {

//! View of an RMS band limiter and of its one EQ band.
class BandRmslimiterBlock : public BandLimiterBlock<tBandRmslimiter>
{
public:
    using BandLimiterBlock::BandLimiterBlock;

    quint16 timeConstant() const { return record()->timeConstant; }
    void setTimeConstant(quint16 value) const { record()->timeConstant = value; }
};

} // namespace HmxBin
