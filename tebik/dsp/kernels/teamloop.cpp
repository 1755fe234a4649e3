/*
 * Runs the bodies on an OpenMP team or serially, parks each exception in its index's slot, and
 * rethrows the lowest one after the loop.
 */
#include "tebik/dsp/kernels/teamloop.h"

#include <omp.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace Tebik {

void forEachIndex(int count, int team, const std::function<void(int)> &body,
                  const std::function<bool(int)> &stopAfter)
{
    const int members = std::min({count, team, omp_get_max_threads()});
    const bool parallel = members > 1 && !omp_in_parallel();
    std::vector<std::exception_ptr> failures(std::size_t(std::max(count, 0)));
    bool stopped = false;
#pragma omp parallel for schedule(dynamic) num_threads(std::max(members, 1)) if (parallel)
    for (int i = 0; i < count; ++i) {
        if (stopped)
            continue;
        // An exception must not leave an OpenMP region, so it is caught inside the iteration.
        try {
            body(i);
        } catch (...) {
            failures[std::size_t(i)] = std::current_exception();
        }
        // Only a serial run writes stopped, so team threads never race on it; a team runs every
        // index and ignores stopAfter.
        if (!parallel && (failures[std::size_t(i)] || (stopAfter && stopAfter(i))))
            stopped = true;
    }
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace Tebik
