/*
 * Finds lock switches that are on although the items they tie together disagree, then reports them
 * or turns them off. isConsistent resolves a switch twice: lockedItems gives the items that must
 * be equal, and lockRequirements gives items that must hold a fixed value. inconsistentLocks
 * applies this to the switches that are on, and its list feeds both the reporting and the
 * releasing function. Reporting leaves the preset unchanged; releasing writes to it.
 */
#include "tebil/devpresets/rules/lockgroups.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <optional>

namespace Tebil {

namespace {

const QString kOutputMap = QStringLiteral("output-map");

// The value as the device stores it, so that values equal at the item's
// resolution compare equal; none for a value the item cannot hold.
std::optional<int> encodedValue(const Tebik::TreeItem &item)
{
    try {
        return item.description()->binaryValue(item.value());
    } catch (const Tebik::IllegalItemData &) {
        // Other exception types are not caught here and reach the caller.
        return std::nullopt;
    }
}

bool itemsDiffer(const QList<Tebik::TreeItem *> &items)
{
    // Needs a non-empty list for first(); isConsistent tests that beforehand.
    const std::optional<int> first = encodedValue(*items.first());
    for (const Tebik::TreeItem *item : items) {
        const std::optional<int> value = encodedValue(*item);
        // An unencodable value counts as a difference, even if no item in the list can be encoded.
        // A single encodable item is compared with itself and passes.
        if (!first || !value || *value != *first)
            return true;
    }
    return false;
}

bool isConsistent(const Tebik::TIAddr &lock, const Tebik::DPreset &preset)
{
    const QList<Tebik::TreeItem *> items = preset.items(lockedItems(lock, preset));
    // A switch that ties nothing together cannot hold.
    if (items.isEmpty() || itemsDiffer(items))
        return false;
    const QList<LockRequirement> requirements = lockRequirements(lock, preset);
    for (const LockRequirement &requirement : requirements) {
        // A required item that the preset lacks breaks the lock just as a wrong value does.
        if (!preset.contains(requirement.address) || preset.value(requirement.address) != requirement.value)
            return false;
    }
    return true;
}

} // namespace

Tebik::TIBAList lockedItems(const Tebik::TIAddr &lock, const Tebik::DPreset &preset)
{
    if (lock.isEmpty())
        return {};
    const QString &tag = lock.last().tag;
    // These two switches tie one item across all outputs, so they return before the output-map of
    // a crossover group is read.
    if (tag == QLatin1String("delay-locked") || tag == QLatin1String("spl-locked")) {
        const QString item = tag == QLatin1String("delay-locked") ? QStringLiteral("target-delay")
                                                                  : QStringLiteral("target-spl");
        return Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard(),
                               QStringLiteral("crossover-fir"), item};
    }
    const Tebik::TIAddr group = lock.parent();
    const int low = preset.value(group.child(kOutputMap, 0)).toInt();
    const int high = preset.value(group.child(kOutputMap, 1)).toInt();
    // -1 means "no output"; as a pattern index it would match every output.
    if (low < 0 || high < 0)
        return {};
    if (tag == QLatin1String("frequency-locked"))
        return crossoverEdgePatterns(QStringLiteral("frequency"), low, high);
    if (tag == QLatin1String("order-locked"))
        return crossoverEdgePatterns(QStringLiteral("order"), low, high);
    if (tag == QLatin1String("characteristic-locked"))
        return crossoverEdgePatterns(QStringLiteral("characteristic"), low, high);
    // An unknown tag ties nothing together, so isConsistent rejects such a switch if it is on.
    return {};
}

QList<LockRequirement> lockRequirements(const Tebik::TIAddr &lock, const Tebik::DPreset &preset)
{
    if (!lock.containsTag(QStringLiteral("xover-lock")))
        return {};
    // For the frequency, order and characteristic switches, isConsistent arrives here only after
    // lockedItems has found items, so high is not -1 on that path.
    const int high = preset.value(lock.parent().child(kOutputMap, 1)).toInt();
    return {LockRequirement{
        Tebik::deviceOutputAddr(high).child(QStringLiteral("crossover-fir")).child(QStringLiteral("low-pass-only")),
        false}};
}

QList<Tebik::TIAddr> inconsistentLocks(const Tebik::DPreset &preset)
{
    QList<Tebik::TIAddr> result;
    const QList<Tebik::TIAddr> locks = preset.addresses(lockPatterns);
    for (const Tebik::TIAddr &lock : locks) {
        // A switch that is off is skipped, since its items are free to differ.
        if (preset.value(lock).toBool() && !isConsistent(lock, preset))
            result.append(lock);
    }
    return result;
}

void appendLockIssues(const Tebik::DPreset &preset, QList<Tebik::PresetIssue> &issues)
{
    const QList<Tebik::TIAddr> locks = inconsistentLocks(preset);
    for (const Tebik::TIAddr &lock : locks)
        issues.append(Tebik::PresetIssue{Tebik::PresetIssue::RuleViolation, {lock}});
}

void releaseInconsistentLocks(Tebik::DPreset &preset)
{
    // The list is complete before the first switch is turned off, so these writes cannot affect
    // which locks are judged inconsistent.
    const QList<Tebik::TIAddr> locks = inconsistentLocks(preset);
    for (const Tebik::TIAddr &lock : locks)
        preset.item(lock)->setValue(false);
}

} // namespace Tebil
