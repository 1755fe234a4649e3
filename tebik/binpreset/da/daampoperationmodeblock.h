#pragma once

#include "tebik/binpreset/da/daampinputblock.h"
#include "tebik/binpreset/da/daampoutputblock.h"

namespace DAAmpBin {

//! View of one operation mode record and the inputs and outputs it points to.
class OperationModeBlock : public Tebik::StructWrapperBase<tOperationMode>
{
public:
    using StructWrapperBase::StructWrapperBase;
    InputBlock input(int j) const { return element<InputBlock>(record()->inputsOffset, j); }
    OutputBlock output(int j) const { return element<OutputBlock>(record()->outputsOffset, j); }
};

} // namespace DAAmpBin
