#pragma once

#include "tebik/binpreset/da/daglobalinputblock.h"
#include "tebik/binpreset/da/daglobaloutputblock.h"
#include "tebik/binpreset/recordbits.h"

#include <QString>

namespace DAGlobalBin {

class AddressSchemer;

using AmpView = Tebik::StructWrapperBase<Tebik::tAmp>;

//! View of the device record of a DA global preset image.
class DeviceBlock : public Tebik::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    //! Writes every offset and the amplifier count of a zero-filled image of the schemer's size.
    void layout(const AddressSchemer &schemer) const;

    InputBlock input(int i) const { return element<InputBlock>(record()->inputsOffset, i); }
    OutputBlock output(int i) const { return element<OutputBlock>(record()->outputsOffset, i); }
    AmpView amp(int i) const { return element<AmpView>(record()->ampsOffset, i); }

    bool statusBit(int bit) const { return Tebik::bitOf(record()->status, bit); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }

    //! Throws "Name misses 0 termination" for a field without zero byte.
    QString name() const;
    void setName(const QString &name) const;
};

} // namespace DAGlobalBin
