#pragma once

#include "tebik/binpreset/da/daamprecords.h"
#include "tebik/binpreset/structwrapperbase.h"

namespace DAAmpBin {

//! View of one input record of a DA amplifier image.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;
};

} // namespace DAAmpBin
