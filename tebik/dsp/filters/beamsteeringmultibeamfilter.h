#pragma once

#include "tebik/dsp/filters/beamsteeringpatchedmodulationfilter.h"
#include "tebik/dsp/filters/parallelfilter.h"

#include <memory>
#include <vector>

namespace Tebik {

class MultiGainDelayPhaseFilter;

//! The frequency-dependent filter of one array element: the sum of its beam filters.
class BeamsteeringMultiBeamFilter : public ParallelFilter
{
public:
    //! beamCount beam filters on grid; the sum itself is on the standard grid.
    BeamsteeringMultiBeamFilter(int interpolationMode, int beamCount, const SamplingMetaData &grid);

    //! Adds a knot at f Hz to every beam filter from the matching beam; std::out_of_range when beams has fewer.
    void updateBeams(double f, const MultiGainDelayPhaseFilter &beams);
    //! Adds a knot at f Hz to beam filter i from records[i]; std::out_of_range for more records than beams.
    void updatePatches(double f, const std::vector<BeamPatch> &records);
    /*!
     * Sets the knot at f Hz of every beam filter from the matching beam, as
     * updateBeams() would have inserted it; false when a beam filter has no
     * single knot there (the beam filters before it are set).
     */
    bool setBeams(double f, const MultiGainDelayPhaseFilter &beams);
    //! Sets the knot at f Hz of beam filter i from records[i]; false as setBeams().
    bool setPatches(double f, const std::vector<BeamPatch> &records);
    void setTaper(bool on, double x, double y);
    void setInterpolationMode(int mode);
    //! Adds (gain 1, delay 0, phase 0 at 10 Hz) or removes the lowest knot where the flag changes.
    void setAnchor(bool on);

    const std::vector<std::shared_ptr<BeamsteeringPatchedModulationFilter>> &patches() const { return mPatches; }

private:
    std::vector<std::shared_ptr<BeamsteeringPatchedModulationFilter>> mPatches;
};

} // namespace Tebik
