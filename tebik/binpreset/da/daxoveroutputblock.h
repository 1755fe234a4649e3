/*
 * Finds the biquads, filters, limiter bands and channel metadata of one output through the offsets
 * in its record. The offsets must be in place first, either from DeviceBlock::layout() or from an
 * image that was read.
 */
#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/da/daxoverbandblock.h"
#include "tebik/binpreset/da/daxoverrecords.h"
#include "tebik/binpreset/recordbits.h"

namespace DAXoverBin {

using ChannelMetaView = Tebik::StructWrapperBase<Tebik::tSpeakerChannelMeta>;

//! View of one crossover output record and of the records it points to.
class OutputBlock : public Tebik::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    Tebik::BiquadView biquad(int i) const { return element<Tebik::BiquadView>(record()->eqOffset, i); }
    Tebik::FilterView filter(int i) const { return element<Tebik::FilterView>(record()->filterOffset, i); }
    BandPeaklimiterBlock peakBand(int i) const { return element<BandPeaklimiterBlock>(record()->peakBandOffset, i); }
    BandRmslimiterBlock rmsBand(int i) const { return element<BandRmslimiterBlock>(record()->rmsBandOffset, i); }
    ChannelMetaView channelMeta() const { return pointer<ChannelMetaView>(record()->channelMetaOffset); }
    bool statusBit(int bit) const { return Tebik::bitOf(record()->status, bit); }
    // Const covers only the view: this call changes the image. The mapper uses bit 0 for mute and
    // bit 1 for phase inversion.
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }
};

} // namespace DAXoverBin
