#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/da/daglobalrecords.h"
#include "tebik/binpreset/recordbits.h"

namespace DAGlobalBin {

using SpeakerPresetRefView = Tebik::StructWrapperBase<Tebik::tSpeakerPresetRef>;

//! View of one input record of a DA global preset image.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    SpeakerPresetRefView speakerPresetRef() const
    {
        return pointer<SpeakerPresetRefView>(record()->speakerPresetRefOffset);
    }
    Tebik::BiquadView eqBand(int i) const { return element<Tebik::BiquadView>(record()->eqOffset, i); }
    bool statusBit(int bit) const { return Tebik::bitOf(record()->status, bit); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }
};

} // namespace DAGlobalBin
