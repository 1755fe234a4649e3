/*
 * Minimises an objective by moving a swarm of points that each remember the best place they have
 * visited. Random start positions are rated once; each generation then moves the whole swarm,
 * rates it as one batch and only afterwards updates the remembered bests, so all moves of a
 * generation steer by the same bests. The run ends at the generation limit or at a periodic check
 * that finds too little progress.
 */
#include "tebik/dsp/optim/particleswarm.h"

#include "tebik/dsp/optim/optimcommon_p.h"
#include "tebik/dsp/optim/optimrandom.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebik {

PopulationSearchResult particleSwarm(const OptimObjective &objective, std::vector<double> &x,
                                     const ParticleSwarmSettings &settings,
                                     const OptimGenerationHook &generationHook)
{
    const std::size_t n = x.size();
    if (n == 0)
        throw std::invalid_argument("particleSwarm: empty start vector");
    if (settings.population < 2)
        throw std::invalid_argument("particleSwarm: the population needs at least 2 particles");
    const std::size_t m = static_cast<std::size_t>(settings.population);
    const int limit = std::max(1, settings.generationLimit);
    // Without an interval the only check falls on the last generation, where it can still set
    // converged.
    const int checkInterval = settings.checkInterval > 0 ? settings.checkInterval : limit;
    const std::size_t radius = static_cast<std::size_t>(std::max(0, settings.neighbourhoodSize));
    const double u = std::clamp(settings.neighbourhoodWeight, 0.0, 1.0);

    std::vector<double> lower = settings.lowerBounds;
    std::vector<double> upper = settings.upperBounds;
    // x serves only for the length and the default box. The start point itself is not rated, so
    // the result can be worse than it.
    OptimDetail::defaultBox(x, lower, upper);
    // Steps are capped at the width of the box, so a swarm cannot explode.
    std::vector<double> maxStep(n);
    for (std::size_t j = 0; j < n; ++j)
        maxStep[j] = std::max(std::abs(upper[j] - lower[j]), 1e-12);

    OptimRandom own(settings.seed);
    // A generator passed in replaces the seed and is advanced by this run, so a second run with it
    // continues the stream.
    OptimRandom &random = settings.random ? *settings.random : own;
    PopulationSearchResult result;

    std::vector<std::vector<double>> positions(m, std::vector<double>(n));
    std::vector<std::vector<double>> velocities(m, std::vector<double>(n));
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            positions[i][j] = random.uniform(lower[j], upper[j]);
        for (std::size_t j = 0; j < n; ++j)
            velocities[i][j] = random.uniform(-0.5, 0.5) * maxStep[j];
    }
    std::vector<double> values;
    OptimDetail::rateRows(positions, values, objective, {}, settings.parallelRating, settings.threads);
    result.evaluations += static_cast<long long>(m);

    std::vector<std::vector<double>> personalBest = positions;
    std::vector<double> personalValue = values;
    std::size_t best = OptimDetail::bestIndex(personalValue);
    double bestAtLastCheck = personalValue[best];
    double inertia = settings.initialInertia;

    const auto neighbourhoodBest = [&](std::size_t i) {
        // Ring of particles i - radius ... i + radius; the lower index wins ties.
        std::size_t chosen = i;
        // Enough to go round the whole ring: with m = 5 and a large radius the span is 3, which
        // reaches all the others and some twice.
        const std::size_t span = std::min(radius, (m - 1) / 2 + 1);
        for (std::size_t k = 1; k <= span; ++k) {
            // Adding m before subtracting keeps the unsigned index from wrapping below zero: i =
            // 0, k = 1, m = 5 gives 4 and 1.
            for (const std::size_t j : {(i + m - k % m) % m, (i + k) % m}) {
                if (personalValue[j] < personalValue[chosen]
                    || (personalValue[j] == personalValue[chosen] && j < chosen))
                    chosen = j;
            }
        }
        return chosen;
    };

    // Four draws per coordinate: cognitive and social for the global step, then the same for the
    // local one. With n = 3 they start at 0, 3, 6 and 9.
    std::vector<double> draws(4 * n);
    for (int g = 1; g <= limit; ++g) {
        for (std::size_t i = 0; i < m; ++i) {
            for (double &d : draws)
                d = random.uniform();
            const std::size_t local = neighbourhoodBest(i);
            std::vector<double> &p = positions[i];
            std::vector<double> &v = velocities[i];
            for (std::size_t j = 0; j < n; ++j) {
                const double own = personalBest[i][j] - p[j];
                const double global = inertia * v[j] + settings.cognitive * draws[j] * own
                    + settings.social * draws[n + j] * (personalBest[best][j] - p[j]);
                const double near = inertia * v[j] + settings.cognitive * draws[2 * n + j] * own
                    + settings.social * draws[3 * n + j] * (personalBest[local][j] - p[j]);
                v[j] = std::clamp(u * global + (1.0 - u) * near, -maxStep[j], maxStep[j]);
                // Only the step is capped; a position may leave the box.
                p[j] += v[j];
            }
        }
        OptimDetail::rateRows(positions, values, objective, {}, settings.parallelRating, settings.threads);
        result.evaluations += static_cast<long long>(m);
        for (std::size_t i = 0; i < m; ++i) {
            // A tie keeps the older position.
            if (values[i] < personalValue[i]) {
                personalValue[i] = values[i];
                personalBest[i] = positions[i];
            }
        }
        best = OptimDetail::bestIndex(personalValue);
        inertia *= settings.inertiaDamping;
        result.generations = g;
        // The hook sees the current positions, not the personal bests, and runs before the check
        // so that the final generation is reported too.
        if (generationHook)
            generationHook(g, positions, values);
        if (g % checkInterval == 0) {
            // While both values are +inf the difference is NaN, the comparison below fails and the
            // run goes on.
            const double improvement = std::abs(bestAtLastCheck - personalValue[best]);
            bestAtLastCheck = personalValue[best];
            if (improvement <= settings.tolerance) {
                result.converged = true;
                break;
            }
        }
    }

    x = personalBest[best];
    result.bestValue = personalValue[best];
    return result;
}

} // namespace Tebik
