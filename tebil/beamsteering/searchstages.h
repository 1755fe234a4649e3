#pragma once
// The stages the optimisation schemes are built from: the global search at
// one frequency with its optional refinement, the broadband search over a
// band, and the Nelder-Mead step from one frequency node to the next; with
// the settings they hand to the searches of the numeric kit.

#include "tebil/beamsteering/beamparameterisation.h"
#include "tebil/beamsteering/beamrating.h"
#include "tebil/beamsteering/objectives.h"

#include "tebik/dsp/optim/differentialevolution.h"
#include "tebik/dsp/optim/neldermead.h"
#include "tebik/dsp/optim/optimrandom.h"
#include "tebik/dsp/optim/particleswarm.h"

#include <QDateTime>

#include <armadillo>

#include <atomic>
#include <memory>
#include <vector>

namespace Tebil {
namespace Mom {

/*!
 * Reproducibility switch, on at start: while on, every optimiser run draws
 * from a generator seeded with OptimizerParams::BaseSeed. Set in the GUI
 * thread before a run starts (the meta-runner turns it off).
 */
extern std::atomic<bool> reseedEachRun;

//! The generator of one optimiser run (15-bit draws): the base seed while reseedEachRun is on, else a fresh seed.
std::shared_ptr<Tebik::OptimRandom> newRunGenerator();
//! The generator of one optimiser run seeded by its caller, whatever the switch says.
std::shared_ptr<Tebik::OptimRandom> newRunGenerator(quint64 seed);

//! What the stages of one run share: its cancel flag, its progress and its generator.
struct RunContext
{
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<double>> progress;
    std::shared_ptr<Tebik::OptimRandom> random;

    //! A new run: cancel flag false, progress 0, a new run generator.
    static RunContext fresh();
};

//! One solved node of a run: its frequency and score.
struct NodeRecord
{
    double frequency = 0.0;
    Tebik::BeamScore score;
};
static_assert(sizeof(NodeRecord) == 48, "a node record is six doubles");

//! A run's node list, sorted by frequency.
using NodeList = std::vector<NodeRecord>;
//! Inserts after every record of a lower or equal frequency.
void insertNodeRecord(NodeList &nodes, const NodeRecord &record);

/*!
 * 2 / g rounded, plus 1, for the largest gap g between the sorted distinct
 * values; 10000 when g <= 1e-12. Throws std::logic_error "unique(): detected
 * NaN" for a NaN and "Mat::max(): object has no elements" for fewer than two
 * distinct values.
 */
int coarsestPositionCount(const arma::vec &values);
//! The smaller count of x and, with order_y > 0, of y.
int coarsestPositionCount(const ElementCoords &coords, const OptimizerParams &p);

Tebik::DifferentialEvolutionSettings deSettingsBroadband(const OptimizerParams &p, const ElementCoords &coords);
Tebik::DifferentialEvolutionSettings deSettingsFrequency(const OptimizerParams &p);
Tebik::DifferentialEvolutionSettings deSettingsComplete(const OptimizerParams &p);
Tebik::DifferentialEvolutionSettings deSettingsWholeRun(const OptimizerParams &p);
Tebik::ParticleSwarmSettings psoSettings(const OptimizerParams &p);
Tebik::NelderMeadSettings nmSettingsStep(const OptimizerParams &p);

//! Inertia indices of the single-frequency objective: the beam blocks (without each block's last with gauss_x), then the amplitudes of beams 1...
arma::uvec inertiaIndices(const OptimizerParams &p);
//! With allow_relative_phase, the relative phase parameters of beams 1...
arma::uvec phaseIndices(const OptimizerParams &p);

//! The parameters of the global search at one frequency: the reduced ansatz when post-optimisation follows.
OptimizerParams globalSearchParams(const OptimizerParams &p);
/*!
 * A vector of the reduced parameters widened to the full ones: zeros after
 * each beam block and, with a fixed width in the reduced ones, every beam's
 * x width parameter -0.2.
 */
arma::vec widenToFull(const arma::vec &x, const OptimizerParams &reduced, const OptimizerParams &full);
//! The positions of the full vector that the reduced parameters lack (ascending).
arma::uvec widenPositions(const OptimizerParams &reduced, const OptimizerParams &full);

//! Outcome of a population search on an objective of the stages.
struct SearchOutcome
{
    arma::vec x;
    double value = 0.0;
    int generations = 0;
};

using PopulationHook = Tebik::OptimGenerationHook;

/*!
 * How much of its work a differential evolution has done, 0 to 1, for the
 * progress of a run. Such a search stops at a check once its best value no
 * longer improves by more than its tolerance (and, with a second threshold,
 * its members' spread has come down to it), long before its generation
 * limit: no generation count tells the share. What does is how far the
 * population has closed in on those marks: the range of its values towards
 * the tolerance and its spread towards the threshold, each on a log scale
 * from the widest it has been. Both fall slowly at first and fast near the
 * end; the square root of the lesser closeness keeps pace with the
 * generations. Never below the share of the generation limit, and never
 * falling. Called with the generation hook's arguments, generation by
 * generation.
 */
class SearchShare
{
public:
    explicit SearchShare(const Tebik::DifferentialEvolutionSettings &settings);

