#pragma once

#include <QtGlobal>

#include <complex>
#include <memory>
#include <vector>

namespace Tebik {

/*!
 * Single-precision real FFT for a one-sided grid of n points, transform size
 * K = 2(n - 1). Forward is unscaled, inverse is scaled by 1/K. The set-up is
 * made once; the scratch buffers make one instance usable by one thread at a
 * time only.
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

private:
    struct Plans;
    quint64 mPoints;
    std::unique_ptr<Plans> mPlans;
};

} // namespace Tebik
