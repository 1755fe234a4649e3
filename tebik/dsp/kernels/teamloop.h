#pragma once
// A loop over independent indices on a team of the OpenMP runtime.

#include <functional>

namespace Tebik {

/*!
 * body(i) for every i < count, on up to team threads of the parallel runtime
 * (never more than it allows, one inside a parallel region: those callers
 * already keep every thread busy). Each body writes only its own slot, so
 * the outcome is that of the serial loop. With stopAfter, a serial run skips
 * the rest once it returns true for a finished index. An exception leaves
 * after every body ended, the lowest index's.
 */
void forEachIndex(int count, int team, const std::function<void(int)> &body,
                  const std::function<bool(int)> &stopAfter = {});

} // namespace Tebik
