#pragma once

#include "tebik/binpreset/bandlimiterblock.h"
#include "tebik/binpreset/da/daxoverrecords.h"
#include "tebik/binpreset/recordbits.h"

namespace DAXoverBin {

//! View of a crossover band limiter record and its 4 sub-band EQ records.
template <typename T>
class BandBlock : public Tebik::StructWrapperBase<T>
{
public:
    using Tebik::StructWrapperBase<T>::StructWrapperBase;

    bool statusBit(int bit) const { return Tebik::bitOf(this->record()->status, bit); }
    void setStatusBit(int bit, bool on) const { Tebik::setBitOf(this->record()->status, bit, on); }
    //! Sub-band EQ record \a j (of 4), bounds-checked.
    Tebik::BiquadView subBand(int j) const
    {
        return this->template element<Tebik::BiquadView>(this->record()->eqOffset, j);
    }
};

using BandPeaklimiterBlock = BandBlock<tBandPeaklimiter>;
using BandRmslimiterBlock = BandBlock<tBandRmslimiter>;

} // namespace DAXoverBin
