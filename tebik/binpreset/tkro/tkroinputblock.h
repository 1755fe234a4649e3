/*
 * Reaches the input's EQ bands through the offset stored in its record, bounds-checked on each
 * access, and handles single status bits; eqOffset must be set before eqBand() is called.
 */
#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/tkro/tkrorecords.h"

namespace TkroBin {

//! View of the input record of a TKRO image.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    Tebik::BiquadView eqBand(int i) const { return element<Tebik::BiquadView>(record()->eqOffset, i); }
    bool statusBit(int bit) const { return Tebik::bitOf(record()->status, bit); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }
};

} // namespace TkroBin
