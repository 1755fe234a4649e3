#pragma once

#include "tebik/dsp/optim/optimrandom.h"
#include "tebik/dsp/optim/optimtypes.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace Tebik {

/*!
 * Settings of the particle swarm. Each particle's velocity blends a step
 * towards the swarm's best (weight neighbourhoodWeight) with a step towards
 * the best of its ring neighbourhood (the rest); both also pull towards the
 * particle's own best.
 */
struct ParticleSwarmSettings
{
    int population = 100;
    int generationLimit = 1000;
    //! Convergence check every this many generations; 0 means the generation limit.
    int checkInterval = 0;
    //! A check stops the run when the best value improved by at most this since the previous check.
    double tolerance = 1e-8;
    //! Inertia of the first generation, multiplied by inertiaDamping every generation (1: constant).
    double initialInertia = 0.72;
    double inertiaDamping = 1.0;
    double cognitive = 1.49618;
    double social = 1.49618;
    //! Neighbours on each side in the ring of particles.
    int neighbourhoodSize = 2;
    //! Share of the swarm-best step; 1 is a purely global swarm, 0 a purely local one.
    double neighbourhoodWeight = 0.1;
    //! Box of the initial positions; a vector of the wrong length becomes start -0.5 / +0.5.
    std::vector<double> lowerBounds;
    std::vector<double> upperBounds;
    bool parallelRating = true;
    int threads = 0;
    quint64 seed = 1;
    //! The run's generator, as for the differential evolution.
    std::shared_ptr<OptimRandom> random;
};

/*!
 * Minimises the objective with a particle swarm started in the box; x sets
 * the dimension and receives the best position found. All draws of a
 * generation come before the parallel rating; ties go to the lower index;
 * non-finite values rank as +inf. The objective runs on the rating threads
 * and must be re-entrant. Throws std::invalid_argument for an empty
 * x or a population below 2.
 */
PopulationSearchResult particleSwarm(const OptimObjective &objective, std::vector<double> &x,
                                     const ParticleSwarmSettings &settings,
                                     const OptimGenerationHook &generationHook = {});

} // namespace Tebik
