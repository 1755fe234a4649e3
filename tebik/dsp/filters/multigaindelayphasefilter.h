#pragma once

#include "tebik/dsp/filters/beampatch.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/parallelfilter.h"

#include <memory>
#include <vector>

namespace Tebik {

//! The filter of one array element for several fixed beams: the sum of one gain-delay-phase term per beam.
class MultiGainDelayPhaseFilter : public ParallelFilter
{
public:
    MultiGainDelayPhaseFilter();

    //! Appends the beam of patch for an element at (x, y), its gain tapered there.
    void addBeam(const BeamPatch &patch, double x, double y);

    const std::vector<std::shared_ptr<GainDelayPhaseFilter>> &beams() const { return mBeams; }

private:
    std::vector<std::shared_ptr<GainDelayPhaseFilter>> mBeams;
};

} // namespace Tebik
