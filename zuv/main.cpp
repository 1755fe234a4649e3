#include "zuv/app/startup.h"

int main(int argc, char **argv)
{
    return Zuv::runApplication(argc, argv);
}
