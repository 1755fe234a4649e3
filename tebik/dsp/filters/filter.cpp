/*
 * Builds the bulk evaluations on the virtual response(), so a subclass has to supply only that
 * one.
 */
#include "tebik/dsp/filters/filter.h"

namespace Tebik {

Filter::Filter(const SamplingMetaData &grid)
    : mGrid(grid)
{
}

Filter::~Filter() = default;

std::vector<std::complex<float>> Filter::responses() const
{
    std::vector<std::complex<float>> out;
    out.reserve(mGrid.nSamples);
    for (quint64 i = 0; i < mGrid.nSamples; ++i) {
        // Multiplying by i instead of adding up steps keeps rounding errors from accumulating
        // along the grid.
        const std::complex<double> h = response(static_cast<double>(i) * mGrid.angularStep);
        out.emplace_back(static_cast<float>(h.real()), static_cast<float>(h.imag()));
    }
    return out;
}

void Filter::responsesAt(const double *omegas, std::size_t count, std::complex<double> *out) const
{
    for (std::size_t j = 0; j < count; ++j)
        out[j] = response(omegas[j]);
}

double Filter::latency() const
{
    return 0.0;
}

} // namespace Tebik
