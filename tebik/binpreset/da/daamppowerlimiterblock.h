#pragma once

#include "tebik/binpreset/da/daamprecords.h"
#include "tebik/binpreset/structwrapperbase.h"

namespace DAAmpBin {

//! View of a power supply's limiter record.
class PowerlimiterBlock : public Tebik::StructWrapperBase<tPowerlimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;
};

} // namespace DAAmpBin
