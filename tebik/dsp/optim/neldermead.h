#pragma once

#include "tebik/dsp/optim/optimtypes.h"

#include <functional>
#include <vector>

namespace Tebik {

//! Settings of the Nelder–Mead simplex search.
struct NelderMeadSettings
{
    //! Stop when the simplex extent around the best vertex (largest coordinate distance)...
    double xTolerance = 1e-4;
    //! ...and the spread of its values around the best value are both within these.
    double valueTolerance = 1e-4;
    //! Iteration and evaluation limits, per parameter.
    int iterationsPerParameter = 200;
    int evaluationsPerParameter = 200;
    /*!
     * Initial simplex: the start and, per coordinate, a vertex with that
     * coordinate moved. Relative: scaled by (1 + relativeStep), or set to
     * zeroStep when it is 0. Otherwise: relativeStep added.
     */
    bool relativeInitialSimplex = true;
    double zeroStep = 2.5e-4;
    double relativeStep = 0.05;
    //! Reflection, expansion, outside and inside contraction, shrink.
    double reflection = 1.0;
    double expansion = 2.0;
    double outsideContraction = 0.5;
    double insideContraction = 0.5;
    double shrink = 0.5;
    /*!
     * 0: the plain search. From 1 on the centroid sums the vertices in their
     * slot order (a vertex keeps the slot of the one it replaced) rather than
     * best first, which lets the search work out the reflections of the
     * coming steps before their predecessors are rated, assuming each step
     * accepts its reflection below every vertex still to be reflected. A
     * trial point that must be rated goes together with up to lookahead - 1
     * of them on OpenMP threads, as do the initial simplex and the points of
     * a shrink. A step takes a value rated ahead only for the very point it
     * computes, so the path is the same for every lookahead from 1 on (a path
     * of its own next to the plain one, whose sums run in another order);
     * evaluations counts the points the path used. The objective must then be
     * safe to call from several threads.
     */
    int lookahead = 0;
    /*!
     * With a lookahead, rates each batch of points (a trial point with the
     * points rated ahead, the initial simplex, a shrink) in one call instead
     * of one objective call per point on a thread each. Its values must be
     * those of the objective, so the path stays the same. Its watch learns,
     * as the values come, from which point on the rest of a batch rests on a
     * step the search will not take; points skipped from there are rated
     * again should the path ever need them.
     */
    OptimBatchObjective batch;
    //! Called every progressInterval iterations with the iteration, the value spread and the extent.
    std::function<void(int iteration, double valueSpread, double extent)> progress;
    int progressInterval = 100;
};

struct NelderMeadResult
{
    double bestValue = 0.0;
    int iterations = 0;
    long long evaluations = 0;
    //! True when both tolerances were met, false at a limit.
    bool converged = false;
};

/*!
 * Minimises the objective from x, which receives the best vertex. Values
 * that are not finite rank as +infinity, so a NaN never becomes the best
 * vertex. Throws std::invalid_argument for an empty x.
 */
NelderMeadResult nelderMead(const OptimObjective &objective, std::vector<double> &x,
                            const NelderMeadSettings &settings);

} // namespace Tebik
