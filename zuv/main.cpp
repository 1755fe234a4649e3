#include "tebik/dsp/openmpwaitpolicy.h"
#include "zuv/app/startup.h"

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    return Zuv::runApplication(argc, argv);
}
