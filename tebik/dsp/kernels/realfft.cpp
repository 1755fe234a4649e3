/*
 * Runs FFTW transforms with the shared plans on aligned scratch arrays that each instance owns.
 * The vector calls copy their input into scratch, execute a plan and return a new vector, scaled
 * by 1/K on the inverse. The in-place calls of the real transform use the same plan and scratch
 * but neither copy, scale nor clear imaginary parts. A vector call, though const, therefore
 * overwrites whatever a caller has left in sampleBuffer() or binBuffer().
 */
#include "tebik/dsp/kernels/realfft.h"

#include "tebik/dsp/kernels/fftplans_p.h"

#include <algorithm>
#include <stdexcept>

namespace Tebik {

struct RealFft::Buffers
{
    explicit Buffers(std::size_t k)
        : size(k)
        , plans(&FftPlans::realPlans(k))
        , realBuffer(k)
        , binBuffer(k / 2 + 1)
        , real(realBuffer.get())
        , bins(binBuffer.get())
    {
    }

    std::size_t size;
    const FftPlans::RealPlans *plans;
    FftPlans::AlignedBuffer<float> realBuffer;
    FftPlans::AlignedBuffer<fftwf_complex> binBuffer;
    // Declared after the two owning buffers because members initialise in declaration order and
    // these pointers are read from them.
    float *real;
    fftwf_complex *bins;
};

RealFft::RealFft(quint64 n)
    : mPoints(n)
{
    if (n < 2)
        throw std::invalid_argument("RealFft needs at least two points");
    // Keeps K at or below 2^30 - 2, which still fits a 32-bit int.
    if (n > (quint64(1) << 29))
        throw std::invalid_argument("RealFft: grid too large");
    // Runs after both checks, since n = 0 would wrap in n - 1. For n = 5, K is 8 and the bin
    // buffer holds 8 / 2 + 1 = 5 values.
    mBuffers = std::make_unique<Buffers>(static_cast<std::size_t>(2 * (n - 1)));
}

RealFft::~RealFft() = default;

std::size_t RealFft::transformSize() const
{
    return mBuffers->size;
}

bool RealFft::sharesPlansWith(const RealFft &other) const
{
    // Comparing addresses is enough because the cache keeps one plan pair per size.
    return mBuffers->plans == other.mBuffers->plans;
}

std::vector<std::complex<float>> RealFft::forward(const std::vector<float> &samples) const
{
    Buffers &b = *mBuffers;
    const std::size_t used = std::min(b.size, samples.size());
    std::copy(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used), b.real);
    // Clears samples left from an earlier call when the input is shorter than K.
    std::fill(b.real + used, b.real + b.size, 0.0f);
    fftwf_execute_dft_r2c(b.plans->forward, b.real, b.bins);
    std::vector<std::complex<float>> out(static_cast<std::size_t>(mPoints));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {b.bins[i][0], b.bins[i][1]};
    // The first and last bins of a real signal of even length are real, so both are made exactly
    // so.
    out.front().imag(0.0f);
    out.back().imag(0.0f);
    return out;
}

std::vector<float> RealFft::inverse(const std::vector<std::complex<float>> &bins) const
{
    Buffers &b = *mBuffers;
    const std::size_t n = static_cast<std::size_t>(mPoints);
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<float> v = i < bins.size() ? bins[i] : std::complex<float>();
        b.bins[i][0] = v.real();
        b.bins[i][1] = v.imag();
    }
    // A real signal has no imaginary part in these two bins; K is even, so bin n - 1 is the K/2
    // one.
    b.bins[0][1] = 0.0f;
    b.bins[n - 1][1] = 0.0f;
    fftwf_execute_dft_c2r(b.plans->inverse, b.bins, b.real);
    // FFTW leaves a forward and inverse pair K times too large: with K = 8, a sample of 1 comes
    // back as 8 before this.
    const float scale = 1.0f / static_cast<float>(b.size);
    std::vector<float> out(b.real, b.real + b.size);
    for (float &x : out)
        x *= scale;
    return out;
}

float *RealFft::sampleBuffer()
{
    return mBuffers->real;
}

std::complex<float> *RealFft::binBuffer()
{
    // fftwf_complex is two floats, the layout std::complex<float> guarantees.
    return reinterpret_cast<std::complex<float> *>(mBuffers->bins);
}

void RealFft::forwardInPlace()
{
    fftwf_execute_dft_r2c(mBuffers->plans->forward, mBuffers->real, mBuffers->bins);
}

void RealFft::inverseInPlace()
{
    fftwf_execute_dft_c2r(mBuffers->plans->inverse, mBuffers->bins, mBuffers->real);
}

struct ComplexFft::Buffers
{
    explicit Buffers(std::size_t k)
        : plans(&FftPlans::complexPlans(k))
        , inBuffer(k)
        , outBuffer(k)
        , in(inBuffer.get())
        , out(outBuffer.get())
    {
    }

    const FftPlans::ComplexPlans *plans;
    FftPlans::AlignedBuffer<fftw_complex> inBuffer;
    FftPlans::AlignedBuffer<fftw_complex> outBuffer;
    fftw_complex *in;
    fftw_complex *out;
};

ComplexFft::ComplexFft(std::size_t k)
    : mSize(k)
{
    if (k < 2)
        throw std::invalid_argument("ComplexFft needs at least two points");
    mBuffers = std::make_unique<Buffers>(k);
}

ComplexFft::~ComplexFft() = default;

std::vector<std::complex<double>> ComplexFft::forward(const std::vector<std::complex<double>> &x) const
{
    return run(x, false);
}

std::vector<std::complex<double>> ComplexFft::inverse(const std::vector<std::complex<double>> &x) const
{
    return run(x, true);
}

std::vector<std::complex<double>> ComplexFft::run(const std::vector<std::complex<double>> &x, bool inverse) const
{
    // Unlike RealFft, a wrong length is refused rather than padded or cut.
    if (x.size() != mSize)
        throw std::invalid_argument("ComplexFft: input length differs from the transform size");
    Buffers &b = *mBuffers;
    for (std::size_t i = 0; i < mSize; ++i) {
        b.in[i][0] = x[i].real();
        b.in[i][1] = x[i].imag();
    }
    fftw_execute_dft(inverse ? b.plans->inverse : b.plans->forward, b.in, b.out);
    const double scale = inverse ? 1.0 / static_cast<double>(mSize) : 1.0;
    std::vector<std::complex<double>> out(mSize);
    for (std::size_t i = 0; i < mSize; ++i)
        out[i] = {b.out[i][0] * scale, b.out[i][1] * scale};
    return out;
}

} // namespace Tebik
