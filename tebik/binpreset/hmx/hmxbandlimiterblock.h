#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/hmx/hmxrecords.h"

namespace HmxBin {

//! What the views of a peak and an RMS band limiter share: their common fields and their one EQ band.
template <typename T>
class BandLimiterBlock : public Tebik::StructWrapperBase<T>
{
public:
    using Tebik::StructWrapperBase<T>::StructWrapperBase;
    using Tebik::StructWrapperBase<T>::record;

    quint32 eqOffset() const { return record()->eqOffset; }
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    quint16 releaseRate() const { return record()->releaseRate; }
    void setReleaseRate(quint16 value) const { record()->releaseRate = value; }
    quint16 powerThreshold() const { return record()->powerThreshold; }
    void setPowerThreshold(quint16 value) const { record()->powerThreshold = value; }
    bool isActive() const { return bitOf(record()->flags, 0); }
    void setActive(bool on) const { setBitOf(record()->flags, 0, on); }

    //! The band filter's EQ band record, bounds-checked.
    Tebik::BiquadView eqBand() const { return this->template pointer<Tebik::BiquadView>(eqOffset()); }
};

} // namespace HmxBin
