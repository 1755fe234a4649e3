/*
 * Builds the records the driver hands to its background stages: the shared cancel flag and
 * progress of a new optimiser run, and the plain optimiser setup unpacked from the variant-held
 * targets.
 */
#include "tebil/beamsteering/beamsteeringrecords.h"

namespace Tebil {

AbstractBeamsteeringAlgo::OptimizerRun AbstractBeamsteeringAlgo::OptimizerRun::fresh()
{
    OptimizerRun run;
    run.cancel = std::make_shared<std::atomic<bool>>(false);
    run.progress = std::make_shared<std::atomic<double>>(0.0);
    return run;
}

bool BeamsteeringAlgoMom::Setup::usable() const
{
    return std::visit([](const auto &targets) { return !targets.empty(); }, soundTargets);
}

Mom::OptimizerSetup BeamsteeringAlgoMom::Setup::optimizerSetup() const
{
    Mom::OptimizerSetup setup;
    // Only the list for the held alternative is filled. Sound and silence are tested separately,
    // so one may hold segments while the other holds areas.
    if (const auto *segments = std::get_if<std::vector<Mom::SoundSegment>>(&soundTargets))
        setup.sound.segments = *segments;
    else
        setup.sound.areas = std::get<std::vector<Mom::SoundArea>>(soundTargets);
    if (const auto *segments = std::get_if<std::vector<Mom::SilenceSegment>>(&silenceTargets))
        setup.silence.segments = *segments;
    else
        setup.silence.areas = std::get<std::vector<std::vector<Mom::SilenceSample>>>(silenceTargets);
    setup.params = params;
    setup.array = array;
    return setup;
}

} // namespace Tebil
