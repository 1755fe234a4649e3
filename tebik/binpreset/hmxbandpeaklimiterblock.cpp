#include "tebik/binpreset/hmxbandpeaklimiterblock.h"
