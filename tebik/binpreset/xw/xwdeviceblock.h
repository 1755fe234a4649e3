#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/xw/xwinputblock.h"
#include "tebik/binpreset/xw/xwoutputblock.h"
#include "tebik/binpreset/xw/xwrecords.h"

namespace XwBin {

class AddressSchemer;

using HardwareInputView = Tebik::StructWrapperBase<Tebik::tHardwareInput>;

//! View of the device record of an XW image, the root of all its other records.
class DeviceBlock : public Tebik::StructWrapperBase<tDeviceSetup>
{
public:
    using StructWrapperBase::StructWrapperBase;

    //! Writes the offsets of every record of a zero-filled image and the device record's counts.
    void layout(const AddressSchemer &schemer) const;

    //! Throws TreeImportFailure "Name misses 0 termination" for a field without NUL.
    QString name() const;
    //! At most 23 Latin-1 bytes into the device name field, the rest zero, so it always reads back.
    void setName(const QString &name) const;
    QString beamText() const;
    void setBeamText(const QString &text) const;

    InputBlock input(int i) const { return element<InputBlock>(record()->inputsOffset, i); }
    OutputBlock output(int o) const { return element<OutputBlock>(record()->outputsOffset, o); }
    HardwareInputView hardwareInput(int k) const
    {
        return element<HardwareInputView>(record()->hardwareInputsOffset, k);
    }
    Tebik::LimiterView powerLimiter() const { return pointer<Tebik::LimiterView>(record()->powerLimiterOffset); }
};

} // namespace XwBin
