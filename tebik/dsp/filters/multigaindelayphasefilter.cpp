/*
 * Forms one array element's filter as a sum of beams, each weighted by a Gaussian taper at the
 * element's position.
 */
#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <cmath>

namespace Tebik {

double BeamPatch::taperAt(double x, double y) const
{
    const double dx = x - centerX;
    const double dy = y - centerY;
    // The taper is 1 at the centre; larger widthX or widthY values make it fall off faster.
    return std::exp(-dx * dx * widthX - dy * dy * widthY);
}

MultiGainDelayPhaseFilter::MultiGainDelayPhaseFilter()
    : ParallelFilter(standardGrid())
{
}

void MultiGainDelayPhaseFilter::addBeam(const BeamPatch &patch, double x, double y)
{
    auto beam = std::make_shared<GainDelayPhaseFilter>(standardGrid(), patch.delay, patch.gain * patch.taperAt(x, y),
                                                       patch.phase);
    appendFilter(beam);
    // The base class and mBeams share ownership of the same object.
    mBeams.push_back(std::move(beam));
}

} // namespace Tebik
