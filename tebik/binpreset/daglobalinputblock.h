/*
 * Gives access to one input record inside the image; the speaker reference and the EQ bands are
 * found through offsets stored in that record, so these must be set first.
 */
#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/daglobalrecords.h"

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
    bool statusBit(int bit) const { return (record()->status >> bit) & 1u; }
    void setStatusBit(int bit, bool on) const
    {
        // The cast drops bits above 15; clearing bit 2 of 5 leaves 1.
        record()->status = quint16(on ? record()->status | (1u << bit) : record()->status & ~(1u << bit));
    }
};

} // namespace DAGlobalBin
