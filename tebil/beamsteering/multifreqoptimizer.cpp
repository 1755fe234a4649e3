/*
 * Finds beam parameters for an array at a set of node frequencies and turns them into element
 * filters and an amplitude profile. run() picks the plan from masterplan. The classic and fancy
 * plans solve 1 kHz first and then walk up and down from it on two threads, the complete plan runs
 * a differential evolution around whole classic walks, and the other two work from one broadband
 * solution or search all nodes at once. Walk threads write only to slots of their own; filters,
 * node lists and mTables are filled after both have ended. The cancel flag and the progress value
 * in mRun are shared with the caller.
 */
#include "tebil/beamsteering/multifreqoptimizer.h"

#include "tebil/beamsteering/optimizerlog.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/kernels/teamloop.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>

namespace Tebil {
namespace Mom {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used as "no limit": as a bound it is exceeded by no finite score, and as a width it marks a
// profile without a Gaussian.
constexpr double kLargest = std::numeric_limits<double>::max();
// For a double, min() is the smallest positive normal value, not the most negative one. Added to a
// sum of zero it keeps log10 finite.
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kTopFrequency = 20000.0;
// Both walk grids have this frequency as entry 0. The base node is recorded under this very
// constant, which is why complete() can find it with an exact comparison.
constexpr double kBaseFrequency = 1000.0;

// Entry 0 of each grid is the base node and the walks begin at entry 1, so a grid with one point
// would leave nothing to walk.
void requireWalkable(const std::vector<double> &high, const std::vector<double> &low)
{
    if (high.size() < 2)
        throw std::invalid_argument("The frequency grid above 1 kHz needs at least two points; raise n_freq_nodes");
    if (low.size() < 2)
        throw std::invalid_argument(
            "The frequency grid below 1 kHz needs at least two points; raise n_freq_nodes or lower not_below");
}

std::shared_ptr<FrequencyRater> parallelRater(std::shared_ptr<FrequencyRater> rater)
{
    // Sets the flag on the object passed in and hands back the same pointer, so it can wrap a
    // make_shared call.
    rater->parallel = true;
    return rater;
}

//! Squared ratio of a rating grid's first two frequencies, for the node-spacing penalty.
double spacingRho(const FrequencyRater &rater)
{
    const std::vector<double> &f = rater.frequencies();
    // One frequency has no neighbour to compare with; 1.0 is what two equal frequencies would
    // give.
    if (f.size() < 2)
        return 1.0;
    // Frequencies 100 and 110 have the ratio 1.1 and yield 1.21.
    const double ratio = f[1] / f[0];
    return ratio * ratio;
}

ObjectiveShared objectiveShared(const RunContext &run, const OptimizerParams &p, const ElementCoords &coords)
{
    // Parameters and coordinates are copied, so the objective does not hang on the caller's
    // locals. The cancel flag is shared instead, so that cancelling the run reaches the objective.
    ObjectiveShared shared;
    shared.cancel = run.cancel;
    shared.params = std::make_shared<const OptimizerParams>(p);
    shared.coords = std::make_shared<const ElementCoords>(coords);
    return shared;
}

} // namespace

QString schemeLabel(int masterplan)
{
    // The numbers must stay in step with the switch in run(), where an unlisted value also selects
    // the fancy scheme.
    switch (masterplan) {
    case 0:
        return QStringLiteral("Classic");
    case 1:
        return QStringLiteral("Complete");
    case 2:
        return QStringLiteral("RegBB");
    case 3:
        return QStringLiteral("Pure DE");
    default:
        return QStringLiteral("Fancy Scheme");
    }
}

// Spaces count points evenly in log frequency: from 10 to 1000 with three points gives 10, 100,
// 1000.
std::vector<double> logGrid(double a, double b, int count)
{
    // A count of one, zero or less gives the upper end alone, so the result is never empty and
    // count - 1 below is never zero.
    if (count < 2)
        return {b};
    std::vector<double> grid(static_cast<std::size_t>(count));
    const double la = std::log10(a);
    const double step = (std::log10(b) - la) / double(count - 1);
    for (int i = 0; i < count - 1; ++i)
        grid[std::size_t(i)] = std::pow(10.0, la + i * step);
    // Assigned rather than computed, so that the end is exactly b and not a rounded power of ten.
    grid.back() = b;
    return grid;
}

std::vector<double> highGrid(int n)
{
    return logGrid(kBaseFrequency, kTopFrequency, n);
}

std::vector<double> lowGrid(int n, double notBelow)
{
    // Scales n by the share of the 20 Hz to 1 kHz span that is used, in log frequency, to keep the
    // spacing about the same. With n = 10, a lower end of 20 gives 10 points and one of 100 gives
    // 5.89, rounded to 6. A lower end close to 1 kHz leaves a single point, which
    // requireWalkable() rejects.
    const double z =
        (std::log10(kBaseFrequency) - std::log10(notBelow)) * n / (std::log10(kBaseFrequency) - std::log10(20.0));
    std::vector<double> grid = logGrid(notBelow, kBaseFrequency, int(std::lround(z)));
    // The walk down starts at 1 kHz, so the grid has to run from high to low.
    std::reverse(grid.begin(), grid.end());
    return grid;
}

std::vector<double> nodeGrid(int n, double notBelow)
{
    // Covers the whole range in ascending order with n points in total, unlike the high and low
    // grids, which together hold more or fewer.
    return logGrid(notBelow, kTopFrequency, n);
}

FancySchemeMilestones fancySchemeMilestones(bool postOptimisation)
{
    // Measured on the built-in beam column. Without the joint refinement the broadband search takes about
    // 95 % of a run (whether the column is steered in one dimension or in two), the 1 kHz node a tenth of a
    // percent, the walks 3.5 % and the final scores the rest. With it, the broadband search takes about two
    // thirds, the walks 3 % and the joint refinement the remaining 30 %.
    if (postOptimisation)
        return {0.66, 0.665, 0.695};
    // The values are progress reached at the end of successive stages, not stage lengths: here the
    // walks fill the part from 0.95 to 0.98.
    return {0.945, 0.95, 0.98};
}

MultiFreqOptimizer::MultiFreqOptimizer(OptimizerSetup setup, RunContext run)
    : mSetup(std::move(setup))
    , mRun(std::move(run))
{
    // The three defaults let the other methods use these pointers without null checks.
    if (!mRun.cancel)
        mRun.cancel = std::make_shared<std::atomic<bool>>(false);
    if (!mRun.progress)
        mRun.progress = std::make_shared<std::atomic<double>>(0.0);
    if (!mRun.random)
        mRun.random = newRunGenerator();
}

MultiFreqOptimizer::Result MultiFreqOptimizer::run()
{
    switch (mSetup.params.masterplan) {
    case 0:
        // An empty start vector means no earlier solution, and the bound of kLargest keeps the
        // early exit in classic() from firing on a finite score.
        return classic(arma::vec(), kLargest, kLargest);
    case 1:
        return complete();
    case 2:
        return regBB();
    case 3:
        return pureDE();
    default:
        return fancyScheme();
    }
}

bool MultiFreqOptimizer::isCancelled() const
{
    return mRun.cancel->load();
}

void MultiFreqOptimizer::addProgress(double step) const
{
    // The two walks of a scheme add their steps from two threads.
    double current = mRun.progress->load();
    // On failure compare_exchange_weak reloads current, so the sum is formed again from the newest
    // value. Two threads adding 0.01 to 0.5 end at 0.52, and neither step is lost.
    while (!mRun.progress->compare_exchange_weak(current, current + step)) {
    }
}

// Load and store are two separate steps, so this suits stages that report from one thread; the
// parallel walks go through addProgress().
void MultiFreqOptimizer::raiseProgress(double value) const
{
    // The GUI's bar must never run backwards, whatever a stage's formula says.
    storeProgress(*mRun.progress, std::max(mRun.progress->load(), value));
}

MultiFreqOptimizer::Result MultiFreqOptimizer::cancelledResult(const ElementFilters &filters) const
{
    // The node list stays empty, which is how the callback in complete() tells a walk that ended
    // early from a full one.
    Result result;
    result.beamFilters = filters;
    return result;
}

MultiFreqOptimizer::Result MultiFreqOptimizer::finish(ElementFilters filters, NodeList nodes, double cost) const
{
    Result result;
    result.beamFilters = std::move(filters);
    // The profile is built from mTables as they are now, so a plan has to record its nodes before
    // calling finish().
    result.amplitudeProfile = InterpolatingAmplitudeProfile(mTables);
    result.nodes = std::move(nodes);
    result.cost = cost;
    return result;
}

arma::vec MultiFreqOptimizer::referenceLevels(const ElementCoords &coords, const ElementBeams &beams,
                                              const std::vector<double> &frequencies, bool aWeighted) const
{
    // The filters go onto a clone, which leaves the array in the setup as it was for the raters
    // and stages that use it.
    std::unique_ptr<BeamsteeringArray> array = mSetup.array->clone();
    array->applyBeamFilters(asFilterList(termFilters(coords, beams)));
    const std::vector<Tebik::Point3d> points = FrequencyContext(mSetup, kBaseFrequency).soundPoints();
    std::vector<double> omegas;
    for (const double f : frequencies)
        omegas.push_back(2.0 * kPi * f);
    const std::vector<std::vector<double>> spectra = array->pressureSpectra(omegas, points);
    arma::vec levels(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k < frequencies.size(); ++k)
            sum += (aWeighted ? aWeighting(frequencies[k]) : 1.0) * spectra.at(i).at(k);
        // Each level is the weighted sum over the frequencies at one point, in decibels. The tiny
        // addend turns a silent point into about -3077 dB instead of minus infinity.
        levels(i) = 10.0 * std::log10(sum + kSmallest);
    }
    // Only differences between points are kept: 60 and 66 dB become -3 and +3. The check spares an
    // empty vector the mean.
    if (!levels.is_empty())
        levels -= arma::mean(levels);
    return levels;
}

