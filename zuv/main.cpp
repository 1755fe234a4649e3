/*
 * Requires passive OpenMP waiting first, then runs the application and returns its result.
 */
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "zuv/app/startup.h"

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    return Zuv::runApplication(argc, argv);
}
