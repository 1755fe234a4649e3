#pragma once

// The mapped amplifiers of both generations, for callers that handle either.
#include "tebil/scenario/mapping/mappedamplifier.h"
#include "tebil/scenario/mapping/mappedamplifier2.h"
