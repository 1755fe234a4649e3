#pragma once

#include "tebik/dsp/filters/filter.h"

#include <cstddef>
#include <memory>

namespace Tebik {

//! A chain of filters: the product of the children's responses.
class SerialFilter : public Filter
{
public:
    explicit SerialFilter(const SamplingMetaData &grid);

    //! Appends a child while the chain is being built; returns its index.
    int appendFilter(std::shared_ptr<Filter> filter);
    //! Puts filter at index; throws std::out_of_range (and changes nothing) past the end.
    void replaceFilter(std::size_t index, std::shared_ptr<Filter> filter);

    std::complex<double> response(double omega) const override;
    //! Sum of the children's latencies.
    double latency() const override;

    const std::vector<std::shared_ptr<Filter>> &children() const { return mChildren; }

private:
    std::vector<std::shared_ptr<Filter>> mChildren;
};

} // namespace Tebik