// Solves 1 kHz, gives up there if the score exceeds bound, and otherwise walks both grids. The
// bound and scale matter only to the inner walks of complete(); other callers pass kLargest for
// both.
MultiFreqOptimizer::Result MultiFreqOptimizer::classic(const arma::vec &start, double bound, double scale)
{
    const OptimizerParams &p = mSetup.params;
    const std::vector<double> high = highGrid(p.n_freq_nodes);
    const std::vector<double> low = lowGrid(p.n_freq_nodes, p.not_below);
    requireWalkable(high, low);

    const ElementCoords coords = ElementCoords::fromArray(*mSetup.array);
    ElementFilters filters = makeElementFilters(coords, p);
    FrequencyStage stage(mSetup, mRun);
    stage.frequency = kBaseFrequency;
    stage.startVector = start;
    const ElementBeams baseBeams = stage.solveFrequency();
    if (bound < stage.nodeScore.total) {
        Result early = cancelledResult(filters);
        early.cost = 0.0;
        // The cost grows with the distance from the bound: a total of 6 against a bound of 4 with
        // scale 2 gives 13. For positive values it exceeds scale + 10, so among rejected walks the
        // less bad one still ranks better.
        early.secondaryCost = stage.nodeScore.total * scale / bound + 10.0;
        return early;
    }

    updateFiltersAtNode(coords, filters, baseBeams, kBaseFrequency);
    NodeList nodes;
    insertNodeRecord(nodes, {kBaseFrequency, stage.nodeScore});
    // Set after the base node is solved, so only the walks' copies of the stage work with
    // reference levels.
    if (p.use_2step_pre_optim)
        stage.referenceLevels = referenceLevels(coords, baseBeams, {kBaseFrequency}, false);
    raiseProgress(0.3);
    // solveFrequency() leaves its solution in startVector, so this must be read after the solve
    // and before the vector is used again.
    const arma::vec baseSolution = stage.startVector;
    mTables.recordProfile(kBaseFrequency, NodeParams(baseSolution, p));
    // The search value is reported only when the base node began without a start vector; otherwise
    // kLargest takes its place.
    const double cost = start.is_empty() ? stage.searchValue : kLargest;

    // The base node is in both grids and is not walked, hence the 2. Grids of 10 and 6 points give
    // 14 steps of 0.05, which take the bar from 0.3 to 1.
    const double step = 0.7 / double(high.size() + low.size() - 2);
    struct SolvedNode
    {
        NodeRecord record;
        ElementBeams beams;
        arma::vec x;
    };
    const std::array<const std::vector<double> *, 2> grids = {&high, &low};
    std::array<std::vector<SolvedNode>, 2> solved;
    // Each walk sets its own flag as its last act, so false means it stopped on a cancel. In a
    // std::array the flags are separate objects that two threads may write; std::vector<bool>
    // would pack them together.
    std::array<bool, 2> completed = {false, false};
    // Each walk starts from the base node and works on its own copy of the stage.
    Tebik::forEachIndex(
        2, 2,
        [&](int w) {
            const std::vector<double> &grid = *grids[std::size_t(w)];
            FrequencyStage own = stage;
            own.startVector = baseSolution;
            for (std::size_t i = 1; i < grid.size(); ++i) {
                if (isCancelled())
                    return;
                own.frequency = grid[i];
                ElementBeams beams = own.solveFrequency();
                // The solution is copied and stays in own.startVector, so the next node up or down
                // starts from this one.
                solved[std::size_t(w)].push_back({{grid[i], own.nodeScore}, std::move(beams), own.startVector});
                addProgress(step);
            }
            completed[std::size_t(w)] = true;
        },
        [&](int w) { return !completed[std::size_t(w)]; });
    // Merged in walk order, as walking one after the other would have.
    for (const std::vector<SolvedNode> &walk : solved) {
        for (const SolvedNode &node : walk) {
            updateFiltersAtNode(coords, filters, node.beams, node.record.frequency);
            insertNodeRecord(nodes, node.record);
            mTables.recordProfile(node.record.frequency, NodeParams(node.x, p));
        }
    }
    // A cancelled run returns the filters with the nodes that were finished, but no node list.
    if (!completed[0] || !completed[1])
        return cancelledResult(filters);
    return finish(std::move(filters), std::move(nodes), cost);
}

