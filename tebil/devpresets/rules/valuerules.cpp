/*
 * Wraps a single write to a developer preset in the rules that keep the rest of the tree
 * consistent. setDeveloperValue runs them in a fixed order: adaptations that still need the old
 * value, lock propagation, the write itself, then stale FIRs, automatic delays, coupled items and
 * the output delay. The steps share one changed flag, which decides whether FIRs are reset and
 * what the caller gets back. prepareDeveloperChildCount is the counterpart for a change of the
 * output count and runs before the resize.
 */
#include "tebil/devpresets/rules/valuerules.h"

#include "tebil/devpresets/rules/dependentrules.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/lockgroups.h"
#include "tebil/devpresets/rules/prefirdelay.h"
#include "tebil/devpresets/rules/typeadaptation.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");
const QString kCrossoverFir = QStringLiteral("crossover-fir");
const QString kActive = QStringLiteral("active");
const QString kIsSpecial = QStringLiteral("is-special");

bool sameRate(double a, double b)
{
    // The tolerance is relative to the smaller rate: 48000 and 48000.00000001 differ by 1e-8,
    // which scales to 1e4 and counts as the same. If one rate is 0, only another 0 matches.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool flagAt(const Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    // A device without this item counts as having the flag off.
    const Tebik::TreeItem *item = preset.findItem(address);
    return item && item->value().toBool();
}

bool copyFirLatency(Tebik::DPreset &preset, const QVariant &value)
{
    bool changed = false;
    const QList<Tebik::TreeItem *> items =
        preset.items(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/fir-latency")));
    // setValue stands left of the || so that it runs for each output; the other way round, the
    // first change would stop the copying.
    for (Tebik::TreeItem *item : items)
        changed = item->setValue(value) || changed;
    return changed;
}

// Called while the tree still holds the old value at address, so the new one is available only
// through value.
void adaptBeforeWrite(Tebik::DPreset &preset, const Tebik::TIAddr &address, const QVariant &value, bool &changed)
{
    const QString &tag = address.last().tag;
    if (tag == QLatin1String("limiter-type")) {
        adaptToLimiterType(preset, address.parent(), enumValueOf(value));
    } else if (tag == QLatin1String("xover-type")) {
        adaptToXoverType(preset, enumValueOf(value));
    } else if (tag == QLatin1String("inputtype")) {
        const int type = enumValueOf(value);
        rebuildInputs(preset, address, type);
        rebuildXoverLocksForInputType(preset, address, type);
        // Runs last, so that the locks are judged against the rebuilt inputs and crossover locks.
        releaseInconsistentLocks(preset);
    } else if (tag == QLatin1String("samplerate")) {
        const double newRate = value.toDouble();
        // The old rate has to be read here; after the write it would be gone and the delays could
        // not be rescaled.
        const double oldRate = preset.value(address).toDouble();
        if (!sameRate(newRate, oldRate))
            rescaleDelays(preset, newRate, oldRate);
    } else if (tag == QLatin1String("fir-latency")) {
        // If address is one of the copied items, the later write finds the value already there, so
        // the change has to be recorded here.
        changed = copyFirLatency(preset, value) || changed;
    }
}

void invalidateFirs(Tebik::DPreset &preset, const Tebik::TIAddr &address, const QString &parentTag, int o)
{
    // The first matching case wins: once all FIRs are reset, the output's own FIR needs no
    // separate reset.
    if (invalidatesAllFirs(address))
        resetAllFirAlgorithms(preset);
    else if (address.last().tag == kActive && parentTag == kCrossoverFir)
        resetFirAlgorithm(preset, o, true);
    else if (invalidatesOutputFir(address))
        resetFirAlgorithm(preset, o, false);
}

void refreshAutoPreFirDelays(Tebik::DPreset &preset, const Tebik::TIAddr &address, int o)
{
    // Read after the write, so switching auto-pre-delay on already sees the flag set.
    if (!flagAt(preset, Tebik::TIAddr{kDevice, QStringLiteral("auto-pre-delay")}))
        return;
    if (affectsAllPreFirDelays(address)) {
        // A refresh can change the outputs through its own rules; count again each time.
        for (int i = 0; i < Tebik::deviceOutputCount(preset); ++i)
            updateAutoPreFirDelay(preset, i);
    } else if (affectsOutputPreFirDelay(address)) {
        updateAutoPreFirDelay(preset, o);
    }
}

void updateCoupledItems(Tebik::DPreset &preset, const Tebik::TIAddr &address, const QString &parentTag,
                        const QVariant &value, int o)
{
    const QString &tag = address.last().tag;
    const Tebik::TIAddr parent = address.parent();
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(o);
    if (tag == QLatin1String("order") || (tag == kIsSpecial && parentTag == QLatin1String("filter"))) {
        // The order comes from the tree, not from value, because value may be the is-special flag
        // that led here.
        raiseMaxOrder(preset, parent, preset.value(parent.child(QStringLiteral("order"))).toInt());
    } else if (tag == QLatin1String("max-order")) {
        limitOrder(preset, parent, value.toInt());
    } else if (tag == kActive && parentTag == kCrossoverFir && !value.toBool()) {
        // Switching the crossover FIR off sets that output's pre-FIR delay to 0.
        preset.setValue(output.child(QStringLiteral("pre-fir-delay")), 0, false);
    } else if (tag == kIsSpecial && parentTag == kOutput && !value.toBool()) {
        preset.setValue(output.child(QStringLiteral("iirs-configurable")), false, false);
        preset.setValue(output.child(QStringLiteral("limiter-configurable")), false, false);
    } else if (tag == QLatin1String("iirs-configurable")) {
        setOutputIirsSpecial(preset, o, value.toBool());
    }
}

} // namespace

