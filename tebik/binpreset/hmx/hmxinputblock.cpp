#include "tebik/binpreset/hmx/hmxinputblock.h"
