#pragma once

#include "tebik/binpreset/hmx/hmxbandlimiterblock.h"

namespace HmxBin {

//! View of a peak band limiter and of its one EQ band.
class BandPeaklimiterBlock : public BandLimiterBlock<tBandPeaklimiter>
{
public:
    using BandLimiterBlock::BandLimiterBlock;

    quint16 attackRate() const { return record()->attackRate; }
    void setAttackRate(quint16 value) const { record()->attackRate = value; }
    bool lookahead() const { return bitOf(record()->flags, 1); }
    void setLookahead(bool on) const { setBitOf(record()->flags, 1, on); }
};

} // namespace HmxBin
