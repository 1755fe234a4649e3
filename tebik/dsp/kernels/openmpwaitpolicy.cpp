#include "tebik/dsp/kernels/openmpwaitpolicy.h"

#include <cstdlib>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace Tebik {

namespace {
// Rounds of GNU OpenMP's spin loop before a waiting thread sleeps: about a third of a millisecond
// on the 8-core development machine (14 ns a round).
constexpr const char *kShortSpin = "20000";
} // namespace

void requirePassiveOpenMpWait(char **argv)
{
#if defined(__linux__)
    if (argv == nullptr || std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0)
        return;
    const bool spinSet = std::getenv("GOMP_SPINCOUNT") == nullptr && ::setenv("GOMP_SPINCOUNT", kShortSpin, 1) == 0;
    ::execv("/proc/self/exe", argv);
    // Not run again: this process keeps the policy its runtime already read.
    ::unsetenv("OMP_WAIT_POLICY");
    if (spinSet)
        ::unsetenv("GOMP_SPINCOUNT");
#else
    (void)argv;
#endif
}

} // namespace Tebik
