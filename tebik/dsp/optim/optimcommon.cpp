/*
 * Ranks objective values, rates rows of vectors on an OpenMP team and fills in missing box bounds.
 * The plain rateRows wraps its objective to ignore the bound and hands over to the bounded one, so
 * both share one loop and one handling of exceptions. Results pass through rankValue before they
 * are stored, so bestIndex can compare them with a bare less-than.
 */
#include "tebik/dsp/optim/optimcommon_p.h"

#include <cmath>
#include <exception>
#include <limits>

#include <omp.h>

namespace Tebik {
namespace OptimDetail {

double rankValue(double value)
{
    // Minus infinity also becomes +infinity, so an objective that diverges downwards loses.
    return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

std::size_t bestIndex(const std::vector<double> &values)
{
    // An empty list gives 0 too, which is then no valid index.
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] < values[best])
            best = i;
    }
    return best;
}

void rateRows(std::vector<std::vector<double>> &rows, std::vector<double> &values, const OptimObjective &objective,
              const std::function<void(std::size_t)> &prepare, bool parallel, int threads)
{
    rateRows(
        rows, values, [&objective](const std::vector<double> &x, double) { return objective(x); }, nullptr, prepare,
        parallel, threads);
}

void rateRows(std::vector<std::vector<double>> &rows, std::vector<double> &values,
              const OptimBoundedObjective &objective, const std::vector<double> *bounds,
              const std::function<void(std::size_t)> &prepare, bool parallel, int threads)
{
    const long long count = static_cast<long long>(rows.size());
    values.assign(rows.size(), std::numeric_limits<double>::infinity());
    std::vector<std::exception_ptr> errors(rows.size());
    int teamSize = threads > 0 ? threads : omp_get_max_threads();
    if (!parallel)
        teamSize = 1;
#pragma omp parallel for schedule(dynamic) num_threads(teamSize) if (teamSize > 1)
    for (long long i = 0; i < count; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        try {
            if (prepare)
                prepare(row);
            const double bound = bounds ? (*bounds)[row] : std::numeric_limits<double>::infinity();
            values[row] = rankValue(objective(rows[row], bound));
        } catch (...) {
            // An exception must not leave an OpenMP region; each row has its own element, so the
            // threads need no lock.
            errors[row] = std::current_exception();
        }
    }
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

void defaultBox(const std::vector<double> &start, std::vector<double> &lower, std::vector<double> &upper)
{
    // Each bound is checked on its own: a fitting lower stays even when upper is rebuilt.
    if (lower.size() != start.size()) {
        lower = start;
        for (double &v : lower)
            v -= 0.5;
    }
    if (upper.size() != start.size()) {
        upper = start;
        for (double &v : upper)
            v += 0.5;
    }
}

} // namespace OptimDetail
} // namespace Tebik