MultiFreqOptimizer::Result MultiFreqOptimizer::complete()
{
    const OptimizerParams &p = mSetup.params;

    // The pilot walk fixes what a good 1 kHz node and a good whole walk are worth.
    OptimizerSetup pilotSetup = mSetup;
    pilotSetup.params.n_beams = 1;
    // The pilot is made cheaper by one beam and a lower order: 5 becomes 3, while 3 becomes 2, the
    // floor.
    pilotSetup.params.order = std::max(p.order - 2, 2);
    pilotSetup.params.go_population = 200;
    pilotSetup.params.use_postoptim = true;
    // The pilot has a progress value of its own because classic() counts up to 1; the outer bar
    // moves to 0.1 once the pilot is done.
    RunContext pilotRun{std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<double>>(0.0),
                        mRun.random};
    MultiFreqOptimizer pilot(pilotSetup, pilotRun);
    const Result pilotResult = pilot.classic(arma::vec(), kLargest, kLargest);
    double threshold = kLargest;
    arma::vec pilotFrequencies(pilotResult.nodes.size());
    arma::vec pilotTotals(pilotResult.nodes.size());
    for (std::size_t i = 0; i < pilotResult.nodes.size(); ++i) {
        const NodeRecord &record = pilotResult.nodes[i];
        if (record.frequency == kBaseFrequency)
            threshold = record.score.total;
        pilotFrequencies(i) = record.frequency;
        pilotTotals(i) = record.score.total;
    }
    // The scale is the mean C-weighted node total of the pilot. Without nodes it falls back to
    // kLargest, as the threshold does.
    const double scale = pilotTotals.is_empty() ? kLargest : arma::mean(cWeighting(pilotFrequencies, pilotTotals));
    raiseProgress(0.1);

    OptimizerParams full = p;
    full.use_postoptim = true;
    full.go_reduced_ansatz = false;
    OptimizerParams outer = full;
    // The reduced search varies fewer parameters than a node has: at most order 2 and no Gaussian
    // ones. widenPositions() ties the outer vector to the full one, so both parameter sets must be
    // final before it is called.
    if (p.go_reduced_ansatz) {
        outer.order = std::min(p.order, 2);
        outer.gauss_x = false;
        outer.fixed_gauss_width = p.gauss_x;
    }

    OptimizerSetup innerSetup = mSetup;
    innerSetup.params = full;
    CompleteObjectiveSettings settings;
    settings.cancel = mRun.cancel;
    settings.setup = std::make_shared<const OptimizerSetup>(innerSetup);
    settings.widenPositions = widenPositions(outer, full);
    settings.threshold = threshold;
    settings.scale = scale;
    // An n-point grid over this range plus a midpoint in each gap: 10 nodes give 19 check
    // frequencies, so behaviour between nodes counts too.
    const std::vector<double> check = logGrid(20.0, kTopFrequency, 2 * p.n_freq_nodes - 1);
    settings.frequencies = arma::vec(check);
    settings.counters = std::make_shared<EvaluationCounters>();
    settings.runSeed = std::uint64_t(mRun.random->index(std::size_t(1) << 30));
    // Captures nothing: each inner walk takes its setup, cancel flag, progress and seed from the
    // request and builds its own generator, so it never draws from the run's.
    settings.classic = [](const InnerRunRequest &request) {
        RunContext inner{request.cancel, request.progress,
                         std::make_shared<Tebik::OptimRandom>(request.seed,
                                                              Tebik::OptimRandom::Kind::FifteenBitPairs)};
        MultiFreqOptimizer walk(request.setup, inner);
        const Result r = walk.classic(request.start, request.threshold, request.scale);
        InnerRunResult result;
        result.hasNodes = !r.nodes.empty();
        result.secondaryCost = r.secondaryCost;
        result.beamFilters = asFilterList(r.beamFilters);
        return result;
    };

    const std::shared_ptr<std::atomic<double>> progress = mRun.progress;
    const int generations = p.n_gens;
    const PopulationHook hook = [this, generations](int g, const std::vector<std::vector<double>> &,
                                                     const std::vector<double> &) {
        // With 8 generations, generation 4 shows 0.46 and generation 8 shows 0.82. The last
        // stretch is filled by the call after the search.
        raiseProgress(0.1 + 0.9 * g / (generations + 2.0));
    };
    const arma::vec zero(arma::uword(nodeParamCount(outer)), arma::fill::zeros);
    const SearchOutcome found =
        runDifferentialEvolution(completeObjective(settings), zero, deSettingsComplete(outer), mRun, hook);
    raiseProgress(1.0);

    RunContext finalRun{std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<double>>(0.0),
                        mRun.random};
    MultiFreqOptimizer last(mSetup, finalRun);
    // The best outer vector is widened to a full node vector and walked once more with the run's
    // own parameters and no bound.
    Result result = last.classic(widenToFull(found.x, outer, full), kLargest, kLargest);
    // The walk filled the tables of the helper object, so they have to be fetched for this one.
    mTables = last.profileTables();
    return result;
}

