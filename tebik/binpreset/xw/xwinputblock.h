#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/xw/xwrecords.h"
#include "tebik/preset/tree/treeitemdescription.h"

namespace XwBin {

//! View of one input record of an XW image and of the regions it points to.
class InputBlock : public Tebik::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    bool isInUse() const { return record()->flags & InputFlags::inUse; }
    void setFlag(quint16 bit, bool on) const;
    bool flag(quint16 bit) const { return record()->flags & bit; }

    //! EQ band \a j of the input's band array.
    Tebik::BiquadView eqBand(int j) const { return element<Tebik::BiquadView>(record()->eqOffset, j); }

    //! The 1024 taps of the input's FIR area.
    Tebik::FloatVector firTaps() const;
    //! Throws TreeExportFailure, writing nothing, for more taps than the area holds.
    void setFirTaps(const Tebik::FloatVector &taps) const;
};

} // namespace XwBin
