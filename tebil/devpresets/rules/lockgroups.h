#pragma once

// Which items each lock switch of a developer preset ties together, and the
// consistency test of the switches that are on.

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QVariant>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

//! A value an item must hold while a lock is on.
struct LockRequirement
{
    Tebik::TIAddr address;
    QVariant value;
};

/*!
 * The items a lock switch ties together: all target delays, all target SPLs,
 * or the crossover edge between the two outputs of the switch's
 * xover-lock group (read from its output-map[0] and output-map[1]); none
 * when a map holds no output (-1).
 */
Tebik::TIBAList lockedItems(const Tebik::TIAddr &lock, const Tebik::DPreset &preset);
//! For a crossover lock: the upper output's crossover FIR must not be low-pass-only.
QList<LockRequirement> lockRequirements(const Tebik::TIAddr &lock, const Tebik::DPreset &preset);

//! The switches that are on while their items differ at storage resolution,
//! match nothing, or break a requirement; in lockPatterns order.
QList<Tebik::TIAddr> inconsistentLocks(const Tebik::DPreset &preset);
//! One issue {RuleViolation, [switch]} per inconsistent lock.
void appendLockIssues(const Tebik::DPreset &preset, QList<Tebik::PresetIssue> &issues);
//! Switches every inconsistent lock off (tree writes, no lock propagation).
void releaseInconsistentLocks(Tebik::DPreset &preset);

} // namespace Tebil
