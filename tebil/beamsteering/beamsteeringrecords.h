#pragma once
// The records the beam-steering driver exchanges with its two background
// stages: the setup of a computation, the optimiser's result, the FIR stage's
// result and the handle of one optimiser run. The driver's own operations and
// signals join these classes where the driver is built.

#include "tebil/beamsteering/beamparameterisation.h"
#include "tebil/beamsteering/beamrating.h"
#include "tebil/beamsteering/objectives.h"
#include "tebil/beamsteering/searchstages.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace Tebil {

class AbstractBeamsteeringAlgo
{
public:
    using AbstractAmplitudeProfile = Mom::AbstractAmplitudeProfile;

    //! What the optimiser stage hands back; a value copied out of its future.
    struct OptimizerResult
    {
        //! One per beam channel of the array, in channel order.
        Mom::ElementFilters beamFilters;
        //! Beam 0's taper by frequency in Hz; the constant profile until an optimiser fills it.
        std::function<AbstractAmplitudeProfile(double)> amplitudeProfile = Mom::InterpolatingAmplitudeProfile();
        //! Per solved node, sorted by frequency.
        Mom::NodeList nodes;
        //! The best objective value reached; the largest finite double when none was.
        double cost = std::numeric_limits<double>::max();
        double secondaryCost = 0.0;
        QJsonObject stats;
    };

    //! The FIR stage's channel stacks (each ending in its designed FIR) and a rater of exactly these stacks.
    using FirResult = std::pair<BeamsteeringArray::StackList, Mom::MultiFreqRating>;

    //! One optimiser run: its own cancel flag and progress, shared with its task, and its future.
    struct OptimizerRun
    {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<double>> progress;
        QFuture<OptimizerResult> future;

        //! A new run's flag (false) and progress (0); the future is set when the task starts.
        static OptimizerRun fresh();
    };

    virtual ~AbstractBeamsteeringAlgo() = default;
};

class BeamsteeringAlgoMom : public AbstractBeamsteeringAlgo
{
public:
    using SoundTargetList = std::variant<std::vector<Mom::SoundSegment>, std::vector<Mom::SoundArea>>;
    using SilenceTargetList =
        std::variant<std::vector<Mom::SilenceSegment>, std::vector<std::vector<Mom::SilenceSample>>>;

    //! The inputs of a computation; one alternative of each variant per beam-steering mode (line 0, area 1).
    struct Setup
    {
        SoundTargetList soundTargets;
        SilenceTargetList silenceTargets;
        Mom::OptimizerParams params;
        std::shared_ptr<BeamsteeringArray> array;

        //! Usable when the held sound-target vector is not empty, whichever mode it holds.
        bool usable() const;
        //! The targets and settings in the form the rating and the stages read.
        Mom::OptimizerSetup optimizerSetup() const;
    };
};

} // namespace Tebil
