#pragma once

#include "tebik/binpreset/da/daamppowerlimiterblock.h"

namespace DAAmpBin {

//! View of one power supply record and its limiter.
class PowerSupplyBlock : public Tebik::StructWrapperBase<tPowerSupply>
{
public:
    using StructWrapperBase::StructWrapperBase;
    PowerlimiterBlock limiter() const { return pointer<PowerlimiterBlock>(record()->limiterOffset); }
};

} // namespace DAAmpBin
