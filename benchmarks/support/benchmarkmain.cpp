// Google Benchmark's own main(), run under OpenMP's passive wait policy so
// that parallel cases measure work rather than spinning idle threads.

#include "tebik/dsp/kernels/openmpwaitpolicy.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
