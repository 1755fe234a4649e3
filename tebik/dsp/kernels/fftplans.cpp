#include "tebik/dsp/kernels/fftplans_p.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <memory>
#include <stdexcept>

namespace Tebik {
namespace FftPlans {

namespace {

// FFTW's planner (single and double precision alike) must not run on two
// threads at once; executing a finished plan may.
QMutex &plannerMutex()
{
    static QMutex mutex;
    return mutex;
}

int checkedSize(std::size_t k)
{
    if (k < 2 || k > static_cast<std::size_t>(1) << 30)
        throw std::invalid_argument("FFT size out of range");
    return static_cast<int>(k);
}

} // namespace

// The caches are never destroyed: worker threads may still run a plan while
// the process exits, and the plans stay reachable for leak checkers.

const RealPlans &realPlans(std::size_t k)
{
    const int size = checkedSize(k);
    QMutexLocker lock(&plannerMutex());
    static auto &cache = *new std::map<std::size_t, std::unique_ptr<RealPlans>>;
    auto &slot = cache[k];
    if (!slot) {
        AlignedBuffer<float> real(k);
        AlignedBuffer<fftwf_complex> bins(k / 2 + 1);
        auto plans = std::make_unique<RealPlans>();
        plans->forward = fftwf_plan_dft_r2c_1d(size, real.get(), bins.get(), FFTW_ESTIMATE);
        plans->inverse = fftwf_plan_dft_c2r_1d(size, bins.get(), real.get(), FFTW_ESTIMATE);
        if (!plans->forward || !plans->inverse) {
            cache.erase(k);
            throw std::runtime_error("FFTW could not plan the transform");
        }
        slot = std::move(plans);
    }
    return *slot;
}

const ComplexPlans &complexPlans(std::size_t k)
{
    const int size = checkedSize(k);
    QMutexLocker lock(&plannerMutex());
    static auto &cache = *new std::map<std::size_t, std::unique_ptr<ComplexPlans>>;
    auto &slot = cache[k];
    if (!slot) {
        AlignedBuffer<fftw_complex> in(k);
        AlignedBuffer<fftw_complex> out(k);
        auto plans = std::make_unique<ComplexPlans>();
        plans->forward = fftw_plan_dft_1d(size, in.get(), out.get(), FFTW_FORWARD, FFTW_ESTIMATE);
        plans->inverse = fftw_plan_dft_1d(size, in.get(), out.get(), FFTW_BACKWARD, FFTW_ESTIMATE);
        if (!plans->forward || !plans->inverse) {
            cache.erase(k);
            throw std::runtime_error("FFTW could not plan the transform");
        }
        slot = std::move(plans);
    }
    return *slot;
}

} // namespace FftPlans
} // namespace Tebik
