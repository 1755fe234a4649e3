/*
 * Holds one beam filter per beam and passes knots and settings on to them, while the parallel
 * filter base forms their sum. The update calls insert knots and throw when the counts do not fit;
 * the set calls overwrite existing knots and return false instead. Knots therefore have to be
 * inserted at a frequency before they can be set there.
 */
#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"

#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <stdexcept>

namespace Tebik {

BeamsteeringMultiBeamFilter::BeamsteeringMultiBeamFilter(int interpolationMode, int beamCount,
                                                         const SamplingMetaData &grid)
    : ParallelFilter(standardGrid())
{
    for (int i = 0; i < beamCount; ++i) {
        auto patch = std::make_shared<BeamsteeringPatchedModulationFilter>(interpolationMode, grid);
        // The base and mPatches share each filter: the base for the sum, mPatches for access by
        // its own type. The move must come last, as it empties patch.
        appendFilter(patch);
        mPatches.push_back(std::move(patch));
    }
}

void BeamsteeringMultiBeamFilter::updateBeams(double f, const MultiGainDelayPhaseFilter &beams)
{
    // Tested before the loop so that no beam filter gains a knot the others lack; surplus source
    // beams are ignored.
    if (beams.beams().size() < mPatches.size())
        throw std::out_of_range("Fewer source beams than beam filters");
    for (std::size_t i = 0; i < mPatches.size(); ++i) {
        const GainDelayPhaseFilter &beam = *beams.beams()[i];
        mPatches[i]->insertKnot(f, beam.gain(), beam.delay(), beam.phase());
    }
}

void BeamsteeringMultiBeamFilter::updatePatches(double f, const std::vector<BeamPatch> &records)
{
    // Fewer records are allowed: two records for three beam filters leave the third without a new
    // knot at f.
    if (records.size() > mPatches.size())
        throw std::out_of_range("More beam records than beam filters");
    for (std::size_t i = 0; i < records.size(); ++i)
        mPatches[i]->insertKnot(f, records[i]);
}

bool BeamsteeringMultiBeamFilter::setBeams(double f, const MultiGainDelayPhaseFilter &beams)
{
    if (beams.beams().size() < mPatches.size())
        return false;
    for (std::size_t i = 0; i < mPatches.size(); ++i) {
        const GainDelayPhaseFilter &beam = *beams.beams()[i];
        if (!mPatches[i]->setKnot(f, beam.gain(), beam.delay(), beam.phase()))
            return false;
    }
    return true;
}

bool BeamsteeringMultiBeamFilter::setPatches(double f, const std::vector<BeamPatch> &records)
{
    if (records.size() > mPatches.size())
        return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!mPatches[i]->setKnot(f, records[i]))
            return false;
    }
    return true;
}

void BeamsteeringMultiBeamFilter::setTaper(bool on, double x, double y)
{
    for (const auto &patch : mPatches)
        patch->setTaper(on, x, y);
}

void BeamsteeringMultiBeamFilter::setInterpolationMode(int mode)
{
    for (const auto &patch : mPatches)
        patch->setInterpolationMode(mode);
}

void BeamsteeringMultiBeamFilter::setAnchor(bool on)
{
    for (const auto &patch : mPatches)
        patch->setAnchor(on);
}

} // namespace Tebik
