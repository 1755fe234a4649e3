/*
 * Minimises an objective by evolving a population of vectors. Each generation draws its random
 * numbers on the calling thread, builds one trial per member, has the trials fixed up and rated,
 * and then lets each trial compete with its own member. Members exist twice: search holds the
 * coordinates that mutation works on, rows the vectors that were rated, and the two must be
 * replaced together. The plain-objective overload only wraps the bounded one.
 */
#include "tebik/dsp/optim/differentialevolution.h"

#include "tebik/dsp/optim/boundedmap.h"
#include "tebik/dsp/optim/optimcommon_p.h"
#include "tebik/dsp/optim/optimrandom.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Tebik {

namespace {

struct MemberDraws
{
    std::size_t r1 = 0;
    std::size_t r2 = 0;
    std::size_t r3 = 0;
    std::size_t forced = 0;
    std::vector<double> u;
};

// Three distinct indices, all different from i, then the forced coordinate, then n uniforms.
MemberDraws drawMember(OptimRandom &random, std::size_t i, std::size_t m, std::size_t n)
{
    // The redraw loops end only if m is at least 4, which differentialEvolution checks before it
    // gets here.
    MemberDraws d;
    do {
        d.r1 = random.index(m);
    } while (d.r1 == i);
    do {
        d.r2 = random.index(m);
    } while (d.r2 == i || d.r2 == d.r1);
    do {
        d.r3 = random.index(m);
    } while (d.r3 == i || d.r3 == d.r1 || d.r3 == d.r2);
    d.forced = random.index(n);
    // All n uniforms are drawn whether or not they decide anything, so the crossover settings do
    // not shift the random sequence of later members.
    d.u.resize(n);
    for (double &u : d.u)
        u = random.uniform();
    return d;
}

} // namespace

// Variances are squared again before summing. The rows (0, 0) and (2, 0) have variances 2 and 0,
// so the spread is 2.
double populationSpread(const std::vector<std::vector<double>> &rows)
{
    const std::size_t m = rows.size();
    if (m < 2)
        return 0.0;
    const std::size_t n = rows.front().size();
    double sumSquares = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        double mean = 0.0;
        for (const auto &row : rows)
            mean += row[j];
        mean /= static_cast<double>(m);
        double variance = 0.0;
        for (const auto &row : rows)
            variance += (row[j] - mean) * (row[j] - mean);
        variance /= static_cast<double>(m - 1);
        sumSquares += variance * variance;
    }
    return std::sqrt(sumSquares);
}

PopulationSearchResult differentialEvolution(const OptimObjective &objective, std::vector<double> &x,
                                             const DifferentialEvolutionSettings &settings,
                                             const OptimCandidateFixUp &fixUp,
                                             const OptimGenerationHook &generationHook)
{
    return differentialEvolution([&objective](const std::vector<double> &v, double) { return objective(v); }, x,
                                 settings, fixUp, generationHook);
}

