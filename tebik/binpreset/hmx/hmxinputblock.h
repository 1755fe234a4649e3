#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/hmx/hmxrecords.h"

namespace HmxBin {

//! View of one input record and of its EQ band records.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    quint32 eqOffset() const { return record()->eqOffset; }
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    quint16 gain() const { return record()->gain; }
    void setGain(quint16 value) const { record()->gain = value; }
    quint16 delay() const { return record()->delay; }
    void setDelay(quint16 value) const { record()->delay = value; }
    bool mute() const { return bitOf(record()->status, InputStatus::muteBit); }
    void setMute(bool on) const { setBitOf(record()->status, InputStatus::muteBit, on); }
    bool phaseInversion() const { return bitOf(record()->status, InputStatus::phaseInversionBit); }
    void setPhaseInversion(bool on) const { setBitOf(record()->status, InputStatus::phaseInversionBit, on); }
    quint8 inputType() const { return record()->inputType; }
    void setInputType(quint8 value) const { record()->inputType = value; }

    //! EQ band record \a i of the input, bounds-checked against the image.
    Tebik::BiquadView eqBand(int i) const { return element<Tebik::BiquadView>(eqOffset(), i); }
};

} // namespace HmxBin
