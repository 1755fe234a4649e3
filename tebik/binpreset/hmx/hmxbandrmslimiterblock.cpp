#include "tebik/binpreset/hmx/hmxbandrmslimiterblock.h"