MultiFreqOptimizer::Result MultiFreqOptimizer::regBB()
{
    const OptimizerParams &p = mSetup.params;
    const ElementCoords coords = ElementCoords::fromArray(*mSetup.array);
    ElementFilters filters = makeElementFilters(coords, p);
    auto rater = parallelRater(std::make_shared<FrequencyRater>(500.0, 10000.0, 10, 0, mSetup));
    const BroadbandResult broadband = broadbandSearch(mSetup, coords, rater, 0.3, mRun);
    raiseProgress(0.3);

    const std::vector<double> grid = nodeGrid(p.n_freq_nodes, p.not_below);
    FrequencyStage stage(mSetup, mRun);
    if (p.use_2step_pre_optim)
        stage.referenceLevels = referenceLevels(coords, broadband.beams, grid, true);
    NodeList nodes;
    // A node count of zero or less still gives a grid of one frequency, so the divisor is kept at
    // 1 or more.
    const double step = 0.7 / double(std::max(p.n_freq_nodes, 1));
    for (const double f : grid) {
        if (isCancelled())
            return cancelledResult(filters);
        // Reset for each node because solveFrequency() overwrites it. All nodes thus start from
        // the broadband solution, and none depends on the one before.
        stage.startVector = broadband.x;
        stage.frequency = f;
        const ElementBeams beams = stage.solveFrequency();
        updateFiltersAtNode(coords, filters, beams, f);
        insertNodeRecord(nodes, {f, stage.nodeScore});
        mTables.recordProfile(f, NodeParams(stage.startVector, p));
        addProgress(step);
    }
    return finish(std::move(filters), std::move(nodes), broadband.value);
}

