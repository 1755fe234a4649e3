#pragma once

#include "tebik/dsp/filters/filter.h"

#include <memory>

namespace Tebik {

//! A sum of filters. Its latency is the smallest child latency.
class ParallelFilter : public Filter
{
public:
    explicit ParallelFilter(const SamplingMetaData &grid);

    //! Appends a child while the sum is being built.
    void appendFilter(std::shared_ptr<Filter> filter);

    std::complex<double> response(double omega) const override;
    void responsesAt(const double *omegas, std::size_t count, std::complex<double> *out) const override;
    //! Smallest child latency; the largest finite double without children.
    double latency() const override;

    const std::vector<std::shared_ptr<Filter>> &children() const { return mChildren; }

private:
    std::vector<std::shared_ptr<Filter>> mChildren;
};

} // namespace Tebik
