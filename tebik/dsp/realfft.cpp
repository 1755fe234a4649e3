/*
 * Binds a forward and an inverse FFTW plan to one pair of buffers created in the constructor. Each
 * transform copies its input into a buffer, executes the plan and copies the result out, so
 * callers never see FFTW memory. Planning and plan destruction share one process-wide lock;
 * execution takes none.
 */
#include "tebik/dsp/realfft.h"

#include <fftw3.h>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <stdexcept>

namespace Tebik {

namespace {
// FFTW's planner is not thread-safe; executing a finished plan is.
QMutex &plannerMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

// The plans refer to these two arrays by address, so the arrays must stay allocated until both
// plans are destroyed.
struct RealFft::Plans
{
    std::size_t size = 0;
    float *real = nullptr;
    fftwf_complex *bins = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

RealFft::RealFft(quint64 n)
    : mPoints(n)
    , mPlans(std::make_unique<Plans>())
{
    if (n < 2)
        throw std::invalid_argument("RealFft needs at least two points");
    // K real samples have K/2 + 1 distinct bins, so 8193 points need K = 16384.
    const std::size_t k = static_cast<std::size_t>(2 * (n - 1));
    mPlans->size = k;
    QMutexLocker lock(&plannerMutex());
    mPlans->real = fftwf_alloc_real(k);
    mPlans->bins = fftwf_alloc_complex(n);
    if (!mPlans->real || !mPlans->bins) {
        // A throwing constructor does not run ~RealFft, and Plans frees nothing by itself, so
        // whichever buffer was obtained is released here.
        fftwf_free(mPlans->real);
        fftwf_free(mPlans->bins);
        throw std::bad_alloc();
    }
    const int size = static_cast<int>(k);
    mPlans->forward = fftwf_plan_dft_r2c_1d(size, mPlans->real, mPlans->bins, FFTW_ESTIMATE);
    mPlans->inverse = fftwf_plan_dft_c2r_1d(size, mPlans->bins, mPlans->real, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    if (!mPlans)
        return;
    // Destroying a plan touches the planner's shared state as well, hence the same lock.
    QMutexLocker lock(&plannerMutex());
    if (mPlans->forward)
        fftwf_destroy_plan(mPlans->forward);
    if (mPlans->inverse)
        fftwf_destroy_plan(mPlans->inverse);
    fftwf_free(mPlans->real);
    fftwf_free(mPlans->bins);
}

std::size_t RealFft::transformSize() const
{
    return mPlans->size;
}

std::vector<std::complex<float>> RealFft::forward(const std::vector<float> &samples) const
{
    const std::size_t k = mPlans->size;
    const std::size_t used = std::min(k, samples.size());
    std::copy(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used), mPlans->real);
    // Also clears what an earlier call left in the buffer.
    std::fill(mPlans->real + used, mPlans->real + k, 0.0f);
    fftwf_execute(mPlans->forward);
    std::vector<std::complex<float>> out(static_cast<std::size_t>(mPoints));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {mPlans->bins[i][0], mPlans->bins[i][1]};
    // For real input of even length the 0 Hz and Nyquist bins are purely real.
    out.front().imag(0.0f);
    out.back().imag(0.0f);
    return out;
}

std::vector<float> RealFft::inverse(const std::vector<std::complex<float>> &bins) const
{
    const std::size_t n = static_cast<std::size_t>(mPoints);
    for (std::size_t i = 0; i < n; ++i) {
        // The complex-to-real transform may overwrite its input, so all n bins are written anew on
        // each call, with zeros for missing ones.
        const std::complex<float> v = i < bins.size() ? bins[i] : std::complex<float>();
        mPlans->bins[i][0] = v.real();
        mPlans->bins[i][1] = v.imag();
    }
    mPlans->bins[0][1] = 0.0f;
    mPlans->bins[n - 1][1] = 0.0f;
    fftwf_execute(mPlans->inverse);
    const std::size_t k = mPlans->size;
    // FFTW does not normalise: forward followed by inverse returns K times the signal. With n = 5,
    // K is 8 and the scale 0.125.
    const float scale = 1.0f / static_cast<float>(k);
    std::vector<float> out(mPlans->real, mPlans->real + k);
    for (float &x : out)
        x *= scale;
    return out;
}

} // namespace Tebik