bool propagateThroughLock(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                          const Tebik::TIAddr &changed, const Tebik::TIAddr &lock, const QVariant &value)
{
    const Tebik::TIBAList items = lockedItems(lock, preset);
    // The lock's new state is taken from value because setDeveloperValue writes the lock itself
    // only after this call.
    if (changed == lock && value.toBool()) {
        const QList<LockRequirement> requirements = lockRequirements(lock, preset);
        for (const LockRequirement &requirement : requirements)
            writeDeveloperValue(description, preset, requirement.address, requirement.value);
        const QList<Tebik::TIAddr> locked = preset.addresses(items);
        // With no locked item in this preset there is no first value to copy.
        if (locked.isEmpty())
            return false;
        // The first address in the list is the source: locked values 3, 5 and 7 all become 3.
        return writeDeveloperValues(description, preset, items, preset.value(locked.first()));
    }
    if (items.matches(changed) && preset.value(lock).toBool())
        return writeDeveloperValues(description, preset, items, value);
    return false;
}

bool setDeveloperValue(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                       const Tebik::TIAddr &address, const QVariant &value)
{
    // The rules below look at the last element of the address, which an empty one does not have.
    if (address.isEmpty())
        return writeDeveloperValue(description, preset, address, value);

    const QString parentTag = address.size() > 1 ? address.parent().last().tag : QString();
    const int o = address.tagIndex(kOutput);
    bool changed = false;

    adaptBeforeWrite(preset, address, value, changed);

    // Collected after adaptBeforeWrite, since a new input type can rebuild the locks.
    const QList<Tebik::TIAddr> locks = preset.addresses(lockPatterns);
    for (const Tebik::TIAddr &lock : locks) {
        if (propagateThroughLock(description, preset, address, lock, value)) {
            resetAllFirAlgorithms(preset);
            changed = true;
        }
    }

    // The write comes first in the || so that it still runs when a lock has already changed
    // something.
    changed = writeDeveloperValue(description, preset, address, value) || changed;

    if (changed)
        invalidateFirs(preset, address, parentTag, o);
    // This and the next step run even if nothing changed; only the FIR reset depends on the flag.
    refreshAutoPreFirDelays(preset, address, o);
    updateCoupledItems(preset, address, parentTag, value, o);

    const QString &tag = address.last().tag;
    if (tag == QLatin1String("pre-fir-delay") || tag == QLatin1String("post-fir-delay"))
        syncOutputDelay(preset, o, 0.0);
    return changed;
}

void prepareDeveloperChildCount(Tebik::DPreset &preset, const QString &tag, int count)
{
    if (tag != kOutput)
        return;
    const Tebik::TIAddr firstInputType{kDevice, QStringLiteral("input"), QStringLiteral("inputtype")};
    // Without input types, each of the count future outputs gets type 0, so 4 outputs give {0, 0,
    // 0, 0}. The new count is used because the resize is still to come.
    if (!preset.description()->isValidAddress(firstInputType)) {
        QList<int> sameType;
        for (int i = 0; i < count; ++i)
            sameType.append(0);
        rebuildXoverLocks(preset, sameType);
        releaseInconsistentLocks(preset);
    }
    const Tebik::TreeItem *xoverType = preset.findItem(Tebik::TIAddr{kDevice, QStringLiteral("xover-type")});
    if (xoverType && enumValueOf(xoverType->value()) == XoverFirAutoLcpm)
        resetAllFirAlgorithms(preset);
}

} // namespace Tebil
