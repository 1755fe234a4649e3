#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/tkrorecords.h"

namespace TkroBin {

//! View of the input record of a TKRO image.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    Tebik::BiquadView eqBand(int i) const { return element<Tebik::BiquadView>(record()->eqOffset, i); }
    bool statusBit(int bit) const { return (record()->status >> bit) & 1u; }
    void setStatusBit(int bit, bool on) const
    {
        record()->status = quint16(on ? record()->status | (1u << bit) : record()->status & ~(1u << bit));
    }
};

} // namespace TkroBin
