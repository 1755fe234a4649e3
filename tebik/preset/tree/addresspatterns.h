#pragma once

#include "tebik/preset/tree/tiaddr.h"

// Fixed preset addresses and address pattern lists, built before main. Readers
// in other units must not use them from their own static initialisers.

namespace Tebik {

extern const TIBAList outputInputRefPattern;
extern const TIBAList inputTypePattern;
extern const TIBAList inputsPattern;
extern const TIAddr inputFirAddress;

// Developer preset description rules.
extern const TIBAList lockFlagPatterns;
extern const TIBAList devPresetValidationPatterns;

// User presets against their base presets.
extern const TIBAList userPresetChannelPatterns;
extern const TIBAList userPresetValuePatterns;
extern const TIBAList userPresetStructurePatterns;

// What each Designer tab takes over from another preset: leaf values below the
// value patterns, whole subtrees for the subtree patterns.
extern const TIBAList basicTabValuePatterns;
extern const TIBAList basicTabSubtreePatterns;
extern const TIBAList crossoverTabValuePatterns;
extern const TIBAList crossoverTabSubtreePatterns;
extern const TIBAList eqTabValuePatterns;
extern const TIBAList inputTabValuePatterns;
extern const TIBAList limiterTabValuePatterns;
extern const TIBAList limiterTabSubtreePatterns;

} // namespace Tebik
