#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/xw/xwrecords.h"
#include "tebik/preset/tree/treeitemdescription.h"

namespace XwBin {

//! View of one output record of an XW image and of the regions it points to.
class OutputBlock : public Tebik::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    bool isInUse() const { return record()->flags & OutputFlags::inUse; }
    void setFlag(quint16 bit, bool on) const;
    bool flag(quint16 bit) const { return record()->flags & bit; }

    Tebik::BiquadView eqBand(int j) const { return element<Tebik::BiquadView>(record()->eqOffset, j); }
    //! Band limiter \a k of the output's four.
    Tebik::BandLimiterBlock bandLimiter(int k) const
    {
        return element<Tebik::BandLimiterBlock>(record()->bandLimiterOffset, k);
    }

    //! Throws TreeImportFailure "Name misses 0 termination" for a field without NUL.
    QString name() const;
    //! At most 23 Latin-1 bytes and a terminating zero, like the preset name.
    void setName(const QString &name) const;

    Tebik::FloatVector firTaps() const;
    //! Throws TreeExportFailure, writing nothing, for more taps than the area holds.
    void setFirTaps(const Tebik::FloatVector &taps) const;
};

} // namespace XwBin
