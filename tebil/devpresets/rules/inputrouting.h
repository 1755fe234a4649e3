#pragma once

// Which inputs feed which outputs of a developer preset, by input type.

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QSet>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

//! The types an input of this type can feed: itself, plus the sum of its pair
//! for the five pairs User, Analog, AES, Dante 1/2 and Dante 3/4.
QSet<int> compatibleInputTypes(int type);
//! The basic types a combined type is made of (none for Off).
QSet<int> memberInputTypes(int type);
/*!
 * False when the preset lacks a or b; true when a has no inputtype; else
 * whether a's input type can feed b's.
 */
bool inputTypesCompatible(const Tebik::DPreset &preset, const Tebik::TIAddr &a, const Tebik::TIAddr &b);
//! The inputs feeding an output: /device/input[0] for the single-input types
//! 2000, 2100 and 4000, inputsFeedingOutputByType for 6401 and 6500, else none.
QList<Tebik::TIAddr> inputsFeedingOutput(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
/*!
 * For every member of the output's input type, the first input of that type,
 * in ascending input order. A member no input provides is logged and left
 * out. Throws TreeItemDataOutOfRange for an input type outside 0..39.
 */
QList<Tebik::TIAddr> inputsFeedingOutputByType(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! The outputs whose input type the input's type can feed, in output order;
//! every output when the input has no input type.
QList<Tebik::TIAddr> outputsFedByInput(const Tebik::DPreset &preset, const Tebik::TIAddr &input);

} // namespace Tebil
