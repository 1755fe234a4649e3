#pragma once

#include "tebik/dsp/kernels/realfft.h"
#include "tebik/dsp/samplingmetadata.h"

namespace Tebik {

//! A grid and the real FFT of that grid, for designs that build many FIR filters on one grid.
struct FirGrid
{
    explicit FirGrid(const SamplingMetaData &g)
        : grid(g)
        , fft(g.nSamples)
    {
    }

    SamplingMetaData grid;
    RealFft fft;
};

} // namespace Tebik
