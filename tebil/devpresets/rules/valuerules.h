#pragma once

// What a value or child-count change of a developer preset sets in motion:
// type adaptations, lock propagation, stale FIRs, automatic pre-FIR delays,
// coupled items and the output delay.

#include "tebik/preset/tree/tiaddr.h"

#include <QVariant>

namespace Tebik {
class DPreset;
class PresetDescription;
} // namespace Tebik

namespace Tebil {

/*!
 * Writes value at address with every rule of a developer preset around the
 * write. True when the write, a write through a lock or the FIR latency copy
 * changed a value; what adaptations and follow-ups change does not count.
 */
bool setDeveloperValue(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                       const Tebik::TIAddr &address, const QVariant &value);
/*!
 * Before outputs are resized: rebuilds the crossover locks of devices without
 * per-input types and makes Auto-LCPM FIRs stale. The caller then resizes.
 */
void prepareDeveloperChildCount(Tebik::DPreset &preset, const QString &tag, int count);

/*!
 * Carries a change through one lock switch: switching the lock on makes its
 * requirements hold and copies the first locked value to all locked items;
 * a change of a locked item while the lock is on reaches all of them.
 * True when a locked item changed.
 */
bool propagateThroughLock(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                          const Tebik::TIAddr &changed, const Tebik::TIAddr &lock, const QVariant &value);

} // namespace Tebil
