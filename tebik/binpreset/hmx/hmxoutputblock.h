/*
 * Gives typed access to one output record inside the preset image: plain fields, packed status
 * bits, and the EQ, filter, limiter, crossover and FIR data found through offsets in the record.
 * The setters are const because they change the image behind the view, not the view itself.
 * Offsets and tapCount() come first: the element accessors, firWords() and setFirWords() work from
 * whatever the record holds at the time of the call.
 */
#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/hmx/hmxbandpeaklimiterblock.h"
#include "tebik/binpreset/hmx/hmxbandrmslimiterblock.h"
#include "tebik/binpreset/hmx/hmxrecords.h"

#include <QVector>

namespace HmxBin {

using CrossoverFirView = Tebik::StructWrapperBase<Tebik::tCrossoverFir>;

//! View of one output record and of the records and coefficients it points to.
class OutputBlock : public Tebik::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Changing an offset moves no data; it changes where later calls of eqBand(), filter(),
    // firWords() and the like look.
    quint32 firOffset() const { return record()->firOffset; }
    void setFirOffset(quint32 offset) const { record()->firOffset = offset; }
    quint32 eqOffset() const { return record()->eqOffset; }
    void setEqOffset(quint32 offset) const { record()->eqOffset = offset; }
    quint32 filterOffset() const { return record()->filterOffset; }
    void setFilterOffset(quint32 offset) const { record()->filterOffset = offset; }
    quint32 crossoverFirOffset() const { return record()->crossoverFirOffset; }
    void setCrossoverFirOffset(quint32 offset) const { record()->crossoverFirOffset = offset; }
    quint32 peakBandOffset() const { return record()->peakBandOffset; }
    void setPeakBandOffset(quint32 offset) const { record()->peakBandOffset = offset; }
    quint32 rmsBandOffset() const { return record()->rmsBandOffset; }
    void setRmsBandOffset(quint32 offset) const { record()->rmsBandOffset = offset; }
    // A plain stored value: setFirWords() does not update it, so whoever changes the coefficients
    // has to set it as well.
    quint16 firCrc() const { return record()->firCrc; }
    void setFirCrc(quint16 value) const { record()->firCrc = value; }
    // Kept in the same unit as delay(), since the mapper subtracts one from the other to get the
    // pre-FIR delay.
    quint16 postFirDelay() const { return record()->postFirDelay; }
    void setPostFirDelay(quint16 value) const { record()->postFirDelay = value; }
    quint16 measurementId() const { return record()->measurementId; }
    void setMeasurementId(quint16 value) const { record()->measurementId = value; }
    quint16 gain() const { return record()->gain; }
    void setGain(quint16 value) const { record()->gain = value; }
    quint16 delay() const { return record()->delay; }
    void setDelay(quint16 value) const { record()->delay = value; }
    quint16 impedance() const { return record()->impedance; }
    void setImpedance(quint16 value) const { record()->impedance = value; }
    quint16 maxV() const { return record()->maxV; }
    void setMaxV(quint16 value) const { record()->maxV = value; }
    quint16 maxW() const { return record()->maxW; }
    void setMaxW(quint16 value) const { record()->maxW = value; }
    quint16 extGain() const { return record()->extGain; }
    void setExtGain(quint16 value) const { record()->extGain = value; }
    // Counts 32-bit words, not bytes: 512 taps occupy 2048 bytes from firOffset(). It is both the
    // length firWords() reads and the upper limit for setFirWords(), so it has to be set before
    // coefficients are stored.
    quint16 tapCount() const { return record()->tapCount; }
    void setTapCount(quint16 value) const { record()->tapCount = value; }
    quint8 inputType() const { return record()->inputType; }
    void setInputType(quint8 value) const { record()->inputType = value; }

    quint16 status() const { return record()->status; }
    // The flags share one 16-bit word with the four-bit limiter type, so they are changed one bit
    // at a time instead of by storing a whole status value.
    bool statusBit(int bit) const { return bitOf(record()->status, bit); }
    void setStatusBit(int bit, bool on) const { setBitOf(record()->status, bit, on); }
    bool isActive() const { return statusBit(OutputStatus::activeBit); }
    void setActive(bool on) const { setStatusBit(OutputStatus::activeBit, on); }
    bool mute() const { return statusBit(OutputStatus::muteBit); }
    void setMute(bool on) const { setStatusBit(OutputStatus::muteBit, on); }
    bool phaseInversion() const { return statusBit(OutputStatus::phaseInversionBit); }
    void setPhaseInversion(bool on) const { setStatusBit(OutputStatus::phaseInversionBit, on); }
    bool ignoredByPowerLimiter() const { return statusBit(OutputStatus::ignoredByPowerLimiterBit); }
    void setIgnoredByPowerLimiter(bool on) const { setStatusBit(OutputStatus::ignoredByPowerLimiterBit, on); }
    // Four bits wide, so the result lies between 0 and 15.
    int limiterType() const { return (record()->status >> OutputStatus::limiterTypeShift) & 0x0F; }
    //! ORs the low 4 bits of \a value into a zero-filled field.
    void setLimiterType(int value) const
    {
        // The mask keeps an oversized value out of the neighbouring bits: 0x13 is stored as 3. Old
        // bits are not cleared, so storing 2 over a 1 gives 3; the field is meant to be set once
        // on a fresh record.
        record()->status = quint16(record()->status | ((value & 0x0F) << OutputStatus::limiterTypeShift));
    }
    bool isSpecial() const { return statusBit(OutputStatus::isSpecialBit); }
    void setSpecial(bool on) const { setStatusBit(OutputStatus::isSpecialBit, on); }
    bool limiterConfigurable() const { return statusBit(OutputStatus::limiterConfigurableBit); }
    void setLimiterConfigurable(bool on) const { setStatusBit(OutputStatus::limiterConfigurableBit, on); }
    bool isUserAmp() const { return statusBit(OutputStatus::isUserAmpBit); }
    void setUserAmp(bool on) const { setStatusBit(OutputStatus::isUserAmpBit, on); }

    // Element accessors, each checked against the image.
    Tebik::BiquadView eqBand(int i) const { return element<Tebik::BiquadView>(eqOffset(), i); }
    Tebik::FilterView filter(int i) const { return element<Tebik::FilterView>(filterOffset(), i); }
    // One record, not an array, hence no index.
    CrossoverFirView crossoverFir() const { return pointer<CrossoverFirView>(crossoverFirOffset()); }
    BandPeaklimiterBlock peakBand(int i) const { return element<BandPeaklimiterBlock>(peakBandOffset(), i); }
    BandRmslimiterBlock rmsBand(int i) const { return element<BandRmslimiterBlock>(rmsBandOffset(), i); }

    /*!
     * The stored coefficient words (tapCount() of them). Throws
     * TreeImportFailure "arrayPointer<%1> out of bounds" when they do not lie
     * inside the image.
     */
    QVector<quint32> firWords() const;
    /*!
     * Stores \a words from the coefficient offset on. Throws
     * TreeExportFailure, writing nothing, for more words than the output's
     * tap count or for words that would leave the image.
     */
    void setFirWords(const QVector<quint32> &words) const;
};

} // namespace HmxBin
