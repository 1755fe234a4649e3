#pragma once

// The mapped amplifiers of both generations, for callers that handle either.
#include "tebil/scenario/mappedamplifier.h"
#include "tebil/scenario/mappedamplifier2.h"
