#pragma once

#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/tkro/tkroinputblock.h"
#include "tebik/binpreset/tkro/tkrooutputblock.h"
#include "tebik/binpreset/tkro/tkrorecords.h"

#include <QString>

namespace TkroBin {

class AddressSchemer;

using ComponentView = Tebik::StructWrapperBase<Tebik::tComponentSpecMini>;

//! View of the device record of a TKRO image, the root of all its other records.
class DeviceBlock : public Tebik::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    /*!
     * Writes every offset, count and stride of a zero-filled image of the
     * schemer's size. Throws TreeImportFailure "pointer<%1> out of bounds"
     * for a record that does not fit.
     */
    void layout(const AddressSchemer &schemer) const;

    InputBlock input() const { return pointer<InputBlock>(record()->inputsOffset); }
    OutputBlock output(int i) const { return element<OutputBlock>(record()->outputsOffset, i); }
    ComponentView component() const { return pointer<ComponentView>(record()->componentOffset); }

    bool statusBit(int bit) const { return Tebik::bitOf(record()->status, bit); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(record()->status, bit, on); }

    //! Throws "Name misses 0 termination" for a field without zero byte.
    QString name() const;
    void setName(const QString &name) const;
    QString filterSet() const;
    void setFilterSet(const QString &text) const;
    //! The blob field; a field of length 0 holds the empty text.
    QString blob() const;
    void setBlob(const QString &text) const;
};

} // namespace TkroBin
