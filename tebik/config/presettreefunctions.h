#pragma once

// Copying, comparing, querying and changing parts of preset trees. Every
// write goes through DPreset::setValue without clamping.

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace Tebik {

class DPreset;
class TreeItem;

//! For each relative address r: target[targetBase + r] = source[sourceBase + r]
//! (context and matrix addresses included).
void copyValuesBetween(const DPreset &source, const TIAddr &sourceBase, DPreset &target, const TIAddr &targetBase,
                       const QList<TIAddr> &relative);
//! Every address of source matched by pattern gets source's value in target.
void copyPresetValuesUnder(const DPreset &source, DPreset &target, const TIBAList &pattern);
//! The children with tag of target's item at dstAddr become copies of those of source's item at srcAddr.
void copyChildren(const DPreset &source, const TIAddr &srcAddr, DPreset &target, const TIAddr &dstAddr,
                  const QString &tag);
/*!
 * Replaces the items of target matched by pattern with copies of the items of
 * source matched by it, each appended to its parent. When a parent is missing
 * in target, ChildNotFoundError is thrown before target is changed. The whole
 * change is bracketed by target's presetAboutToChange and presetChanged.
 */
void copyMatchingSubtrees(const DPreset &source, DPreset &target, const TIBAList &pattern);
/*!
 * Pairs the items matched in source and target by position; the children
 * with tag of each target item become copies of those of its source item.
 * Returns 0 for equal match counts, 1 when source has fewer, 2 when more.
 */
int copyChildrenMatching(const DPreset &source, DPreset &target, const TIBAList &pattern, const QString &tag);
//! Same matched addresses, and the items at them equal in depth.
bool presetsEqualUnder(const DPreset &a, const DPreset &b, const TIBAList &pattern);
//! True at the first matched value for which predicate holds.
bool anyValueMatches(const DPreset &preset, const TIBAList &pattern, const std::function<bool(const QVariant &)> &predicate);
//! The stored values of the matched tree items, in match order.
QVariantList valuesUnder(const DPreset &preset, const TIBAList &pattern);
//! Null for a null preset or the empty address, else the item or null.
TreeItem *treeItemAt(const DPreset *preset, const TIAddr &addr);
/*!
 * The value at addr as text (a string as it is, another value through the
 * meta-type system, empty when it does not convert); fallback for a null
 * preset, the empty address or an address the preset does not contain.
 */
QString presetValueText(const DPreset *preset, const TIAddr &addr, const QString &fallback);
/*!
 * The value at addr as a flag (false when it does not convert); fallback for
 * a null preset, the empty address or an address the preset does not contain.
 * Never throws.
 */
bool presetValueFlag(const DPreset *preset, const TIAddr &addr, bool fallback);
//! false, changing nothing, when the preset has no such address.
bool setPresetValueIfPresent(DPreset &preset, const TIAddr &addr, const QVariant &value);
void setAllValuesUnder(DPreset &preset, const TIBAList &pattern, const QVariant &value);
//! Binary value of /device/xover-type; 0 without preset or item.
int presetXoverType(const DPreset *preset);
//! Binary value of /device/samplerate, low 8 bits; 0 without preset or item.
int presetSampleRateCode(const DPreset *preset);
//! /device/input[*], /device/output[*]
TIBAList inputsAndOutputsPattern();
//! Number of "output" children of /device; throws ChildNotFoundError without a device item.
int deviceOutputCount(const DPreset &preset);

} // namespace Tebik