PopulationSearchResult differentialEvolution(const OptimBoundedObjective &objective, std::vector<double> &x,
                                             const DifferentialEvolutionSettings &settings,
                                             const OptimCandidateFixUp &fixUp,
                                             const OptimGenerationHook &generationHook)
{
    const std::size_t n = x.size();
    if (n == 0)
        throw std::invalid_argument("differentialEvolution: empty start vector");
    if (settings.population < 4)
        throw std::invalid_argument("differentialEvolution: the population needs at least 4 members");
    const std::size_t m = static_cast<std::size_t>(settings.population);
    const int limit = std::max(0, settings.generationLimit);
    // At least 1, because the generation number is taken modulo this value.
    const int checkInterval = settings.checkInterval > 0 ? settings.checkInterval : std::max(1, limit);
    const std::size_t blockLength = settings.blockLength > 0 ? static_cast<std::size_t>(settings.blockLength) : n;

    std::vector<double> lower = settings.lowerBounds;
    std::vector<double> upper = settings.upperBounds;
    OptimDetail::defaultBox(x, lower, upper);
    std::unique_ptr<BoundedMap> map;
    if (settings.boundedSearch)
        map = std::make_unique<BoundedMap>(lower, upper);

    OptimRandom own(settings.seed);
    // A generator from the settings takes precedence and is advanced in place; the seed then has
    // no effect.
    OptimRandom &random = settings.random ? *settings.random : own;
    PopulationSearchResult result;

    // search: the rows the evolution works on (mapped when bounded);
    // rows: the fixed-up vectors the objective rated.
    std::vector<std::vector<double>> search(m, std::vector<double>(n));
    std::vector<std::vector<double>> rows(m, std::vector<double>(n));
    // The start vector itself does not join the population; the members are drawn from the box
    // alone.
    for (auto &row : rows) {
        for (std::size_t j = 0; j < n; ++j)
            row[j] = random.uniform(lower[j], upper[j]);
    }

    // Trial vectors arrive in `candidates` in search space; prepare() turns
    // row i into the vector to rate, on the rating thread.
    std::vector<std::vector<double>> candidates(m);
    std::vector<std::vector<double>> rated(m);
    bool initialMembers = true;
    // Turns trial i into the vector to rate. It runs on the rating threads and touches only index
    // i of the shared vectors, which is what lets the members go in parallel.
    const auto prepare = [&](std::size_t i) {
        std::vector<double> &v = rated[i];
        if (map)
            v = map->toBounded(candidates[i]);
        else
            v = candidates[i];
        if (fixUp && (settings.fixUpInitialMembers || !initialMembers)) {
            fixUp(v);
            if (v.size() != n)
                throw std::invalid_argument("differentialEvolution: the fix-up changed the vector length");
            // The fix-up may have moved the vector out of the box again.
            if (map)
                map->clamp(v);
        }
        // Written back so that the search coordinates describe the vector actually rated, repairs
        // included. Otherwise later mutations would start from points that were never rated.
        candidates[i] = map ? map->toUnbounded(v) : v;
    };
    // bounds: the members' values a trial has to reach; none for the initial members.
    const auto rateCandidates = [&](std::vector<double> &values, const std::vector<double> *bounds) {
        // The objective sees rated[i], which prepare() fills first.
        std::vector<double> out;
        OptimDetail::rateRows(rated, out, objective, bounds, prepare, settings.parallelRating, settings.threads);
        values = std::move(out);
        result.evaluations += static_cast<long long>(m);
    };

    for (std::size_t i = 0; i < m; ++i)
        candidates[i] = map ? map->toUnbounded(rows[i]) : rows[i];
    std::vector<double> values;
    rateCandidates(values, nullptr);
    // Copied before the first generation overwrites candidates with its trials.
    search = candidates;
    rows = rated;
    // Cleared only after the initial rating, because prepare reads it to decide whether the fix-up
    // applies.
    initialMembers = false;

    std::size_t best = OptimDetail::bestIndex(values);
    double bestAtLastCheck = values[best];
    std::vector<MemberDraws> draws(m);
    std::vector<double> trialValues;

    for (int g = 1; g <= limit + 1; ++g) {
        for (std::size_t i = 0; i < m; ++i)
            draws[i] = drawMember(random, i, m, n);
        for (std::size_t i = 0; i < m; ++i) {
            const MemberDraws &d = draws[i];
            const std::vector<double> &base = settings.mutation == DeMutation::BestOne ? search[best] : search[d.r3];
            // With n = 7, blockLength = 3 and forced = 4 the forced block is 1, which covers
            // coordinates 3 to 5.
            const std::size_t forcedBlock = d.forced / blockLength;
            std::vector<double> &trial = candidates[i];
            trial = search[i];
            for (std::size_t j = 0; j < n; ++j) {
                bool mutate = j / blockLength == forcedBlock && d.u[j] < settings.cr;
                // The forced coordinate mutates whatever its draw, so no trial is built as a pure
                // copy of its member.
                if (!mutate)
                    mutate = d.u[j] < settings.secondCrossoverRate || j == d.forced;
                if (mutate)
                    trial[j] = base[j] + settings.f * (search[d.r1][j] - search[d.r2][j]);
            }
        }
        rateCandidates(trialValues, &values);
        for (std::size_t i = 0; i < m; ++i) {
            // Accepting equal values lets the population move across flat regions. An objective
            // that stops early has to return a value above its bound, so that the trial loses here
            // as it would with the full value.
            if (trialValues[i] <= values[i]) {
                search[i] = candidates[i];
                rows[i] = rated[i];
                values[i] = trialValues[i];
            }
        }
        best = OptimDetail::bestIndex(values);
        result.generations = g;
        if (generationHook)
            generationHook(g, rows, values);

        if (g % checkInterval == 0) {
            // Compares with the previous check, not the previous generation, so slow progress can
            // add up over the interval.
            const double improvement = std::abs(bestAtLastCheck - values[best]);
            bestAtLastCheck = values[best];
            // The negated comparison counts NaN as improved: if the best value is infinite at both
            // checks, the difference is NaN and the run goes on.
            const bool improved = !(improvement <= settings.tolerance);
            const bool spread = settings.secondThreshold < std::numeric_limits<double>::max()
                && !(populationSpread(search) <= settings.secondThreshold);
            if (!improved && !spread) {
                result.converged = true;
                break;
            }
        }
    }

    // Taken from rows, not search, since search holds mapped coordinates in a bounded run.
    x = rows[best];
    result.bestValue = values[best];
    return result;
}

} // namespace Tebik