    double operator()(int generation, const std::vector<std::vector<double>> &rows, const std::vector<double> &values);
    double share() const { return mShare; }

private:
    int mGenerationLimit;
    double mTolerance;
    double mThreshold;
    double mWidestRange = 0.0;
    double mWidestSpread = 0.0;
    double mShare = 0.0;
};

/*!
 * The kit's searches on an objective of the stages, drawing from the run's
 * generator (a new run generator when the context has none); the start vector
 * sets the dimension. The repair hook changes trial vectors only.
 */
SearchOutcome runDifferentialEvolution(const SearchObjective &objective, const arma::vec &start,
                                       Tebik::DifferentialEvolutionSettings settings, const RunContext &run,
                                       const PopulationHook &hook, const Tebik::OptimCandidateFixUp &repair = {});
SearchOutcome runParticleSwarm(const SearchObjective &objective, const arma::vec &start,
                               Tebik::ParticleSwarmSettings settings, const RunContext &run,
                               const PopulationHook &hook);
//! Nelder-Mead from x, which receives the solution.
Tebik::NelderMeadResult runNelderMead(const PlainObjective &objective, arma::vec &x,
                                      const Tebik::NelderMeadSettings &settings);
//! The same with the batches of a lookahead rated through batch (NelderMeadSettings::batch).
Tebik::NelderMeadResult runNelderMead(const PlainObjective &objective, const PlainBatchObjective &batch,
                                      arma::vec &x, Tebik::NelderMeadSettings settings);

//! The single-frequency stage of one run.
class FrequencyStage
{
public:
    FrequencyStage(OptimizerSetup setup, const RunContext &run);

    double frequency = 1000.0;
    //! Empty, or the vector to start from; receives the solution.
    arma::vec startVector;
    //! Relative target levels in dB, one per sound point, or empty.
    arma::vec referenceLevels;
    Tebik::BeamScore nodeScore;
    double searchValue = 0.0;
    //! Generations of the last global search, 0 when the stage only refined.
    int searchGenerations = 0;
    double refineValue = 0.0;
    int refineIterations = 0;
    long long refineEvaluations = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<double>> progress;

    /*!
     * Refines startVector by Nelder-Mead, or without one searches globally
     * (logged into "DE-pop-basefreq-%1.json"); then scores the solution at
     * frequency. Returns the solution's beam records per element.
     */
    ElementBeams solveFrequency();

    const OptimizerSetup &setup() const { return mSetup; }

private:
    OptimizerSetup mSetup;
    std::shared_ptr<Tebik::OptimRandom> mRandom;
};

struct BroadbandResult
{
    int generations = 0;
    arma::vec x;
    double value = 0.0;
    ElementBeams beams;
};

/*!
 * The global search over a band (logged into "DE-pop-BB-%1.json"); the
 * differential evolution's generation hook moves the run's progress from 0
 * to budget by the search's share of its work (SearchShare).
 */
BroadbandResult broadbandSearch(const OptimizerSetup &setup, const ElementCoords &coords,
                                std::shared_ptr<FrequencyRater> rating, double budget, const RunContext &run);

/*!
 * The Nelder-Mead step to node f from the previous node: current receives
 * the solution, the record (f, 0, 0, 0, best, 0) goes into nodes and an
 * empty "DE-pop-fs-%2-%1.json" is written with the walk's stamp.
 */
Tebik::NelderMeadResult refineAtFrequency(const OptimizerSetup &setup, const ElementCoords &coords, arma::vec &current,
                                          double f, const ElementBeams &previousBeams, double previousFrequency,
                                          std::shared_ptr<FrequencyRater> rating, const QDateTime &walkStamp,
                                          NodeList &nodes, const RunContext &run);

} // namespace Mom
} // namespace Tebil
