#pragma once

#include "tebik/dsp/optim/optimrandom.h"
#include "tebik/dsp/optim/optimtypes.h"

#include <QtGlobal>

#include <limits>
#include <memory>
#include <vector>

namespace Tebik {

enum class DeMutation : int {
    RandOne = 1, //!< a random member as base vector (DE/rand/1)
    BestOne = 2, //!< the generation's best member as base vector (DE/best/1)
};

/*!
 * Settings of the differential evolution. The defaults are the kit's; each
 * caller changes what it needs.
 */
struct DifferentialEvolutionSettings
{
    int population = 200;
    //! The run stops after generationLimit + 1 generations at the latest.
    int generationLimit = 1000;
    //! Convergence check every this many generations; 0 means the generation limit.
    int checkInterval = 0;
    //! A check stops the run when the best value improved by at most this since the previous check...
    double tolerance = 1e-8;
    //! ...and the 2-norm of the per-parameter variances is at most this (the largest double: not checked).
    double secondThreshold = std::numeric_limits<double>::max();
    DeMutation mutation = DeMutation::RandOne;
    double f = 0.8;
    double cr = 0.9;
    /*!
     * Crossover by blocks of blockLength coordinates (0: the whole vector is
     * one block). In the block of the forced coordinate a coordinate mutates
     * when its draw is below cr; otherwise, and in every other block, when
     * its draw is below secondCrossoverRate. With the defaults this is the
     * plain binomial crossover.
     */
    int blockLength = 0;
    double secondCrossoverRate = 0.0;
    //! Box of the initial population; a vector of the wrong length becomes start -0.5 / +0.5.
    std::vector<double> lowerBounds;
    std::vector<double> upperBounds;
    //! Whether the fix-up also runs on the initial members; otherwise it repairs trial vectors only.
    bool fixUpInitialMembers = true;
    //! Keep the search inside the box, through the log-ratio map of BoundedMap.
    bool boundedSearch = false;
    //! Rate the members of a generation in parallel OpenMP threads (threads 0: OpenMP's default).
    bool parallelRating = true;
    int threads = 0;
    //! Seed of the search's own generator, when no run generator is given.
    quint64 seed = 1;
    /*!
     * The generator of the run this search belongs to: its draws continue it
     * and leave it where the search stopped, so the next search of the run
     * draws on from there. It must not be used elsewhere while the search runs.
     */
    std::shared_ptr<OptimRandom> random;
};

/*!
 * The spread the convergence check measures: the 2-norm of the vector of
 * per-parameter variances over the members (each divided by the member
 * count less one); 0 for fewer than two members.
 */
double populationSpread(const std::vector<std::vector<double>> &rows);

/*!
 * Minimises the objective by differential evolution. x is the start vector
 * (it sets the dimension and, without bounds, the box) and receives the best
 * member. The fix-up runs on every candidate before it is rated (on the
 * initial members only with fixUpInitialMembers); the value rated is the
 * fixed-up vector, which also becomes the member. All random draws of a generation are made in member
 * order before the members are rated in parallel, so a seed gives the same
 * run whatever the thread count. Ties go to the lower index; a trial replaces
 * its member when its value is not greater; non-finite values rank as +inf.
 * The objective and the fix-up run on the rating threads and must be
 * re-entrant; the generation hook runs on the calling thread. An exception
 * from the objective or the fix-up ends the run and reaches the caller.
 * Throws std::invalid_argument for an empty x or a population below 4.
 */
PopulationSearchResult differentialEvolution(const OptimObjective &objective, std::vector<double> &x,
                                             const DifferentialEvolutionSettings &settings,
                                             const OptimCandidateFixUp &fixUp = {},
                                             const OptimGenerationHook &generationHook = {});
/*!
 * The same search with an objective that may stop early: a trial vector is
 * rated against the value of the member it would replace, the initial
 * members against +infinity. The course and the result are those of the
 * search with the full values.
 */
PopulationSearchResult differentialEvolution(const OptimBoundedObjective &objective, std::vector<double> &x,
                                             const DifferentialEvolutionSettings &settings,
                                             const OptimCandidateFixUp &fixUp = {},
                                             const OptimGenerationHook &generationHook = {});

} // namespace Tebik
