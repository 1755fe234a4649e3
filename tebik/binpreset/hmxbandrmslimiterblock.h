/*
 * Reads and writes one limiter record in place inside the image. The setters are const because
 * they change the record the view refers to, not the view itself. Values pass through as raw
 * integers, without scaling or range checks.
 */
#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/hmxrecords.h"

namespace HmxBin {

//! View of an RMS band limiter and of its one EQ band.
class BandRmslimiterBlock : public Tebik::StructWrapperBase<tBandRmslimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    quint32 eqOffset() const { return record()->eqOffset; }
    // Must be set before eqBand() is used, which looks up the offset afresh on each call.
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    quint16 timeConstant() const { return record()->timeConstant; }
    void setTimeConstant(quint16 value) const { record()->timeConstant = value; }
    quint16 releaseRate() const { return record()->releaseRate; }
    void setReleaseRate(quint16 value) const { record()->releaseRate = value; }
    quint16 powerThreshold() const { return record()->powerThreshold; }
    void setPowerThreshold(quint16 value) const { record()->powerThreshold = value; }
    // Bit 0 is the only flag this record defines.
    bool isActive() const { return bitOf(record()->flags, 0); }
    void setActive(bool on) const { setBitOf(record()->flags, 0, on); }

    //! The band filter's EQ band record, bounds-checked.
    Tebik::BiquadView eqBand() const { return pointer<Tebik::BiquadView>(eqOffset()); }
};

} // namespace HmxBin
