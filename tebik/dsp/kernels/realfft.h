#pragma once

#include <QtGlobal>

#include <complex>
#include <memory>
#include <vector>

namespace Tebik {

/*!
 * Single-precision real FFT for a one-sided grid of n points, transform size
 * K = 2(n - 1). Forward is unscaled, inverse is scaled by 1/K.
 *
 * The plans of a size are made once for the whole process and shared by every
 * instance and thread; an instance owns only its two scratch buffers, so one
 * instance serves one thread at a time.
 */
class RealFft
{
public:
    //! Throws std::invalid_argument for fewer than two points.
    explicit RealFft(quint64 n);
    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    quint64 points() const { return mPoints; }
    std::size_t transformSize() const;

    //! K real samples (missing ones are 0, surplus ones ignored) to n bins.
    std::vector<std::complex<float>> forward(const std::vector<float> &samples) const;
    //! n bins to K real samples; the imaginary parts of the first and last bin are ignored.
    std::vector<float> inverse(const std::vector<std::complex<float>> &bins) const;

    /*!
     * The instance's own buffers, for a caller that transforms many spectra in
     * a row: it writes transformSize() samples or points() bins in place and
     * runs the unscaled transform between them without a copy. The inverse
     * overwrites the bins; the bins' buffer holds std::complex<float> values.
     */
    float *sampleBuffer();
    std::complex<float> *binBuffer();
    //! sampleBuffer() to binBuffer(), unscaled.
    void forwardInPlace();
    //! binBuffer() to sampleBuffer(), unscaled (K times the inverse()).
    void inverseInPlace();

    //! True when both instances run the same cached plans.
    bool sharesPlansWith(const RealFft &other) const;

private:
    struct Buffers;
    quint64 mPoints;
    std::unique_ptr<Buffers> mBuffers;
};

/*!
 * Double-precision complex FFT of K points for the FIR designs. Forward is
 * unscaled, inverse is scaled by 1/K. Plans are shared as for RealFft; an
 * instance owns its scratch buffers and serves one thread at a time.
 */
class ComplexFft
{
public:
    //! Throws std::invalid_argument for fewer than two points.
    explicit ComplexFft(std::size_t k);
    ~ComplexFft();
    ComplexFft(const ComplexFft &) = delete;
    ComplexFft &operator=(const ComplexFft &) = delete;

    std::size_t size() const { return mSize; }

    //! Both throw std::invalid_argument when x does not hold exactly size() values.
    std::vector<std::complex<double>> forward(const std::vector<std::complex<double>> &x) const;
    std::vector<std::complex<double>> inverse(const std::vector<std::complex<double>> &x) const;

private:
    struct Buffers;
    std::vector<std::complex<double>> run(const std::vector<std::complex<double>> &x, bool inverse) const;
    std::size_t mSize;
    std::unique_ptr<Buffers> mBuffers;
};

} // namespace Tebik
