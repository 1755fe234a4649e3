#pragma once

#include "tebik/binpreset/da/daglobalrecords.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/structwrapperbase.h"

namespace DAGlobalBin {

//! View of one output record of a DA global preset image.
class OutputBlock : public Tebik::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    bool mute() const { return record()->status & 0x01; }
    void setMute(bool on) const { Tebik::setBitsOf(record()->status, 1u, on); }
};

} // namespace DAGlobalBin
