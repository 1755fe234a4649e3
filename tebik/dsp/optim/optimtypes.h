#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace Tebik {

//! Objective of the searches: the value of a parameter vector, lower is better.
//! A value that is not finite ranks as +infinity.
using OptimObjective = std::function<double(const std::vector<double> &x)>;
/*!
 * An objective that may stop early: it returns the value of x or, once it
 * knows that value is greater than bound, any value greater than bound. The
 * population searches pass the value a candidate has to reach to be kept
 * (+infinity when every value counts), so a candidate that loses anyway is
 * not rated to the end, and the search takes the same course as with the
 * full values.
 */
using OptimBoundedObjective = std::function<double(const std::vector<double> &x, double bound)>;

/*!
 * Told the value of point i of a batch as soon as it is known, in any order
 * and from any thread; returns how many leading points of the batch that
 * value leaves wanted (the batch's size when it leaves all). The smallest
 * count told holds for the whole batch.
 */
using OptimBatchWatch = std::function<std::size_t(std::size_t i, double value)>;

/*!
 * Rates several points in one call: one value per point, in their order,
 * each the value the plain objective gives that point. For an objective that
 * splits its work finer than by points, so that a few points keep every
 * thread busy and a slow thread holds up no batch. With a watch, it tells the
 * watch each value as it comes and may leave the points the watch no longer
 * wants unrated (any value); every wanted point gets its value.
 */
using OptimBatchObjective = std::function<std::vector<double>(const std::vector<std::vector<double>> &points,
                                                              const OptimBatchWatch &watch)>;

//! Changes a candidate in place before it is rated (population searches).
using OptimCandidateFixUp = std::function<void(std::vector<double> &x)>;

//! Called after each generation with its number (from 1), one member per row and their values.
using OptimGenerationHook = std::function<void(int generation, const std::vector<std::vector<double>> &rows,
                                               const std::vector<double> &values)>;

//! Outcome of a population search; the best vector goes into the caller's start vector.
struct PopulationSearchResult
{
    double bestValue = 0.0;
    int generations = 0;
    long long evaluations = 0;
    //! True when the convergence check stopped the run, false at the generation limit.
    bool converged = false;
};

} // namespace Tebik
