#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/tkro/tkrorecords.h"

namespace TkroBin {

/*!
 * View of a band limiter with its own sub-band EQ records. The peak and RMS
 * records share one layout; peak bands leave the time constant and release
 * rate zero. The crossover family reads byte 11 and the second field as its own.
 */
template <typename T>
class BandLimiterBlock : public Tebik::StructWrapperBase<T>
{
public:
    using Tebik::StructWrapperBase<T>::StructWrapperBase;
    using Tebik::StructWrapperBase<T>::record;

    quint32 eqOffset() const { return record()->eqOffset; }
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    quint16 timeConstant() const { return record()->timeConstant; }
    void setTimeConstant(quint16 value) const { record()->timeConstant = value; }
    quint16 releaseRate() const { return record()->releaseRate; }
    void setReleaseRate(quint16 value) const { record()->releaseRate = value; }
    quint16 powerThreshold() const { return record()->powerThreshold; }
    void setPowerThreshold(quint16 value) const { record()->powerThreshold = value; }
    quint8 status() const { return record()->status; }
    bool isActive() const { return record()->status & 0x01; }
    void setActive(bool on) const { setStatusBit(0, on); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }
    quint8 subBandCount() const { return record()->subBandCount; }
    void setSubBandCount(quint8 count) const { record()->subBandCount = count; }

    //! Sub-band EQ record \a j, bounds-checked.
    Tebik::BiquadView subBand(int j) const { return this->template element<Tebik::BiquadView>(eqOffset(), j); }
};

using BandPeaklimiterBlock = BandLimiterBlock<tBandPeaklimiter>;
using BandRmslimiterBlock = BandLimiterBlock<tBandRmslimiter>;

} // namespace TkroBin
