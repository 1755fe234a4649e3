/*
 * Keeps the item descriptions of one preset type by xml tag and applies the default rules for
 * changing and checking a preset. Filling has an order: inheritFrom needs an empty map, and
 * connectChild needs both tags entered before. The rule methods are const and work on the preset
 * passed in, finding the item by address and taking the limits from its description.
 */
#include "tebik/preset/tree/presetdescription.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebik {

namespace {

// Reports an item before its children and descends even below an invalid one, so a single pass
// finds every invalid value.
void collectInvalid(const DPreset *preset, const TreeItem *item, QList<PresetIssue> &issues)
{
    if (!item->hasValidValue())
        issues.append(PresetIssue{0, {preset->address(item)}});
    for (const TreeItem *kid : item->childItems())
        collectInvalid(preset, kid, issues);
}

} // namespace

PresetDescription::PresetDescription(const HardwareConfig *hardwareConfiguration)
    : mHardwareConfiguration(hardwareConfiguration)
{
}

PresetDescription::~PresetDescription() = default;

bool PresetDescription::setValue(DPreset *preset, const TIAddr &address, const QVariant &value) const
{
    TreeItem *item = preset->item(address);
    // Checked before storing, so a refused value leaves the item as it was. The empty address has
    // no last element to name in the error, hence the root's own tag.
    if (!item->description()->isValidValue(value))
        throw IllegalItemData(value, address.isEmpty() ? item->xmlTag() : address.last().tag);
    return item->setValue(value);
}

void PresetDescription::setChildCount(DPreset *preset, const TIAddr &address, const QString &tag, int count) const
{
    preset->item(address)->setChildCount(tag, count);
    // Must follow the resize, because the matrix is read again from the device item and has to see
    // the new inputs or outputs.
    if (mHasRoutingMatrix && address == TIAddr{QStringLiteral("device")}
        && (tag == QLatin1String("output") || tag == QLatin1String("input"))) {
        preset->matrix()->readFromTreeItem(preset->deviceItem());
    }
}

QList<PresetIssue> PresetDescription::validate(const DPreset *preset) const
{
    QList<PresetIssue> issues;
    collectInvalid(preset, preset->root(), issues);
    return issues;
}

std::pair<double, double> PresetDescription::recommendedRange(const DPreset *, const TIAddr &address) const
{
    // Only the last tag counts, so all items of one tag share a range whatever their index or
    // parents.
    return valueRange(address.isEmpty() ? mRootTag : address.last().tag);
}

TIBAList PresetDescription::recommendedRangeDependents(const TIAddr &) const
{
    return TIBAList();
}

TreeItemDescription *PresetDescription::addItemDescription(const QString &name, const QString &xmlTag, int type)
{
    // Inherited tags are in the map too, so an heir can't redefine an item of its base.
    if (mItemDescriptions.contains(xmlTag))
        throw PresetDescriptionError(mName, QStringLiteral("Duplicate definition of %1").arg(xmlTag));
    auto description = std::make_shared<TreeItemDescription>(name, xmlTag, type);
    mItemDescriptions.insert(xmlTag, description);
    return description.get();
}

void PresetDescription::connectChild(const QString &parentTag, const QString &childTag, int minElements,
                                     int maxElements)
{
    if (parentTag == childTag)
        throw PresetDescriptionError(mName, QStringLiteral("Can't connect %1 to itself").arg(childTag));
    TreeItemDescription *parent = itemDescription(parentTag);
    const TreeItemDescription *child = itemDescription(childTag);
    if (!parent || !child) {
        throw PresetDescriptionError(
            mName, QStringLiteral("Can't add <child> %1 to <parent> %2.").arg(childTag, parentTag));
    }
    parent->addChild(child, minElements, maxElements);
}

void PresetDescription::inheritFrom(const PresetDescription &base)
{
    if (!mItemDescriptions.isEmpty()) {
        throw PresetDescriptionError(mName,
                                     QStringLiteral("inheritFrom can't be called after descriptions are assigned"));
    }
    // Copies the shared pointers, not the descriptions, so base and heir refer to the same
    // objects. Name and hardware configuration stay the heir's own.
    if (&base != this)
        mItemDescriptions = base.mItemDescriptions;
    mRootTag = base.mRootTag;
    mHasRoutingMatrix = base.mHasRoutingMatrix;
}

TreeItemDescription *PresetDescription::itemDescription(const QString &tag) const
{
    const auto it = mItemDescriptions.constFind(tag);
    return it == mItemDescriptions.constEnd() ? nullptr : it.value().get();
}

int PresetDescription::maxChildren(const QString &parentTag, const QString &childTag) const
{
    const TreeItemDescription *parent = itemDescription(parentTag);
    return parent ? parent->childSpec(childTag).maxElements : 0;
}

std::pair<double, double> PresetDescription::valueRange(const QString &tag) const
{
    const TreeItemDescription *d = itemDescription(tag);
    if (!d)
        throw PresetDescriptionError(mName, QStringLiteral("Unknown item %1").arg(tag));
    return {d->minimum, d->maximum};
}

// Follows the child specs down from the root tag without needing a preset. The empty address
// stands for the root and is valid.
bool PresetDescription::isValidAddress(const TIAddr &address) const
{
    const TreeItemDescription *current = itemDescription(mRootTag);
    for (const TIAddr::Element &element : address) {
        if (!current)
            return false;
        if (!itemDescription(element.tag))
            return false;
        const TreeItemDescription::ChildSpec spec = current->childSpec(element.tag);
        // Indexes start at 0: with maxElements 4, index 3 passes and 4 fails.
        if (!spec.child || element.index < 0 || element.index >= spec.maxElements)
            return false;
        current = spec.child;
    }
    return true;
}

} // namespace Tebik
