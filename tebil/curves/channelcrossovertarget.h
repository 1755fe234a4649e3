#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <memory>
#include <vector>

namespace Tebik {
class ChannelCrossoverTarget;
class DPreset;
class Filter;
} // namespace Tebik

namespace Tebil {

class MeasurementListModel;

/*!
 * The first /device/xover-lock[k] whose output-map[1 - side] holds the
 * output: side 0 finds the lock where the output is the upper member, side 1
 * the one where it is the lower. The empty address when there is none.
 */
Tebik::TIAddr findXoverLock(const Tebik::DPreset &preset, int output, int side);
//! /device/output[p]/crossover-fir of the lock's output-map[side] (side 0, else 1).
Tebik::TIAddr xoverLockPartnerFirAddr(const Tebik::DPreset &preset, const Tebik::TIAddr &lock, int side);
/*!
 * One filter per input, in input order: its global FIR target's active EQ
 * bands and measured target curve (scaled by the offset gain), or a bypass
 * when the input has no global FIR target.
 */
std::vector<std::shared_ptr<Tebik::Filter>> makeInputTargetFilters(const Tebik::DPreset &preset,
                                                                   const MeasurementListModel *targetCurves);
/*!
 * The crossover target of output i: its own band, widened towards the
 * neighbours it overlaps with through active crossover locks, times the
 * target of the first input feeding it. An input number beyond inputTargets
 * throws std::out_of_range.
 */
std::unique_ptr<Tebik::ChannelCrossoverTarget>
makeChannelCrossoverTarget(Tebik::DPreset *preset, int output,
                           const std::vector<std::shared_ptr<Tebik::Filter>> &inputTargets);

} // namespace Tebil
