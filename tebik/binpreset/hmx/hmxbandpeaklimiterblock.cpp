#include "tebik/binpreset/hmx/hmxbandpeaklimiterblock.h"
