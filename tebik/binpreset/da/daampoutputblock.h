#pragma once

#include "tebik/binpreset/da/daamprecords.h"
#include "tebik/binpreset/structwrapperbase.h"

namespace DAAmpBin {

using PowerCharacteristicView = Tebik::StructWrapperBase<Tebik::tPowerCharacteristic>;

//! View of one output record of a DA amplifier image and its power points.
class OutputBlock : public Tebik::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;
    PowerCharacteristicView point(int k) const { return element<PowerCharacteristicView>(record()->pointsOffset, k); }
};

} // namespace DAAmpBin