MultiFreqOptimizer::Result MultiFreqOptimizer::pureDE()
{
    const OptimizerParams &p = mSetup.params;
    const ElementCoords coords = ElementCoords::fromArray(*mSetup.array);
    // When nodes may shift, their positions are part of the search vector and only the two limits
    // are passed; otherwise the fixed grid is.
    const arma::vec frequencies = p.allow_freq_shift ? arma::vec{p.not_below, kTopFrequency}
                                                     : arma::vec(nodeGrid(p.n_freq_nodes, p.not_below));
    // Rates on more frequencies than there are nodes, and at least 10: 10 nodes give 29, 3 nodes
    // give 10.
    auto rater = parallelRater(std::make_shared<FrequencyRater>(
        p.not_below, kTopFrequency, std::max(3 * p.n_freq_nodes - 1, 10), 0, mSetup));

    WholeRunObjectiveSettings settings;
    settings.shared = objectiveShared(mRun, p, coords);
    settings.frequencies = frequencies;
    settings.rho = spacingRho(*rater);
    settings.counters = std::make_shared<EvaluationCounters>();
    // Shared between the hook, which stores the best value after looking at a population, and the
    // objective, which gets the same pointer.
    auto offset = std::make_shared<std::atomic<double>>(0.0);
    settings.offset = offset;
    settings.rating = rater;

    // Rejected candidates rank behind the best rated one, so the population never settles on a penalty.
    auto best = std::make_shared<double>(kLargest);
    const Tebik::DifferentialEvolutionSettings searchSettings = deSettingsWholeRun(p);
    const auto share = std::make_shared<SearchShare>(searchSettings);
    const PopulationHook hook = [this, offset, best, share](int g, const std::vector<std::vector<double>> &rows,
                                                            const std::vector<double> &values) {
        for (const double v : values)
            *best = std::min(*best, v);
        offset->store(*best);
        raiseProgress((*share)(g, rows, values));
    };
    // Puts the node blocks of a candidate in order, so that vectors differing only in the order of
    // their nodes become the same candidate. The sorted row is copied back in place and must keep
    // its length.
    const Tebik::OptimCandidateFixUp repair = [p](std::vector<double> &x) {
        arma::rowvec row(x);
        sortNodeBlocks(row, p);
        std::copy(row.begin(), row.end(), x.begin());
    };
    const arma::vec zero(arma::uword(totalParamCount(p)), arma::fill::zeros);
    const SearchOutcome found =
        runDifferentialEvolution(wholeRunObjective(settings), zero, searchSettings, mRun, hook, repair);
    raiseProgress(1.0);

    const NodeSet nodes = splitNodes(found.x, p, frequencies);
    ElementFilters filters = makeElementFilters(coords, p);
    applyNodes(coords, filters, nodes);

    std::vector<arma::uword> order(nodes.nodes.size());
    for (arma::uword i = 0; i < order.size(); ++i)
        order[i] = i;
    // Shifted nodes need not come out in ascending frequency, so the tables are filled through a
    // sorted index. Nodes at the same frequency keep their order.
    std::stable_sort(order.begin(), order.end(), [&](arma::uword a, arma::uword b) {
        return nodes.frequencies(a) < nodes.frequencies(b);
    });
    mTables = AmplitudeProfileTables();
    mTables.logOmega.set_size(order.size());
    mTables.xWidth.set_size(order.size());
    mTables.xCentre.set_size(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const arma::uword i = order[k];
        const NodeParams node(nodes.nodes[i], p);
        mTables.logOmega(k) = std::log(2.0 * kPi * nodes.frequencies(i));
        // The parameter is an inverse square: a value of 4 is recorded as a width of 0.5. Without
        // the Gaussian the width is kLargest and the centre 0.
        mTables.xWidth(k) = p.gauss_x ? 1.0 / std::sqrt(node.xWidth(0)) : kLargest;
        mTables.xCentre(k) = p.gauss_x ? node.xCentre(0) : 0.0;
    }
    // This plan hands over no node scores, so an empty node list does not mean here that the run
    // was cancelled.
    return finish(std::move(filters), NodeList(), found.value);
}

