#pragma once

// The automatic pre-FIR delay, the reset of stale crossover FIRs and the
// rebuilding of inputs and crossover locks from the outputs' input types.

#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * The pre-FIR delay that aligns output i's crossover FIR with its target
 * latency: the target less the measurement's own delay (without the
 * microphone distance) and half the FIR length, never below 0.
 */
DelayValue autoPreFirDelay(const Tebik::DPreset &preset, int output);
/*!
 * Writes autoPreFirDelay as samples into output i's pre-fir-delay through
 * DPreset::setValue (even counts except in type 4000), for an active
 * crossover FIR that is designed here (algorithm id 0, 4 or 253).
 */
void updateAutoPreFirDelay(Tebik::DPreset &preset, int output);
//! A pre-FIR delay in samples rounded half away from zero, to an even count
//! except in configuration type 4000.
int roundedPreFirDelay(int configType, double samples);
//! Sets output i's FIR algorithm id to 0 when force is set or it is 4 (tree write).
void resetFirAlgorithm(Tebik::DPreset &preset, int output, bool force);
//! Sets every FIR algorithm id 4 to 0 (tree writes).
void resetAllFirAlgorithms(Tebik::DPreset &preset);

/*!
 * Makes the inputs the sorted members of the outputs' input types, the
 * output at changed taking newType. When no output yields a member (all
 * outputs Off) the inputs stay as they are.
 */
void rebuildInputs(Tebik::DPreset &preset, const Tebik::TIAddr &changed, int newType);
//! rebuildXoverLocks with the type of the output changed lies under replaced by newType.
void rebuildXoverLocksForInputType(Tebik::DPreset &preset, const Tebik::TIAddr &changed, int newType);
//! One crossover lock from each output to the next output of the same input type (Off never locked).
void rebuildXoverLocks(Tebik::DPreset &preset, const QList<int> &outputTypes);

} // namespace Tebil
