#pragma once
// Not part of the API: pieces shared by the population searches.

#include "tebik/dsp/optim/optimtypes.h"

#include <cstddef>
#include <vector>

namespace Tebik {
namespace OptimDetail {

//! Non-finite values rank as +infinity, so a NaN never wins a comparison.
double rankValue(double value);

//! Index of the smallest value, the lower index on ties.
std::size_t bestIndex(const std::vector<double> &values);

/*!
 * Rates rows[i] for every i into values[i], in parallel OpenMP threads
 * (threads 0: OpenMP's default count). prepare(i) runs first on the same
 * thread, for the fix-up of row i. Every row is rated even when one throws;
 * the exception of the lowest row is rethrown afterwards.
 */
void rateRows(std::vector<std::vector<double>> &rows, std::vector<double> &values, const OptimObjective &objective,
              const std::function<void(std::size_t)> &prepare, bool parallel, int threads);
//! The same with an objective that may stop early above bounds[i] (+infinity for every row without bounds).
void rateRows(std::vector<std::vector<double>> &rows, std::vector<double> &values,
              const OptimBoundedObjective &objective, const std::vector<double> *bounds,
              const std::function<void(std::size_t)> &prepare, bool parallel, int threads);

//! Default box for a search without one: start -0.5 and +0.5 where the bound vectors do not fit.
void defaultBox(const std::vector<double> &start, std::vector<double> &lower, std::vector<double> &upper);

} // namespace OptimDetail
} // namespace Tebik
