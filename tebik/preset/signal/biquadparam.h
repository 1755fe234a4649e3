#pragma once

namespace Tebik {

//! Parameters of one EQ band.
struct BiquadParam
{
    double frequency = 1000.0; //!< centre or corner frequency, Hz
    int eqtype = 4;            //!< a BiquadType value
    double quality = 0.577315; //!< Q; unused by first-order types
    double gain = 0.0;         //!< dB; used by Bell and the shelves
};

} // namespace Tebik
