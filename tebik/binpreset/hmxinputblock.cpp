#include "tebik/binpreset/hmxinputblock.h"
