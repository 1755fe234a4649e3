// Started by the OpenMP wait-policy test: begins as the application's main()
// does and uses the OpenMP runtime, which prints the settings it read on the
// standard error when OMP_DISPLAY_ENV asks.

#include "tebik/dsp/kernels/openmpwaitpolicy.h"

#include <omp.h>

#include <cstdio>

int main(int, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    std::printf("%d\n", omp_get_max_threads());
    return 0;
}
