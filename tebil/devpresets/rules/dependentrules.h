#pragma once

// Small rules that keep dependent items of a developer preset consistent, and
// the classifiers that tell which follow-up work a changed address needs.

#include "tebik/preset/tree/tiaddr.h"

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * Scales the post-FIR delays (and, with automatic pre-delay off, the pre-FIR
 * delays) by newRate / oldRate, rounding down (tree writes), then refreshes
 * every output's delay for newRate. A rate of 0 or one that is not finite
 * leaves the delays as they are.
 */
void rescaleDelays(Tebik::DPreset &preset, double newRate, double oldRate);
//! On a user-controllable filter, raises max-order to the even order at or
//! above order when it is below it and the result is a listed max-order.
void raiseMaxOrder(Tebik::DPreset &preset, const Tebik::TIAddr &filter, int order);
//! On a user-controllable filter, lowers the order to a new max-order below it.
void limitOrder(Tebik::DPreset &preset, const Tebik::TIAddr &filter, int maxOrder);
/*!
 * Fits the order that belongs to a characteristic item (the sibling "order"
 * with the same index) to the characteristic: Bessel allows at most 10,
 * Linkwitz-Riley only even orders. Preset writes.
 */
void coupleOrderToCharacteristic(Tebik::DPreset &preset, const Tebik::TIAddr &characteristic, int value);
//! Sets is-special of every EQ and filter of output i (preset writes).
void setOutputIirsSpecial(Tebik::DPreset &preset, int i, bool flag);

//! The change moves every automatic pre-FIR delay.
bool affectsAllPreFirDelays(const Tebik::TIAddr &address);
//! The change moves the automatic pre-FIR delay of the address's output.
bool affectsOutputPreFirDelay(const Tebik::TIAddr &address);
//! The change makes every designed crossover FIR stale.
bool invalidatesAllFirs(const Tebik::TIAddr &address);
//! The change makes the address's output's designed crossover FIR stale.
bool invalidatesOutputFir(const Tebik::TIAddr &address);

//! Patterns of the items whose recommended range depends on the changed address.
Tebik::TIBAList developerRangeDependents(const Tebik::TIAddr &changed);

} // namespace Tebil
