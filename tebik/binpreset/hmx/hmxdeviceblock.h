#pragma once

#include "tebik/binpreset/hmx/hmxinputblock.h"
#include "tebik/binpreset/hmx/hmxoutputblock.h"
#include "tebik/binpreset/hmx/hmxrecords.h"

#include <QString>

namespace HmxBin {

class AddressSchemer;

using HardwareOutputView = Tebik::StructWrapperBase<Tebik::tHardwareoutput>;

//! View of the device record of an HMX image, the root of all its other records.
class DeviceBlock : public Tebik::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    /*!
     * Writes every offset and count of a zero-filled image of the schemer's
     * size. Throws TreeImportFailure "pointer<%1> out of bounds" for a record
     * that does not fit.
     */
    void layout(const AddressSchemer &schemer) const;

    quint32 nameOffset() const { return record()->nameOffset; }
    quint32 inputsOffset() const { return record()->inputsOffset; }
    quint32 outputsOffset() const { return record()->outputsOffset; }
    quint32 powerLimiterOffset() const { return record()->powerLimiterOffset; }
    quint32 firOffset() const { return record()->firOffset; }
    quint32 hardwareOutputsOffset() const { return record()->hardwareOutputsOffset; }
    quint16 gain() const { return record()->gain; }
    void setGain(quint16 value) const { record()->gain = value; }
    quint16 analogGain() const { return record()->analogGain; }
    void setAnalogGain(quint16 value) const { record()->analogGain = value; }
    quint16 aesGain() const { return record()->aesGain; }
    void setAesGain(quint16 value) const { record()->aesGain = value; }
    quint16 ultimoGain() const { return record()->ultimoGain; }
    void setUltimoGain(quint16 value) const { record()->ultimoGain = value; }
    quint16 totalTaps() const { return record()->totalTaps; }
    quint8 sampleRate() const { return record()->sampleRate; }
    void setSampleRate(quint8 value) const { record()->sampleRate = value; }

    bool autoPreDelay() const { return bitOf(record()->status, DeviceStatus::autoPreDelayBit); }
    void setAutoPreDelay(bool on) const { setBitOf(record()->status, DeviceStatus::autoPreDelayBit, on); }
    int xoverType() const { return (record()->status >> DeviceStatus::xoverTypeShift) & 0x0F; }
    //! ORs the low 4 bits of \a value into a zero-filled field.
    void setXoverType(int value) const
    {
        record()->status = quint16(record()->status | ((value & 0x0F) << DeviceStatus::xoverTypeShift));
    }
    bool fallbackToAnalog() const { return bitOf(record()->status, DeviceStatus::fallbackToAnalogBit); }
    void setFallbackToAnalog(bool on) const { setBitOf(record()->status, DeviceStatus::fallbackToAnalogBit, on); }
    bool fallbackToAes() const { return bitOf(record()->status, DeviceStatus::fallbackToAesBit); }
    void setFallbackToAes(bool on) const { setBitOf(record()->status, DeviceStatus::fallbackToAesBit, on); }
    bool stereoLink(int i) const { return i >= 0 && i < 8 && bitOf(record()->stereoLinks, i); }
    void setStereoLink(int i, bool on) const
    {
        if (i >= 0 && i < 8)
            setBitOf(record()->stereoLinks, i, on);
    }

    /*!
     * The preset name: Latin-1 text up to the first zero byte. Throws
     * TreeImportFailure "arrayPointer<%1> out of bounds" for a field outside
     * the image and "Name misses 0 termination" for one without zero byte.
     */
    QString name() const;
    /*!
     * Writes the name as Latin-1 into the 24-byte field, zero padded. The
     * last byte always stays zero, so a longer name keeps 23 characters and
     * reads back. Nothing is written when the field lies outside the image.
     */
    void setName(const QString &name) const;

    InputBlock input(int i) const { return element<InputBlock>(inputsOffset(), i); }
    OutputBlock output(int o) const { return element<OutputBlock>(outputsOffset(), o); }
    HardwareOutputView hardwareOutput(int i) const { return element<HardwareOutputView>(hardwareOutputsOffset(), i); }

private:
    char *nameField() const;
};

} // namespace HmxBin
