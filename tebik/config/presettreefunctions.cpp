/*
 * Resolves patterns and addresses in preset trees, then reads, compares, clones or overwrites what
 * they match. Value functions write through setValue, while the subtree functions delete matched
 * items or their children and append clones in their place. The two pattern-based subtree copies
 * work from a clone when source and target are the same preset. The query helpers that take a
 * preset pointer accept null and answer with a fallback, zero or null.
 */
#include "tebik/config/presettreefunctions.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/util/exception.h"

#include <QSet>

#include <memory>

namespace Tebik {

namespace {

const QString kDevice = QStringLiteral("device");

// Deletes items without structure signals; an item inside another one of
// the list goes with its ancestor.
void deleteItems(const QList<TreeItem *> &items)
{
    const QSet<TreeItem *> all(items.cbegin(), items.cend());
    QList<TreeItem *> outermost;
    for (TreeItem *item : items) {
        // The ancestors are walked before anything is deleted, because a parent takes its children
        // with it. With an input and one of its own children in the list, only the input is kept
        // for deletion.
        bool nested = false;
        for (const TreeItem *up = item->parentItem(); up && !nested; up = up->parentItem())
            nested = all.contains(const_cast<TreeItem *>(up));
        // The second test drops duplicates, as an item listed twice would otherwise be deleted
        // twice.
        if (!nested && !outermost.contains(item))
            outermost.append(item);
    }
    for (TreeItem *item : qAsConst(outermost))
        delete item;
}

// Deletes the matches in target, then appends a clone of each source match under the same parent
// address. The two presets must differ, or the deletion would remove the items to be cloned. A
// missing parent throws after the deletion has happened, which is why copyMatchingSubtrees tries
// this on a copy first.
void replaceMatchingSubtrees(const DPreset &source, DPreset &target, const TIBAList &pattern)
{
    deleteItems(target.items(pattern));
    const QList<TIAddr> addresses = source.addresses(pattern);
    for (const TIAddr &a : addresses)
        target.item(a.parent())->appendChild(source.item(a)->clone());
}

// Recurses along the child specs of a, so b is expected to follow the same description. Children
// are paired by position within their tag: two siblings with different values that have swapped
// places make the trees unequal.
bool equalInDepth(const TreeItem &a, const TreeItem &b)
{
    const QList<TreeItemDescription::ChildSpec> &specs = a.description()->childSpecs();
    // An item whose description has no child specs is a leaf, and its value alone decides.
    if (specs.isEmpty())
        return a.hasValue(b.value());
    for (const TreeItemDescription::ChildSpec &spec : specs) {
        if (!spec.child)
            continue;
        const QString tag = spec.child->xmlTag();
        const QList<TreeItem *> ka = a.children(tag);
        const QList<TreeItem *> kb = b.children(tag);
        if (ka.size() != kb.size())
            return false;
        for (int i = 0; i < ka.size(); ++i) {
            if (!equalInDepth(*ka.at(i), *kb.at(i)))
                return false;
        }
    }
    return true;
}

int deviceChildBinaryValue(const DPreset *preset, const QString &tag)
{
    if (!preset)
        return 0;
    const TreeItem *item = preset->findItem(TIAddr{kDevice, tag});
    return item ? item->description()->binaryValue(item->value()) : 0;
}

} // namespace

void copyValuesBetween(const DPreset &source, const TIAddr &sourceBase, DPreset &target, const TIAddr &targetBase,
                       const QList<TIAddr> &relative)
{
    // Each value is written before the next one is read. If both sides are the same preset and the
    // ranges overlap, later reads therefore see values written earlier in the list.
    for (const TIAddr &r : relative)
        target.setValue(targetBase + r, source.value(sourceBase + r));
}

void copyPresetValuesUnder(const DPreset &source, DPreset &target, const TIBAList &pattern)
{
    // Empty base addresses make the relative addresses absolute. They are collected from source,
    // so matches that exist just in target keep their values.
    copyValuesBetween(source, TIAddr(), target, TIAddr(), source.addresses(pattern));
}

void copyChildren(const DPreset &source, const TIAddr &srcAddr, DPreset &target, const TIAddr &dstAddr,
                  const QString &tag)
{
    target.item(dstAddr)->replaceChildren(tag, source.item(srcAddr)->children(tag));
}

void copyMatchingSubtrees(const DPreset &source, DPreset &target, const TIBAList &pattern)
{
    // Without the clone, deleting the matches in target would leave source with nothing to copy.
    if (&source == &target) {
        const std::unique_ptr<DPreset> copy = source.clone();
        copyMatchingSubtrees(*copy, target, pattern);
        return;
    }
    // A rehearsal on a silent copy finds a missing parent before anything of
    // target is deleted.
    {
        const std::unique_ptr<DPreset> rehearsal = target.clone();
        replaceMatchingSubtrees(source, *rehearsal, pattern);
    }
    // Emitted after the rehearsal has succeeded, so a missing parent does not leave listeners with
    // a presetAboutToChange that has no matching presetChanged.
    Q_EMIT target.presetAboutToChange();
    replaceMatchingSubtrees(source, target, pattern);
    Q_EMIT target.presetChanged();
}

int copyChildrenMatching(const DPreset &source, DPreset &target, const TIBAList &pattern, const QString &tag)
{
    // Deleting target's children must not take the source's with them.
    if (&source == &target) {
        const std::unique_ptr<DPreset> copy = source.clone();
        return copyChildrenMatching(*copy, target, pattern, tag);
    }
    const QList<TreeItem *> s = source.items(pattern);
    const QList<TreeItem *> t = target.items(pattern);
    // With 3 matches in source and 5 in target the result is 1: the first three pairs are copied,
    // and the last two target items keep their children.
    const int result = s.size() < t.size() ? 1 : (s.size() > t.size() ? 2 : 0);
    for (int i = 0; i < qMin(s.size(), t.size()); ++i) {
        deleteItems(t.at(i)->children(tag));
        const QList<TreeItem *> kids = s.at(i)->children(tag);
        for (const TreeItem *kid : kids)
            t.at(i)->appendChild(kid->clone());
    }
    return result;
}

bool presetsEqualUnder(const DPreset &a, const DPreset &b, const TIBAList &pattern)
{
    const QList<TIAddr> listA = a.addresses(pattern);
    const QList<TIAddr> listB = b.addresses(pattern);
    if (listA.size() != listB.size())
        return false;
    // Matches are compared in order. Once this loop has passed, every address in listA also exists
    // in b, so the lookups below find an item on both sides. Two empty match lists count as equal.
    for (int i = 0; i < listA.size(); ++i) {
        if (listA.at(i) != listB.at(i))
            return false;
    }
    for (const TIAddr &x : listA) {
        if (!equalInDepth(*a.item(x), *b.item(x)))
            return false;
    }
    return true;
}

bool anyValueMatches(const DPreset &preset, const TIBAList &pattern, const std::function<bool(const QVariant &)> &predicate)
{
    // The values are collected before the first test, so the predicate works on copies and not on
    // the live tree. Without a match the answer is false.
    const QVariantList values = valuesUnder(preset, pattern);
    for (const QVariant &v : values) {
        if (predicate(v))
            return true;
    }
    return false;
}

QVariantList valuesUnder(const DPreset &preset, const TIBAList &pattern)
{
    QVariantList values;
    const QList<TreeItem *> items = preset.items(pattern);
    for (const TreeItem *item : items)
        values.append(item->value());
    return values;
}

TreeItem *treeItemAt(const DPreset *preset, const TIAddr &addr)
{
    if (!preset || addr.isEmpty())
        return nullptr;
    return preset->findItem(addr);
}

QString presetValueText(const DPreset *preset, const TIAddr &addr, const QString &fallback)
{
    if (!preset || addr.isEmpty() || !preset->contains(addr))
        return fallback;
    const QVariant value = preset->value(addr);
    if (value.userType() == QMetaType::QString)
        return value.toString();
    return value.canConvert<QString>() ? value.toString() : QString();
}

bool presetValueFlag(const DPreset *preset, const TIAddr &addr, bool fallback)
{
    if (!preset || addr.isEmpty())
        return fallback;
    // An Exception raised while looking up or reading the address turns into the fallback here,
    // whereas presetValueText lets it through to the caller.
    try {
        if (!preset->contains(addr))
            return fallback;
        const QVariant value = preset->value(addr);
        return value.canConvert<bool>() && value.toBool();
    } catch (const Exception &) {
        return fallback;
    }
}

bool setPresetValueIfPresent(DPreset &preset, const TIAddr &addr, const QVariant &value)
{
    if (!preset.contains(addr))
        return false;
    preset.setValue(addr, value);
    return true;
}

void setAllValuesUnder(DPreset &preset, const TIBAList &pattern, const QVariant &value)
{
    // The pattern is resolved once before the first write, so the writes cannot alter which
    // addresses are visited.
    const QList<TIAddr> addresses = preset.addresses(pattern);
    for (const TIAddr &a : addresses)
        preset.setValue(a, value);
}

int presetXoverType(const DPreset *preset)
{
    return deviceChildBinaryValue(preset, QStringLiteral("xover-type"));
}

int presetSampleRateCode(const DPreset *preset)
{
    // The mask brings the code into the range 0 to 255; a binary value of -1 would come out as
    // 255.
    return deviceChildBinaryValue(preset, QStringLiteral("samplerate")) & 0xFF;
}

TIBAList inputsAndOutputsPattern()
{
    // One string carries both patterns, separated by the comma, so callers can handle inputs and
    // outputs in a single pass.
    return TIBAList::fromString(QStringLiteral("/device/input[*],/device/output[*]"));
}

int deviceOutputCount(const DPreset &preset)
{
    return preset.childCount(TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
}

} // namespace Tebik
