/*
 * Sets up and runs the optimiser's searches. The settings builders turn OptimizerParams into
 * boxes, limits and tolerances whose lengths must match the objective's vector, and thin runners
 * convert between Armadillo and standard vectors around the kit's searches. On top of them,
 * solveFrequency solves one node from scratch or from a start vector, broadbandSearch finds one
 * vector with a rater, and refineAtFrequency takes a vector on to another frequency. A RunContext
 * carries the cancel flag, the progress value and the random generator through a run.
 */
#include "tebil/beamsteering/searchstages.h"

#include "tebil/beamsteering/optimizerlog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace Tebil {
namespace Mom {

// While true, newRunGenerator() starts from the fixed BaseSeed, so runs repeat exactly; false
// draws a seed from the system for each generator.
std::atomic<bool> reseedEachRun{true};

namespace {

constexpr double kFixedWidthParam = -0.2;
// Stands for "no second criterion": SearchShare looks at the population's spread only when the
// threshold is below this value.
constexpr double kNoThreshold = std::numeric_limits<double>::max();

//! The settings every builder starts from.
Tebik::DifferentialEvolutionSettings deDefaults(const OptimizerParams &p)
{
    // The tolerance of 1e-8 and the missing second threshold are what deSettingsComplete runs
    // with; the other builders put their own tolerance in place.
    Tebik::DifferentialEvolutionSettings s;
    s.population = p.go_population;
    s.tolerance = 1e-8;
    s.secondThreshold = kNoThreshold;
    s.secondCrossoverRate = OptimizerParams::DeCr2;
    s.blockLength = 0;
    s.mutation = Tebik::DeMutation::RandOne;
    s.f = p.de_par_f;
    s.cr = OptimizerParams::DeCr;
    return s;
}

void symmetricBox(std::vector<double> &lower, std::vector<double> &upper, int n, double half)
{
    // A negative count gives an empty box; without the clamp the conversion to size_t would ask
    // for a huge one.
    lower.assign(std::size_t(std::max(n, 0)), -half);
    upper.assign(std::size_t(std::max(n, 0)), half);
}

/*!
 * The box of the swarm and of the reproducing single-frequency search: +-1,
 * the x width of each beam -2 ... 0 with gauss_x, the beam blocks scaled by d.
 */
void unitBox(const OptimizerParams &p, std::vector<double> &lower, std::vector<double> &upper)
{
    const int n = nodeParamCount(p);
    const int t = termsPerBeam(p);
    symmetricBox(lower, upper, n, 1.0);
    if (p.gauss_x) {
        for (int b = 0; b < p.n_beams; ++b) {
            // The width is the last term of its beam's block: with two beams of four terms,
            // entries 3 and 7.
            const std::size_t last = std::size_t(b * t + t - 1);
            lower.at(last) = -2.0;
            upper.at(last) = 0.0;
        }
    }
    // Scaling comes after the widths are set, so it covers them too: a factor of 0.5 turns -2 ...
    // 0 into -1 ... 0. Entries behind the beam blocks keep +-1.
    const std::size_t scaled = std::min(lower.size(), std::size_t(std::max(p.n_beams * t, 0)));
    for (std::size_t j = 0; j < scaled; ++j) {
        lower[j] *= p.de_init_bounds_factor;
        upper[j] *= p.de_init_bounds_factor;
    }
}

std::vector<double> toStd(const arma::vec &x)
{
    return arma::conv_to<std::vector<double>>::from(x);
}

Tebik::OptimObjective kitObjective(const SearchObjective &objective)
{
    // The objective is captured by reference, so the returned function must not outlive it; the
    // runners use it only within one search call. Gradient and data are passed as null, so an
    // objective run this way gets no CandidateTag.
    return [&objective](const std::vector<double> &v) {
        const arma::vec x(v);
        return objective(x, nullptr, nullptr);
    };
}

} // namespace

std::shared_ptr<Tebik::OptimRandom> newRunGenerator()
{
    return newRunGenerator(reseedEachRun.load() ? OptimizerParams::BaseSeed : quint64(std::random_device{}()));
}

std::shared_ptr<Tebik::OptimRandom> newRunGenerator(quint64 seed)
{
    return std::make_shared<Tebik::OptimRandom>(seed, Tebik::OptimRandom::Kind::FifteenBitPairs);
}

RunContext RunContext::fresh()
{
    RunContext run;
    run.cancel = std::make_shared<std::atomic<bool>>(false);
    run.progress = std::make_shared<std::atomic<double>>(0.0);
    run.random = newRunGenerator();
    return run;
}

void insertNodeRecord(NodeList &nodes, const NodeRecord &record)
{
    // Needs nodes sorted by frequency and keeps them so. A record at a frequency already present
    // goes behind the earlier one and does not replace it.
    const auto at = std::upper_bound(nodes.begin(), nodes.end(), record.frequency,
                                     [](double f, const NodeRecord &r) { return f < r.frequency; });
    nodes.insert(at, record);
}

int coarsestPositionCount(const arma::vec &values)
{
    std::vector<double> sorted(values.begin(), values.end());
    // NaN has to be caught before sorting, because it breaks the ordering that std::sort relies
    // on.
    for (const double v : sorted) {
        if (std::isnan(v))
            throw std::logic_error("unique(): detected NaN");
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // One distinct position leaves no gap to measure.
    if (sorted.size() < 2)
        throw std::logic_error("Mat::max(): object has no elements");
    double gap = 0.0;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        gap = std::max(gap, sorted[i] - sorted[i - 1]);
    // Keeps the division below from blowing up when the distinct positions differ by rounding
    // only.
    if (gap <= 1e-12)
        return 10000;
    // The number of evenly spaced points over a length of 2 at the widest gap: positions -1, -0.5,
    // 0.5 and 1 have a widest gap of 1 and give 3, not 4.
    return int(std::lround(2.0 / gap)) + 1;
}

int coarsestPositionCount(const ElementCoords &coords, const OptimizerParams &p)
{
    int q = coarsestPositionCount(coords.x);
    if (p.order_y > 0) {
        // The count itself could only say "no elements": the user needs to hear why.
        if (!coords.y.is_empty() && coords.y.max() - coords.y.min() <= 1e-12)
            throw std::invalid_argument(
                "Two-dimensional beam steering (Order Y above 0, as in the MOM 2D algorithms) needs beam elements "
                "side by side at two or more horizontal positions, but all "
                + std::to_string(coords.y.n_elem)
                + " beam channels stand in one vertical line: steer them with an algorithm that is not 2D");
        // The coarser axis decides, since the smaller count gives the tighter delay box in
        // deSettingsBroadband.
        q = std::min(q, coarsestPositionCount(coords.y));
    }
    return q;
}

Tebik::DifferentialEvolutionSettings deSettingsBroadband(const OptimizerParams &p, const ElementCoords &coords)
{
    Tebik::DifferentialEvolutionSettings s = deDefaults(p);
    s.generationLimit = 5000;
    s.checkInterval = p.n_gens;
    s.tolerance = 0.001;
    s.secondThreshold = 0.01;
    const double d = p.de_init_bounds_factor;
    symmetricBox(s.lowerBounds, s.upperBounds, nodeParamCount(p), d);
    // A delay box wider than the element spacing resolves only aliases.
    const double h = coarsestPositionCount(coords, p) * 0.5 / 30.0;
    // Only ever narrows the box, and only for the first base terms of each beam; the others keep
    // d. A count of 12 gives h = 12 * 0.5 / 30 = 0.2, so with d = 1 those terms search +-0.2.
    if (d > h) {
        const int t = termsPerBeam(p);
        const int base = baseTermCount(p);
        for (int b = 0; b < p.n_beams; ++b) {
            for (int k = 0; k < base; ++k) {
                s.lowerBounds.at(std::size_t(b * t + k)) = -h;
                s.upperBounds.at(std::size_t(b * t + k)) = h;
            }
        }
    }
    return s;
}

Tebik::DifferentialEvolutionSettings deSettingsFrequency(const OptimizerParams &p)
{
    Tebik::DifferentialEvolutionSettings s = deDefaults(p);
    // This branch returns early and so keeps the default of no second threshold. It also mutates
    // around the best member instead of a random one, and a single beam gets a tenth of the
    // generations and of the check interval.
    if (p.reproduce_116) {
        s.mutation = Tebik::DeMutation::BestOne;
        s.generationLimit = p.n_beams == 1 ? 200 : 2000;
        s.checkInterval = p.n_beams == 1 ? 10 : 100;
        s.tolerance = 0.02;
        unitBox(p, s.lowerBounds, s.upperBounds);
        return s;
    }
    s.generationLimit = 5000;
    s.checkInterval = p.n_gens;
    s.tolerance = 0.001;
    s.secondThreshold = 0.01;
    symmetricBox(s.lowerBounds, s.upperBounds, nodeParamCount(p), p.de_init_bounds_factor);
    return s;
}

Tebik::DifferentialEvolutionSettings deSettingsComplete(const OptimizerParams &p)
{
    Tebik::DifferentialEvolutionSettings s = deDefaults(p);
    // The limit and the check interval are the same n_gens, unlike in the other builders, where
    // the limit is a fixed number.
    s.generationLimit = p.n_gens;
    s.checkInterval = p.n_gens;
    symmetricBox(s.lowerBounds, s.upperBounds, nodeParamCount(p), p.de_init_bounds_factor);
    return s;
}

Tebik::DifferentialEvolutionSettings deSettingsWholeRun(const OptimizerParams &p)
{
    Tebik::DifferentialEvolutionSettings s = deDefaults(p);
    s.generationLimit = 10000;
    s.checkInterval = p.n_gens;
    s.tolerance = 0.00001;
    s.secondThreshold = 0.01;
    symmetricBox(s.lowerBounds, s.upperBounds, totalParamCount(p), p.de_init_bounds_factor);
    // One block is a node's vector plus, with frequency shift, its shift as the last entry. The
    // block length lets the kit treat a node as a unit, and it has to agree with the layout that
    // splitNodes and sortNodeBlocks expect.
    const int block = nodeParamCount(p) + (p.allow_freq_shift ? 1 : 0);
    s.blockLength = block;
    if (p.allow_freq_shift) {
        for (int k = 0; k < p.n_freq_nodes; ++k) {
            // With six node parameters the block is 7 long and the shifts sit at 6, 13, 20 and so
            // on. They range over +-1 whatever de_init_bounds_factor is, so this must follow
            // symmetricBox.
            const std::size_t shift = std::size_t(k * block + block - 1);
            s.lowerBounds.at(shift) = -1.0;
            s.upperBounds.at(shift) = 1.0;
        }
    }
    return s;
}

Tebik::ParticleSwarmSettings psoSettings(const OptimizerParams &p)
{
    Tebik::ParticleSwarmSettings s;
    s.population = p.go_population;
    s.generationLimit = 2000;
    s.checkInterval = 200;
    s.tolerance = 0.01;
    // The kit's inertia falls geometrically from its initial value.
    s.initialInertia = 0.74;
    s.inertiaDamping = 0.999;
    s.neighbourhoodSize = OptimizerParams::PsoNbhSize;
    s.neighbourhoodWeight = OptimizerParams::PsoNbhU;
    unitBox(p, s.lowerBounds, s.upperBounds);
    return s;
}

Tebik::NelderMeadSettings nmSettingsStep(const OptimizerParams &p)
{
    Tebik::NelderMeadSettings s;
    s.xTolerance = OptimizerParams::NmXTol;
    s.valueTolerance = OptimizerParams::NmFTol;
    s.iterationsPerParameter = p.reproduce_116 ? 200 : 1000;
    s.evaluationsPerParameter = p.reproduce_116 ? 200 : 200000;
    s.relativeInitialSimplex = true;
    s.relativeStep = OptimizerParams::NmDelta0Rel;
    // A step relative to a zero entry would be zero and leave the simplex flat in that direction.
    // The absolute step covers this, which matters for the zeros that widenToFull puts in.
    s.zeroStep = OptimizerParams::NmDelta0Abs;
    return s;
}

arma::uvec inertiaIndices(const OptimizerParams &p)
{
    const int t = termsPerBeam(p);
    std::vector<arma::uword> indices;
    for (int b = 0; b < p.n_beams; ++b) {
        for (int k = 0; k < t; ++k) {
            // The width term is left out, so inertia does not hold it.
            if (p.gauss_x && k == t - 1)
                continue;
            indices.push_back(arma::uword(b * t + k));
        }
    }
    for (int b = 1; b < p.n_beams; ++b)
        indices.push_back(arma::uword(p.n_beams * t + (p.allow_relative_phase ? 2 * b - 2 : b - 1)));
    return arma::uvec(indices);
}

arma::uvec phaseIndices(const OptimizerParams &p)
{
    std::vector<arma::uword> indices;
    if (p.allow_relative_phase) {
        const int t = termsPerBeam(p);
        for (int b = 1; b < p.n_beams; ++b)
            indices.push_back(arma::uword(p.n_beams * t + 2 * b - 1));
    }
    return arma::uvec(indices);
}

OptimizerParams globalSearchParams(const OptimizerParams &p)
{
    OptimizerParams reduced = p;
    // Dropping terms makes the global search smaller, but only the later refinement can bring them
    // back, so the full set stays when use_postoptim is off. fixed_gauss_width records that a
    // width was dropped, which widenToFull reads.
    if (p.go_reduced_ansatz && p.use_postoptim) {
        reduced.order = std::min(p.order, 2);
        reduced.gauss_x = false;
        reduced.fixed_gauss_width = p.gauss_x;
    }
    return reduced;
}

arma::uvec widenPositions(const OptimizerParams &reduced, const OptimizerParams &full)
{
    const int tr = termsPerBeam(reduced);
    const int tf = termsPerBeam(full);
    std::vector<arma::uword> positions;
    for (int b = 0; b < full.n_beams; ++b) {
        // The dropped terms are the tail of each beam's block. With 3 reduced and 5 full terms,
        // two beams give 3, 4, 8 and 9: indices into the full vector, ascending as widenVector
        // requires.
        for (int k = tr; k < tf; ++k)
            positions.push_back(arma::uword(b * tf + k));
    }
    return arma::uvec(positions);
}

arma::vec widenToFull(const arma::vec &x, const OptimizerParams &reduced, const OptimizerParams &full)
{
    const int tf = termsPerBeam(full);
    arma::vec wide = widenVector(x, widenPositions(reduced, full));
    if (reduced.fixed_gauss_width && full.gauss_x) {
        const int base = baseTermCount(full);
        // Replaces the zero just inserted for the width of each beam. With base 3, five full terms
        // and no forced symmetry these are entries 4 and 9.
        for (int b = 0; b < full.n_beams; ++b)
            wide(arma::uword(base + b * tf + (full.force_symmetry ? 0 : 1))) = kFixedWidthParam;
    }
    return wide;
}

SearchShare::SearchShare(const Tebik::DifferentialEvolutionSettings &settings)
    : mGenerationLimit(std::max(settings.generationLimit, 0))
    , mTolerance(settings.tolerance)
    , mThreshold(settings.secondThreshold)
{
}

namespace {

//! How far a measure has come down from its widest towards its mark, on a log scale: 0 to 1.
double closeness(double widest, double now, double mark)
{
    if (!(now > mark))
        return 1.0;
    if (!(widest > mark) || !(mark > 0.0) || !std::isfinite(widest) || !std::isfinite(now))
        return 0.0;
    // With a widest value of 10, a mark of 0.001 and a present value of 0.1 this is ln(100) /
    // ln(10000) = 0.5. The checks above keep out infinities and marks for which the logarithm has
    // no meaning.
    return std::clamp(std::log(widest / now) / std::log(widest / mark), 0.0, 1.0);
}

} // namespace

double SearchShare::operator()(int generation, const std::vector<std::vector<double>> &rows,
                               const std::vector<double> &values)
{
    // Members without a finite value rank last and say nothing about how close the others are.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        if (std::isfinite(v)) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // Without any finite value, highest stays below lowest. The infinite range then counts as no
    // closeness at all and is kept out of the widest range.
    const double range = highest >= lowest ? highest - lowest : std::numeric_limits<double>::infinity();
    // Measured from the widest the population has been: it often spreads out first before it closes in.
    if (std::isfinite(range))
        mWidestRange = std::max(mWidestRange, range);
    double near = closeness(mWidestRange, range, mTolerance);
    if (mThreshold < std::numeric_limits<double>::max()) {
        const double spread = Tebik::populationSpread(rows);
        mWidestSpread = std::max(mWidestSpread, spread);
        // The measure that lags behind decides, so a population with nearly equal values that is
        // still spread out does not look finished.
        near = std::min(near, closeness(mWidestSpread, spread, mThreshold));
    }
    // Dividing by limit + 1 keeps the share below 1 at the last generation: 5000 of 5000 gives
    // 5000 / 5001.
    const double byGenerations = double(generation) / double(mGenerationLimit + 1);
    // The larger of the two estimates wins and the earlier share is a floor, so progress never
    // runs backwards. That makes the object stateful: each search needs its own.
    mShare = std::max({mShare, std::min(byGenerations, 1.0), std::sqrt(near)});
    return mShare;
}

SearchOutcome runDifferentialEvolution(const SearchObjective &objective, const arma::vec &start,
                                       Tebik::DifferentialEvolutionSettings settings, const RunContext &run,
                                       const PopulationHook &hook, const Tebik::OptimCandidateFixUp &repair)
{
    // The generator is shared, not copied, so successive searches of one run continue its
    // sequence. Without one, this search gets a new generator.
    settings.random = run.random ? run.random : newRunGenerator();
    // The repair keeps trial vectors valid; the initial members are the box's draws as they come.
    settings.fixUpInitialMembers = false;
    // x goes in as the start vector and comes back holding the vector that the search found.
    std::vector<double> x = toStd(start);
    const Tebik::PopulationSearchResult r =
        Tebik::differentialEvolution(kitObjective(objective), x, settings, repair, hook);
    return {arma::vec(x), r.bestValue, r.generations};
}

SearchOutcome runParticleSwarm(const SearchObjective &objective, const arma::vec &start,
                               Tebik::ParticleSwarmSettings settings, const RunContext &run,
                               const PopulationHook &hook)
{
    settings.random = run.random ? run.random : newRunGenerator();
    std::vector<double> x = toStd(start);
    const Tebik::PopulationSearchResult r = Tebik::particleSwarm(kitObjective(objective), x, settings, hook);
    return {arma::vec(x), r.bestValue, r.generations};
}

Tebik::NelderMeadResult runNelderMead(const PlainObjective &objective, arma::vec &x,
                                      const Tebik::NelderMeadSettings &settings)
{
    std::vector<double> v = toStd(x);
    const Tebik::NelderMeadResult r = Tebik::nelderMead(
        [&objective](const std::vector<double> &candidate) { return objective(arma::vec(candidate)); }, v,
        settings);
    // The caller's start vector is overwritten with the result, which lets callers chain
    // refinements.
    x = arma::vec(v);
    return r;
}

Tebik::NelderMeadResult runNelderMead(const PlainObjective &objective, const PlainBatchObjective &batch,
                                      arma::vec &x, Tebik::NelderMeadSettings settings)
{
    if (batch) {
        // The settings are taken by value, so the caller's copy never holds this reference to
        // batch, which is valid only during the call. An empty batch leaves the search to the
        // plain objective alone. Both must rate the same function, as the search is given both.
        settings.batch = [&batch](const std::vector<std::vector<double>> &points, const Tebik::OptimBatchWatch &watch) {
            std::vector<arma::vec> xs;
            xs.reserve(points.size());
            for (const std::vector<double> &p : points)
                xs.emplace_back(p);
            return batch(xs, watch);
        };
    }
    return runNelderMead(objective, x, settings);
}

FrequencyStage::FrequencyStage(OptimizerSetup setup, const RunContext &run)
    : cancel(run.cancel)
    , progress(run.progress)
    , mSetup(std::move(setup))
    , mRandom(run.random ? run.random : newRunGenerator())
{
}

ElementBeams FrequencyStage::solveFrequency()
{
    const ElementCoords coords = ElementCoords::fromArray(*mSetup.array);
    const OptimizerParams &p = mSetup.params;
    const OptimizerParams reduced = globalSearchParams(p);
    auto context = std::make_shared<FrequencyContext>(mSetup, frequency);
    // Has to come before the objectives are made, as both the global search and the refinement
    // work on this context. Empty reference levels leave the targets as they are.
    if (!referenceLevels.is_empty())
        context->setTargetOffsets(toStd(referenceLevels));
    const arma::uvec inertia = inertiaIndices(p);
    const arma::uvec phases = phaseIndices(p);
    const Tebik::NelderMeadSettings nm = nmSettingsStep(p);

    const auto refine = [&](arma::vec &x, const arma::uvec &inertiaTerm) {
        // x has two roles here: it is the vector that the inertia term refers to and the point
        // from which the simplex starts. With an empty inertiaTerm the first role falls away.
        const PlainObjective objective = singleFrequencyObjective(p, coords, context, x, inertiaTerm, phases);
        const Tebik::NelderMeadResult r = runNelderMead(objective, x, nm);
        refineValue = r.bestValue;
        refineIterations = r.iterations;
        refineEvaluations = r.evaluations;
    };

    searchGenerations = 0;
    // A start vector skips the global search and is only refined, held by inertia if that has a
    // weight. Both branches store their result in startVector, so a further call on the same stage
    // starts from it.
    if (!startVector.is_empty()) {
        arma::vec x = startVector;
        refine(x, p.inertia_weight > 0.0 ? inertia : arma::uvec());
        startVector = x;
    } else {
        RunContext run{cancel, progress, mRandom};
        const JsonDELogger log(p, QDateTime::currentDateTime());
        // The hook holds a copy of log, but the copy shares its data array, so the generations are
        // there when log writes the file after the search.
        const PopulationHook hook = [log](int g, const std::vector<std::vector<double>> &rows,
                                          const std::vector<double> &values) { log(g, rows, values); };
        const SearchObjective objective = singleFrequencySearchObjective(reduced, coords, *context);
        // The start vector, the box and the objective all come from the reduced parameters; mixing
        // in p would give them different lengths.
        const arma::vec zero(arma::uword(nodeParamCount(reduced)), arma::fill::zeros);
        const SearchOutcome found = reduced.go_strategy == 1
            ? runParticleSwarm(objective, zero, psoSettings(reduced), run, hook)
            : runDifferentialEvolution(objective, zero, deSettingsFrequency(reduced), run, hook);
        log.writeToFile(QStringLiteral("DE-pop-basefreq-%1.json"));
        searchValue = found.value;
        searchGenerations = found.generations;
        arma::vec x = widenToFull(found.x, reduced, p);
        // The global search had no start vector, so no inertia term binds the refinement.
        if (p.use_postoptim)
            refine(x, arma::uvec());
        startVector = x;
    }

    const ElementBeams beams = decodeBeams(coords, NodeParams(startVector, p));
    // A new context without the reference levels, so nodeScore is measured against the plain
    // targets even when the search was run against shifted ones.
    const FrequencyContext scoring(mSetup, frequency);
    nodeScore = scoring.scoreAt(asFilterList(termFilters(coords, beams)));
    return beams;
}

BroadbandResult broadbandSearch(const OptimizerSetup &setup, const ElementCoords &coords,
                                std::shared_ptr<FrequencyRater> rating, double budget, const RunContext &run)
{
    const OptimizerParams &p = setup.params;
    const arma::vec start(arma::uword(nodeParamCount(p)), arma::fill::zeros);
    const JsonDELogger log(p, QDateTime::currentDateTime());
    const SearchObjective objective = broadbandObjective(p, coords, std::move(rating));
    SearchOutcome found;
    if (p.go_strategy == 1) {
        const PopulationHook hook = [log](int g, const std::vector<std::vector<double>> &rows,
                                          const std::vector<double> &values) { log(g, rows, values); };
        found = runParticleSwarm(objective, start, psoSettings(p), run, hook);
    } else {
        const Tebik::DifferentialEvolutionSettings settings = deSettingsBroadband(p, coords);
        const std::shared_ptr<std::atomic<double>> progress = run.progress;
        // Held by pointer because std::function may copy the hook; separate copies would each keep
        // their own widest range and share.
        const auto share = std::make_shared<SearchShare>(settings);
        const PopulationHook hook = [log, progress, budget, share](int g, const std::vector<std::vector<double>> &rows,
                                                                   const std::vector<double> &values) {
            const double done = (*share)(g, rows, values);
            // The search fills only its budget of the whole progress: half done with a budget of
            // 0.3 stores 0.15. The swarm branch stores no progress here.
            if (progress)
                storeProgress(*progress, done * budget);
            log(g, rows, values);
        };
        found = runDifferentialEvolution(objective, start, settings, run, hook);
    }
    log.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    BroadbandResult result;
    result.generations = found.generations;
    result.x = found.x;
    result.value = found.value;
    result.beams = decodeBeams(coords, NodeParams(result.x, p));
    return result;
}

Tebik::NelderMeadResult refineAtFrequency(const OptimizerSetup &setup, const ElementCoords &coords, arma::vec &current,
                                          double f, const ElementBeams &previousBeams, double previousFrequency,
                                          std::shared_ptr<FrequencyRater> rating, const QDateTime &walkStamp,
                                          NodeList &nodes, const RunContext &run)
{
    const OptimizerParams &p = setup.params;
    const JsonDELogger log(p, walkStamp);
    ObjectiveShared shared;
    // The parameters and coordinates are copied into shared ownership, while the cancel flag stays
    // the run's own, so setting it reaches the objective during the refinement.
    shared.cancel = run.cancel;
    shared.params = std::make_shared<const OptimizerParams>(p);
    shared.coords = std::make_shared<const ElementCoords>(coords);
    const PlainObjective objective =
        perFrequencyObjective(shared, f, previousFrequency, previousBeams, std::move(rating));
    // current is both start and result, so a caller that passes the same vector for the next
    // frequency goes on from this solution.
    const Tebik::NelderMeadResult r = runNelderMead(objective, current, nmSettingsStep(p));
    NodeRecord record;
    record.frequency = f;
    // Only the frequency and the total are filled in; the total is the objective's best value, not
    // a separate scoring as in solveFrequency.
    record.score.total = r.bestValue;
    insertNodeRecord(nodes, record);
    // The simplex has no populations, so data stays an empty array. The first arg() fills %1 with
    // the frequency, and the stamp later takes %2: 500 Hz gives "DE-pop-fs-", the stamp, then
    // "-00500.json". Calls that share walkStamp get files that differ only in the frequency.
    log.writeToFile(QStringLiteral("DE-pop-fs-%2-%1.json").arg(momLogFrequency(f)));
    return r;
}

} // namespace Mom
} // namespace Tebil
