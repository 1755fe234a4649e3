#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace Tebik {

/*!
 * A complex transfer function over angular frequency (rad/s), with the grid
 * on which its bulk response is taken. Evaluation is const and touches no
 * shared state, so one filter may be evaluated from many threads at once.
 */
class Filter
{
public:
    explicit Filter(const SamplingMetaData &grid);
    virtual ~Filter();

    //! Transfer function at the angular frequency omega.
    virtual std::complex<double> response(double omega) const = 0;
    /*!
     * response() at count angular frequencies into out, the same values. A
     * filter whose evaluation shares work between frequencies (one pass
     * over its data, look-ups, set-ups) does it once here.
     */
    virtual void responsesAt(const double *omegas, std::size_t count, std::complex<double> *out) const;
    //! Response at every grid point i * angularStep, narrowed to float.
    virtual std::vector<std::complex<float>> responses() const;
    //! Latency in seconds.
    virtual double latency() const;

    const SamplingMetaData &grid() const { return mGrid; }

protected:
    Filter(const Filter &) = default;
    Filter &operator=(const Filter &) = default;

private:
    SamplingMetaData mGrid;
};

} // namespace Tebik
