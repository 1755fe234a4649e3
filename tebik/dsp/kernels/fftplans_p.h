#pragma once
// Not part of the API: the plan cache shared by RealFft and ComplexFft.

#include <fftw3.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Tebik {
namespace FftPlans {

//! Single-precision real plans of one transform size, planned on SIMD-aligned arrays.
struct RealPlans
{
    fftwf_plan forward = nullptr; // r2c, K reals to K/2 + 1 bins
    fftwf_plan inverse = nullptr; // c2r, unscaled
};

//! Double-precision complex plans of one transform size, planned on SIMD-aligned arrays.
struct ComplexPlans
{
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr; // unscaled
};

/*!
 * The plans of size k, made on first use under the planner lock and kept for
 * the life of the process. They are executed only through FFTW's new-array
 * calls on buffers from fftw(f)_alloc_*, whose alignment matches the arrays
 * they were planned on, so any number of threads may run them at once.
 */
const RealPlans &realPlans(std::size_t k);
const ComplexPlans &complexPlans(std::size_t k);

/*!
 * Scratch array aligned to 64 bytes, so it has the alignment the plans were
 * made for. Plain aligned_alloc instead of fftw_malloc: FFTW promises thread
 * safety only for executing plans.
 */
template<typename T>
class AlignedBuffer
{
public:
    explicit AlignedBuffer(std::size_t count)
    {
        const std::size_t bytes = ((count * sizeof(T) + 63) / 64) * 64;
        mData = static_cast<T *>(std::aligned_alloc(64, bytes == 0 ? 64 : bytes));
        if (!mData)
            throw std::bad_alloc();
    }
    ~AlignedBuffer() { std::free(mData); }
    AlignedBuffer(const AlignedBuffer &) = delete;
    AlignedBuffer &operator=(const AlignedBuffer &) = delete;

    T *get() const { return mData; }

private:
    T *mData = nullptr;
};

} // namespace FftPlans
} // namespace Tebik
