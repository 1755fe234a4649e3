#pragma once

#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/structwrapperbase.h"

namespace Tebik {

using BiquadView = StructWrapperBase<tBiquad>;
using FilterView = StructWrapperBase<tFilter>;
using LimiterView = StructWrapperBase<tLimiter>;

//! View of a band limiter record and its EQ bands.
class BandLimiterBlock : public StructWrapperBase<tBandLimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    quint32 eqOffset() const { return record()->eqOffset; }
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    //! Attack rate of the peak form; the RMS form keeps its time constant in the same field.
    quint16 attackRate() const { return record()->attackOrTimeConstant; }
    void setAttackRate(quint16 value) const { record()->attackOrTimeConstant = value; }
    quint16 timeConstant() const { return record()->attackOrTimeConstant; }
    void setTimeConstant(quint16 value) const { record()->attackOrTimeConstant = value; }
    quint16 releaseRate() const { return record()->releaseRate; }
    void setReleaseRate(quint16 value) const { record()->releaseRate = value; }
    quint16 powerThreshold() const { return record()->powerThreshold; }
    void setPowerThreshold(quint16 value) const { record()->powerThreshold = value; }
    quint8 flags() const { return record()->flags; }
    bool isActive() const { return record()->flags & LimiterFlags::active; }
    void setActive(bool on) const { setFlag(LimiterFlags::active, on); }
    bool lookahead() const { return record()->flags & LimiterFlags::lookahead; }
    void setLookahead(bool on) const { setFlag(LimiterFlags::lookahead, on); }
    int kind() const { return (record()->flags & LimiterFlags::kindMask) >> LimiterFlags::kindShift; }
    //! ORs the kind's two bits into the flags.
    void setKind(int kind) const
    {
        record()->flags |= static_cast<quint8>((kind << LimiterFlags::kindShift) & LimiterFlags::kindMask);
    }
    bool isValid() const { return record()->flags & LimiterFlags::valid; }
    void setValid(bool on) const { setFlag(LimiterFlags::valid, on); }

    //! EQ band \a i of the band limiter's array, bounds-checked.
    BiquadView eqBand(int i) const { return element<BiquadView>(eqOffset(), i); }

private:
    void setFlag(quint8 bit, bool on) const { setBitsOf(record()->flags, bit, on); }
};

} // namespace Tebik
