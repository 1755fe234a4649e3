#pragma once

#include "tebik/binpreset/da/daampoperationmodeblock.h"
#include "tebik/binpreset/da/daamppowersupplyblock.h"

#include <QString>

namespace DAAmpBin {

class AddressSchemer;

//! View of the device record of a DA amplifier image.
class DeviceBlock : public Tebik::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    //! Writes every offset of a zero-filled image of the schemer's size.
    void layout(const AddressSchemer &schemer) const;

    OperationModeBlock mode(int i) const { return element<OperationModeBlock>(record()->modesOffset, i); }
    PowerSupplyBlock supply(int i) const { return element<PowerSupplyBlock>(record()->suppliesOffset, i); }

    //! Throws "Name misses 0 termination" for a field without zero byte.
    QString name() const;
    void setName(const QString &name) const;
    QString ampId() const;
    void setAmpId(const QString &id) const;
};

} // namespace DAAmpBin
