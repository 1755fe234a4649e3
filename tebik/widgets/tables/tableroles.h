#pragma once

// The roles are data-model conventions that models below the widget layer
// answer too, so they live in the preset core.
#include "tebik/preset/util/tableroles.h"