MultiFreqOptimizer::Result MultiFreqOptimizer::fancyScheme()
{
    const OptimizerParams &p = mSetup.params;
    const std::vector<double> high = highGrid(p.n_freq_nodes);
    const std::vector<double> low = lowGrid(p.n_freq_nodes, p.not_below);
    // Checked before the broadband search, which would otherwise run in vain.
    requireWalkable(high, low);
    const ElementCoords coords = ElementCoords::fromArray(*mSetup.array);
    ElementFilters filters = makeElementFilters(coords, p);
    // Created before the searches, as its start time is taken here; its summary goes into the
    // result at the end.
    const JsonDELogger runLog(p, QDateTime::currentDateTime());

    const FancySchemeMilestones milestones = fancySchemeMilestones(p.use_postoptim);
    auto broadbandRater =
        parallelRater(std::make_shared<FrequencyRater>(500.0, 10000.0, p.n_bins_preoptim, 1, mSetup));
    const BroadbandResult broadband = broadbandSearch(mSetup, coords, broadbandRater, milestones.broadband, mRun);
    raiseProgress(milestones.broadband);

    FrequencyStage stage(mSetup, mRun);
    stage.frequency = kBaseFrequency;
    const QDateTime walkStamp = QDateTime::currentDateTime();
    const std::vector<double> grid = nodeGrid(p.n_freq_nodes, p.not_below);
    arma::vec reference;
    // Otherwise reference stays empty, which the raters of the walks check before they set target
    // offsets.
    if (p.use_2step_pre_optim)
        reference = referenceLevels(coords, broadband.beams, grid, true);
    stage.referenceLevels = reference;
    // Without an inertia weight the base node gets no start vector, and the broadband search then
    // serves it only through the reference levels, if those are on.
    if (p.inertia_weight > 0.0)
        stage.startVector = broadband.x;
    // The fifth root divides the gap between neighbouring nodes into five equal ratios. Going from
    // 1000 to 2000 it is 1.149, and the local grid is 1149, 1320, 1516, 1741 and 2000: the new
    // node is included, the previous one is not.
    const double rC = std::pow(high[1] / high[0], 0.2);
    const double rE = std::pow(low[0] / low[1], 0.2);

    const ElementBeams baseBeams = stage.solveFrequency();
    const arma::vec baseVector = stage.startVector;
    NodeMap nodeMap;
    nodeMap[kBaseFrequency] = baseVector;
    raiseProgress(milestones.baseNode);
    NodeList walkNodes;
    insertNodeRecord(walkNodes, {kBaseFrequency, stage.nodeScore});
    mTables.recordProfile(kBaseFrequency, NodeParams(baseVector, p));

    const double step = (milestones.walks - milestones.baseNode) / double(high.size() + low.size() - 2);
    const std::array<const std::vector<double> *, 2> grids = {&high, &low};
    std::array<NodeList, 2> walkRecords;
    // Vectors and records are kept per walk, so the threads never touch nodeMap or mTables, which
    // the merge fills later.
    std::array<std::vector<std::pair<double, arma::vec>>, 2> walkVectors;
    std::array<bool, 2> completed = {false, false};
    // The walk up and the walk down both start from the base node: two chains of
    // Nelder-Mead steps, each node started from the one before, run side by side.
    // Helpers that rated a step's other trial points alongside its reflection gained
    // nothing on a quiet machine and slowed the walks on a busy one.
    Tebik::forEachIndex(
        2, 2,
        [&](int w) {
            const bool upwards = w == 0;
            const std::vector<double> &walkGrid = *grids[std::size_t(w)];
            arma::vec current = baseVector;
            ElementBeams previous = baseBeams;
            double fp = kBaseFrequency;
            // Node i's rater, whose grid runs from the node before, at from, to the node.
            const auto raterFor = [&, upwards](std::size_t i, double from) {
                const double f = walkGrid[i];
                const std::vector<double> local = upwards ? logGrid(from * rC, f, 5) : logGrid(f, from * rE, 5);
                auto rater = parallelRater(
                    std::make_shared<FrequencyRater>(local, std::vector<double>(local.size(), 1.0), 0, mSetup));
                if (!reference.is_empty())
                    rater->setTargetOffsets(arma::conv_to<std::vector<double>>::from(reference));
                return rater;
            };
            // The next node's rater depends on the grid alone: it is built on a thread of its own
            // while this node is refined (on the walk's thread it took a tenth of the walk).
            std::future<std::shared_ptr<FrequencyRater>> next;
            for (std::size_t i = 1; i < walkGrid.size(); ++i) {
                if (isCancelled())
                    return;
                const double f = walkGrid[i];
                // The first node has no prepared rater and builds its own. get() leaves the future
                // invalid until the next task is assigned.
                const std::shared_ptr<FrequencyRater> rater = next.valid() ? next.get() : raterFor(i, fp);
                if (i + 1 < walkGrid.size()) {
                    // i and f are captured by value because the loop may move on while the task
                    // runs. raterFor is captured by reference, which holds because the future is
                    // declared after it: on an early return its destructor waits for the task
                    // before raterFor goes away.
                    next = std::async(std::launch::async, [&raterFor, i, f] {
                        // One thread: it has the length of a node's refinement to finish in.
                        omp_set_num_threads(1);
                        // The f of this node is the value fp will have at the next one.
                        return raterFor(i + 1, f);
                    });
                }
                // current goes in as the start vector and comes out refined. previous and fp still
                // describe the node before, so they are updated only after this call.
                refineAtFrequency(mSetup, coords, current, f, previous, fp, rater, walkStamp,
                                  walkRecords[std::size_t(w)], mRun);
                previous = decodeBeams(coords, NodeParams(current, p));
                walkVectors[std::size_t(w)].emplace_back(f, current);
                addProgress(step);
                fp = f;
            }
            completed[std::size_t(w)] = true;
        },
        [&](int w) { return !completed[std::size_t(w)]; });
    // Merged in walk order, as walking one after the other would have.
    for (std::size_t w = 0; w < 2; ++w) {
        for (const NodeRecord &record : walkRecords[w])
            insertNodeRecord(walkNodes, record);
        for (const auto &[f, v] : walkVectors[w]) {
            nodeMap[f] = v;
            mTables.recordProfile(f, NodeParams(v, p));
        }
    }
    // No node has been written to the filters yet, so a cancelled run returns them as they were
    // created.
    if (!completed[0] || !completed[1])
        return cancelledResult(filters);

    if (p.use_postoptim) {
        OptimizerParams joint = p;
        // The joint search covers the nodes actually walked, with 1 kHz counted once: grids of 10
        // and 6 points make 15 nodes, whatever n_freq_nodes says. Vector sizes below depend on
        // this count.
        joint.n_freq_nodes = int(nodeMap.size());
        const bool shift = p.allow_freq_shift;
        // Together with 21000 this makes a range slightly wider than the nodes', so the nodes at
        // either end lie inside it and not on its limits.
        const double fa = p.not_below / 1.05;
        const arma::uword perNode = arma::uword(nodeParamCount(joint));
        // A shift takes one more value at the end of each block. With 7 parameters per node, node
        // 2 fills entries 16 to 22 and its shift sits at 23.
        const arma::uword block = perNode + (shift ? 1 : 0);
        arma::vec x(arma::uword(totalParamCount(joint)), arma::fill::zeros);
        arma::vec mapFrequencies(nodeMap.size());
        arma::uword i = 0;
        for (const auto &[f, v] : nodeMap) {
            x.subvec(i * block, i * block + perNode - 1) = v;
            if (shift)
                x(i * block + block - 1) = shiftOfFrequency(f, fa, 21000.0);
            mapFrequencies(i) = f;
            ++i;
        }
        const arma::vec frequencies = shift ? arma::vec{fa, 21000.0} : mapFrequencies;
        auto rater = parallelRater(std::make_shared<FrequencyRater>(p.not_below, kTopFrequency, 150, 1, mSetup));
        WholeRunObjectiveSettings settings;
        settings.shared = objectiveShared(mRun, joint, coords);
        settings.frequencies = frequencies;
        settings.rho = spacingRho(*rater);
        settings.counters = std::make_shared<EvaluationCounters>();
        // Stays at zero: unlike in pureDE(), no population hook moves the offset here.
        settings.offset = std::make_shared<const std::atomic<double>>(0.0);
        settings.rating = rater;

        Tebik::NelderMeadSettings nm;
        nm.xTolerance = 0.01;
        nm.valueTolerance = 0.0005;
        nm.iterationsPerParameter = 500;
        nm.evaluationsPerParameter = 5000;
        nm.relativeInitialSimplex = true;
        nm.relativeStep = 0.05;
        // A parameter of 2 is displaced by 5 %, or 0.1, but 5 % of zero would be no step at all,
        // so zeros get an absolute one.
        nm.zeroStep = 0.01;
        // Nearly every step of this search accepts its reflection, which ranks well above the
        // vertices reflected next: the reflections of the coming steps are worth rating together,
        // as many as there are threads, their frequencies shared out in chunks so that a thread
        // held up elsewhere delays no round; a round ends early once a value shows that the rest of
        // it will not be used. The path is the same on every thread count.
        nm.lookahead = std::max(omp_get_max_threads(), 1);
        const double base = milestones.walks;
        const double parameters = double(x.n_elem);
        auto closeness = std::make_shared<double>(0.0);
        // nm is copied into its own callback at this point, so the tolerances read inside must be
        // set above this line. The best closeness is kept on the heap to last between calls.
        nm.progress = [this, base, parameters, nm, closeness](int iteration, double spread, double extent) {
            // A spread of 0.05 against the tolerance of 0.0005 gives 0.01, whose root makes a
            // closeness of 0.1. A spread of zero counts as converged.
            const double byValue = spread > 0.0 ? nm.valueTolerance / spread : 1.0;
            const double byStep = extent > 0.0 ? nm.xTolerance / extent : 1.0;
            *closeness = std::max(*closeness, std::sqrt(std::min({byValue, byStep, 1.0})));
            const double c = *closeness;
            // Share of the iteration limit used up; the 500 has to match iterationsPerParameter.
            // With 100 parameters, 25000 iterations give 0.5.
            const double m = std::min(iteration / (500.0 * parameters), 1.0);
            // The fourth powers let the larger measure dominate: closeness 0.1 and share 0.5 give
            // 0.42, which from a base of 0.695 shows about 0.82. Both at 1 give 0.99.
            raiseProgress(base + (0.99 - base) * std::pow((c * c * c * c + m * m * m * m) / 2.0, 0.25));
        };
        runNelderMead(jointRefineObjective(settings), jointRefineBatchObjective(settings), x, nm);

        const NodeSet refined = splitNodes(x, joint, frequencies);
        // Shifted nodes come back under new frequencies, so the old keys would otherwise stay in
        // the map beside them.
        nodeMap.clear();
        for (std::size_t k = 0; k < refined.nodes.size(); ++k)
            nodeMap[refined.frequencies(arma::uword(k))] = refined.nodes[k];
    }

    raiseProgress(0.99);
    for (const auto &[f, v] : nodeMap)
        updateFiltersAtNode(coords, filters, decodeBeams(coords, NodeParams(v, p)), f);

    NodeList scores;
    // Taken before finish() below moves the filters away.
    const BeamsteeringArray::FilterList beamFilters = asFilterList(filters);
    const std::vector<double> scoreGrid = logGrid(p.not_below, kTopFrequency, 100);
    // Each frequency builds its own context: work enough for a thread of its own.
    std::vector<Tebik::BeamScore> scored(scoreGrid.size());
    Tebik::forEachIndex(int(scoreGrid.size()), omp_get_max_threads(), [&](int i) {
        // Each index writes a slot of its own; the ordered insertion into the node list follows on
        // one thread.
        scored[std::size_t(i)] = FrequencyContext(mSetup, scoreGrid[std::size_t(i)]).scoreAt(beamFilters);
    });
    for (std::size_t i = 0; i < scoreGrid.size(); ++i)
        insertNodeRecord(scores, {scoreGrid[i], scored[i]});

    Result result = finish(std::move(filters), std::move(scores), broadband.value);
    result.stats = runLog.summary;
    return result;
}

} // namespace Mom
} // namespace Tebil
