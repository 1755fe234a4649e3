#include "tebik/dsp/openmpwaitpolicy.h"

#include <cstdlib>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace Tebik {

void requirePassiveOpenMpWait(char **argv)
{
#if defined(__linux__)
    if (argv == nullptr || std::getenv("OMP_WAIT_POLICY") != nullptr)
        return;
    if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not run again: this process keeps the policy its runtime already read.
    ::unsetenv("OMP_WAIT_POLICY");
#else
    (void)argv;
#endif
}

} // namespace Tebik
