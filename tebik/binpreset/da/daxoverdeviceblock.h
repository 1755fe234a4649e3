#pragma once

#include "tebik/binpreset/da/daxoveroutputblock.h"
#include "tebik/binpreset/da/daxoverrecords.h"
#include "tebik/binpreset/recordbits.h"

#include <QString>

namespace DAXoverBin {

class AddressSchemer;

using SpeakerMetaView = Tebik::StructWrapperBase<Tebik::tSpeakerMeta>;

//! View of the device record of a crossover preset image.
class DeviceBlock : public Tebik::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    //! Writes every offset and tap count of a zero-filled image of the schemer's size.
    void layout(const AddressSchemer &schemer) const;

    OutputBlock output(int i) const { return element<OutputBlock>(record()->outputsOffset, i); }
    SpeakerMetaView speakerMeta() const { return pointer<SpeakerMetaView>(record()->speakerMetaOffset); }

    bool autoPreDelay() const { return record()->status & 0x01; }
    int xoverType() const { return (record()->status >> 1) & 0x0F; }
    void setAutoPreDelay(bool on) const
    {
        Tebik::setBitsOf(record()->status, 0x01, on);
    }
    void setXoverType(int type) const
    {
        record()->status = quint16((record()->status & ~0x1E) | ((type & 0x0F) << 1));
    }

    //! Throws "Name misses 0 termination" for a field without zero byte.
    QString name() const;
    void setName(const QString &name) const;
};

} // namespace DAXoverBin
