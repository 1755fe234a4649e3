#include "tebik/binpreset/hmxbandrmslimiterblock.h"
