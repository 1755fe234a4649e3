#pragma once
// The scalar functions the optimiser's searches minimise, and the small steps
// between a candidate vector and its rating. Every objective is a function
// object holding what it reads; searches may call it from several threads.

#include "tebil/beamsteering/beamparameterisation.h"
#include "tebil/beamsteering/beamrating.h"

#include "tebik/dsp/optim/optimtypes.h"

#include <armadillo>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Tebil {
namespace Mom {

//! Objective of the population searches: (x, gradient, data); the gradient is never filled.
using SearchObjective = std::function<double(const arma::vec &x, arma::vec *gradient, void *data)>;
//! Objective of the simplex searches.
using PlainObjective = std::function<double(const arma::vec &x)>;

//! Candidates turned away and rated in full, counted by objectives that several threads call.
struct EvaluationCounters
{
    std::atomic<std::int32_t> rejected{0};
    std::atomic<std::int32_t> accepted{0};
};

//! What a population search passes as data with a candidate, so per-candidate randomness is reproducible.
struct CandidateTag
{
    std::uint32_t generation = 0;
    std::uint32_t member = 0;
};

//! Beam 0's Gaussian taper at one frequency.
struct AbstractAmplitudeProfile
{
    double xWidth = 0.0; //!< x width term, 1/sqrt(width)
    double xCentre = 0.0;
    double yWidth = -1.0;
    double yCentre = 0.0;
};

//! Beam 0's taper interpolated linearly over ln(2*pi*f) between solved nodes; NaN outside them.
class InterpolatingAmplitudeProfile
{
public:
    //! The constant profile {0, 0, -1, 0} of a result without solved nodes.
    InterpolatingAmplitudeProfile() = default;
    explicit InterpolatingAmplitudeProfile(const AmplitudeProfileTables &tables);

    //! Throws std::logic_error with fewer than two distinct nodes.
    AbstractAmplitudeProfile operator()(double f) const;
    bool isConstant() const { return mConstant; }
    const AmplitudeProfileTables &tables() const { return mTables; }

private:
    AmplitudeProfileTables mTables;
    bool mConstant = true;
};

/*!
 * Cuts a whole-run vector into n_freq_nodes nodes; trailing values that fill
 * no node are ignored. Without frequency shift frequencies holds one frequency
 * per node, with it the range (lo, hi).
 */
NodeSet splitNodes(const arma::vec &x, const OptimizerParams &params, const arma::vec &frequencies);

//! The total score of beam filters at f, on a context built for this call.
double frequencyScore(const OptimizerSetup &setup, const BeamsteeringArray::FilterList &beamFilters, double f);

//! C-weighting gain without its normalisation to 1 kHz.
double cWeighting(double f);
arma::vec cWeighting(const arma::vec &frequencies, const arma::vec &values);

/*!
 * With frequency shift, sorts the row's whole node blocks (node vector and
 * shift) by their shift, so trial vectors keep their nodes in frequency order.
 */
void sortNodeBlocks(arma::rowvec &row, const OptimizerParams &params);

//! The full parameterisation's vector with zeros at positions (ascending indices into the result).
arma::vec widenVector(const arma::vec &x, const arma::uvec &positions);

//! Stores a progress fraction for the GUI's timer.
inline void storeProgress(std::atomic<double> &progress, double value)
{
    progress.exchange(value);
}

//! What the optimiser shares with its objectives; all read-only while a search runs.
struct ObjectiveShared
{
    std::shared_ptr<const std::atomic<bool>> cancel;
    std::shared_ptr<const OptimizerParams> params;
    std::shared_ptr<const ElementCoords> coords;
};

SearchObjective singleFrequencySearchObjective(const OptimizerParams &params, const ElementCoords &coords,
                                               const FrequencyContext &context);

//! x0 empty: no start vector. inertia and phases: the indices of the two inertia terms.
PlainObjective singleFrequencyObjective(const OptimizerParams &params, const ElementCoords &coords,
                                        std::shared_ptr<const FrequencyContext> context, const arma::vec &x0,
                                        const arma::uvec &inertia, const arma::uvec &phases);

PlainObjective perFrequencyObjective(const ObjectiveShared &shared, double f, double fRef,
                                     const ElementBeams &referenceBeams, std::shared_ptr<FrequencyRater> rating);

SearchObjective broadbandObjective(const OptimizerParams &params, const ElementCoords &coords,
                                   std::shared_ptr<FrequencyRater> rating);

//! The inner "Classic" walk that completeObjective runs per candidate.
struct InnerRunRequest
{
    OptimizerSetup setup; //!< with its own clone of the array
    arma::vec start;
    double threshold = 0.0;
    double scale = 0.0;
    std::shared_ptr<std::atomic<bool>> cancel; //!< its own, false
    std::shared_ptr<std::atomic<double>> progress; //!< its own, 0
    std::uint64_t seed = 0;
};

struct InnerRunResult
{
    bool hasNodes = false;
    double secondaryCost = 0.0;
    BeamsteeringArray::FilterList beamFilters;
};

using InnerRunner = std::function<InnerRunResult(const InnerRunRequest &)>;

//! Seed of an inner run: from the run's seed, the generation and the member, never a process-wide generator.
std::uint64_t innerRunSeed(std::uint64_t runSeed, const CandidateTag &tag);

struct CompleteObjectiveSettings
{
    std::shared_ptr<const std::atomic<bool>> cancel;
    std::shared_ptr<const OptimizerSetup> setup;
    arma::uvec widenPositions;
    double threshold = 0.0;
    double scale = 0.0;
    arma::vec frequencies;
    std::shared_ptr<EvaluationCounters> counters;
    std::uint64_t runSeed = 0;
    InnerRunner classic;
};

SearchObjective completeObjective(CompleteObjectiveSettings settings);

struct WholeRunObjectiveSettings
{
    ObjectiveShared shared;
    //! The node frequencies, or the range (lo, hi) with frequency shift.
    arma::vec frequencies;
    double rho = 2.0;
    std::shared_ptr<EvaluationCounters> counters;
    //! Added to the penalty of rejected candidates; the scheme keeps it up to date.
    std::shared_ptr<const std::atomic<double>> offset;
    std::shared_ptr<FrequencyRater> rating;
};

SearchObjective wholeRunObjective(WholeRunObjectiveSettings settings);
PlainObjective jointRefineObjective(WholeRunObjectiveSettings settings);
/*!
 * Rates several vectors at once, one value per vector in their order; the
 * watch, where there is one, as for Tebik::OptimBatchObjective.
 */
using PlainBatchObjective =
    std::function<std::vector<double>(const std::vector<arma::vec> &xs, const Tebik::OptimBatchWatch &watch)>;
/*!
 * jointRefineObjective's values for several vectors at once: the vectors'
 * filters are built side by side and their frequencies rated on one team
 * through the rater's rateEach, which skips the vectors the watch no longer
 * wants.
 */
PlainBatchObjective jointRefineBatchObjective(WholeRunObjectiveSettings settings);

} // namespace Mom
} // namespace Tebil
