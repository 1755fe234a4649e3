/*
 * Ties a preset's item tree, its routing matrix and a shared context together behind one address
 * scheme: the first tag sends a read to the context, the matrix or the tree. Single values and
 * child counts are written through the preset description, which also supplies ranges and
 * validation. Changes in the tree, the matrix or the context come out as signals carrying
 * addresses. A new device item requires refitting the matrix to its inputs and outputs, and
 * setDeviceItem does both.
 */
#include "tebik/preset/tree/dpreset.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/hardwareconfig.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/presetregistration.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <climits>
#include <cmath>

namespace Tebik {

namespace {

const QString kConfiguration = QStringLiteral("configuration");
const QString kDevice = QStringLiteral("device");
const QString kContext = QStringLiteral("context");
const QString kMatrix = QStringLiteral("matrix");

// One writer shared by all presets, null until set. The function-local static exists from the
// first call on, whichever unit calls first.
DPreset::FileWriter &fileWriter()
{
    static DPreset::FileWriter writer = nullptr;
    return writer;
}

//! Characters a text item may hold; a maximum beyond the int range (or not a number) is no limit.
int textLimit(double maximum)
{
    // Tested before the cast, as converting a double beyond the int range is undefined. -1 means
    // no limit; 32.9 gives 32.
    if (!std::isfinite(maximum) || maximum >= double(INT_MAX) || maximum < 0)
        return -1;
    return int(maximum);
}

} // namespace

void DPreset::setFileWriter(FileWriter writer)
{
    fileWriter() = writer;
}

DPreset::DPreset(const PresetDescription *description, QObject *parent)
    : QObject(parent)
    , mDescription(description)
{
    registerPresetLibrary();
    createRoot();
    mMatrix = new RoutingMatrix(this);
    bindMatrix();
}

DPreset::~DPreset()
{
    setContext(nullptr);
    delete mRoot;
}

// Overwrites mRoot without freeing the previous root, which is left to the caller. A description
// without the root item throws before mRoot is touched.
void DPreset::createRoot()
{
    const TreeItemDescription *rootDescription = mDescription->itemDescription(kConfiguration);
    if (!rootDescription)
        throw PresetDescriptionError(mDescription->name(), QStringLiteral("No item %1").arg(kConfiguration));
    mRoot = new TreeItem(rootDescription, true, nullptr);
    connect(mRoot, &TreeItem::itemChanged, this, &DPreset::onItemChanged, Qt::UniqueConnection);
    connect(mRoot, &TreeItem::structureChanged, this, &DPreset::onStructureChanged, Qt::UniqueConnection);
}

void DPreset::bindMatrix()
{
    mMatrix->readFromTreeItem(mRoot->findChild(kDevice, 0));
    connect(mMatrix, &RoutingMatrix::entryChanged, this, &DPreset::onEntryChanged, Qt::UniqueConnection);
}

// The copy shares the context rather than duplicating it. Setting the device item only gives its
// matrix the right shape; the entries come with the final assign.
std::unique_ptr<DPreset> DPreset::clone() const
{
    auto copy = std::make_unique<DPreset>(mDescription, nullptr);
    copy->setContext(mContext);
    copy->mConfigTypeId = mConfigTypeId;
    if (const TreeItem *device = mRoot->findChild(kDevice, 0))
        copy->setDeviceItem(device->clone());
    copy->mMatrix->assign(*mMatrix);
    return copy;
}

void DPreset::assign(const DPreset &other, bool keepContext)
{
    // Everything that can fail happens before the first signal.
    const TreeItem *otherDevice = other.mRoot->findChild(kDevice, 0);
    // Cloned before the own device item is deleted, which also lets a preset be assigned to
    // itself.
    TreeItem *device = otherDevice ? otherDevice->clone() : nullptr;
    Q_EMIT presetAboutToChange();
    if (other.mDescription != mDescription) {
        mDescription = other.mDescription;
        TreeItem *old = mRoot;
        createRoot();
        delete old;
    }
    if (!keepContext)
        setContext(other.mContext);
    mConfigTypeId = other.mConfigTypeId;
    if (device)
        setDeviceItem(device);
    else
        mMatrix->readFromTreeItem(nullptr);
    mMatrix->assign(*other.mMatrix);
    Q_EMIT presetChanged();
}

// Takes over the item and leaves context and configuration type alone. Matrix entries at positions
// that still exist survive.
void DPreset::replaceDeviceItem(TreeItem *item)
{
    Q_EMIT presetAboutToChange();
    setDeviceItem(item);
    Q_EMIT presetChanged();
}

void DPreset::setDeviceItem(TreeItem *item)
{
    delete mRoot->findChild(kDevice, 0);
    mRoot->adoptChild(item);
    mRoot->repairChildCounts();
    // Has to follow a device change, since the matrix keeps its own shape and would otherwise go
    // on accepting the old positions.
    mMatrix->readFromTreeItem(item);
}

// Disconnecting before connecting keeps a context that is set twice from relaying each change
// twice. A null context just detaches the old one.
void DPreset::setContext(std::shared_ptr<PresetContext> context)
{
    if (mContext)
        disconnect(mContext.get(), nullptr, this, nullptr);
    mContext = std::move(context);
    if (mContext)
        connect(mContext.get(), &PresetContext::valueChanged, this, &DPreset::valueChanged);
}

bool DPreset::contains(const TIAddr &address) const
{
    if (address.isEmpty())
        return false;
    const QString &first = address.first().tag;
    if (first == kContext)
        return mContext && mContext->hasValue(address);
    // The matrix object exists for every preset, so the description decides whether its addresses
    // count.
    if (first == kMatrix)
        return mDescription->hasRoutingMatrix() && mMatrix->isEntryAddress(address);
    const TreeItem *current = mRoot;
    for (const TIAddr::Element &element : address) {
        // Checked before child is called. A wildcard index of -1 fails here, so a pattern is not
        // contained.
        if (element.index < 0 || element.index >= current->childCount(element.tag))
            return false;
        current = current->child(element.tag, element.index);
    }
    return true;
}

QVariant DPreset::value(const TIAddr &address) const
{
    if (address.isEmpty())
        return QVariant();
    const QString &first = address.first().tag;
    if (first == kContext)
        return mContext ? mContext->value(address) : QVariant();
    if (first == kMatrix)
        return mMatrix->value(address);
    return item(address)->value();
}

// Walks down from the root, which is also the answer for an empty address. Each step is used
// unchecked; findItem returns null for a missing one.
TreeItem *DPreset::item(const TIAddr &address) const
{
    TreeItem *current = mRoot;
    for (const TIAddr::Element &element : address)
        current = current->child(element.tag, element.index);
    return current;
}

TreeItem *DPreset::findItem(const TIAddr &address) const
{
    TreeItem *current = mRoot;
    for (const TIAddr::Element &element : address) {
        current = current->findChild(element.tag, element.index);
        if (!current)
            return nullptr;
    }
    return current;
}

// Widens a set of items level by level. For /device/output[*]/eq[0] with four outputs the set goes
// from the root to the device, to four outputs, to the first eq of each; an output without one
// drops out silently. An empty pattern selects the root.
QList<TreeItem *> DPreset::items(const TIBAList &patterns) const
{
    QList<TreeItem *> result;
    for (const TIBA &pattern : patterns) {
        QList<TreeItem *> current{mRoot};
        for (const TIAddr::Element &element : pattern) {
            QList<TreeItem *> next;
            for (const TreeItem *item : qAsConst(current)) {
                if (element.index == -1) {
                    next += item->children(element.tag);
                } else if (TreeItem *kid = item->findChild(element.tag, element.index)) {
                    next.append(kid);
                }
            }
            current = next;
        }
        result += current;
    }
    return result;
}

QList<TIAddr> DPreset::addresses(const TIBAList &patterns) const
{
    QList<TIAddr> result;
    const QList<TreeItem *> selected = items(patterns);
    for (const TreeItem *item : selected)
        result.append(item->address());
    return result;
}

TIAddr DPreset::address(const TreeItem *item) const
{
    return item->address();
}

void DPreset::removeItem(const TIAddr &address)
{
    if (address.isEmpty())
        throw ChildNotFoundError(mRoot->name(), QString());
    TreeItem *parent = item(address.parent());
    parent->removeChild(parent->child(address.last().tag, address.last().index));
}

int DPreset::childCount(const TIAddr &address, const QString &tag) const
{
    return item(address)->childCount(tag);
}

const TreeItemDescription *DPreset::itemDescription(const QString &tag) const
{
    return mDescription->itemDescription(tag);
}

std::pair<double, double> DPreset::valueRange(const TIAddr &address) const
{
    const std::pair<double, double> range =
        mDescription->valueRange(address.isEmpty() ? kConfiguration : address.last().tag);
    const HardwareConfig *hardware = mDescription->hardwareConfiguration();
    if (hardware && mContext) {
        const DeviceSpecMini id = mContext->deviceTypeId();
        if (id.vendorId != 0xFF) {
            // The hardware limit replaces both ends of the description's range instead of
            // narrowing it: 0 to 20 with a limit of -5 to 10 becomes -5 to 10.
            if (const auto limit = hardware->presetLimit(mConfigTypeId, id, address))
                return *limit;
        }
    }
    return range;
}

std::pair<double, double> DPreset::recommendedRange(const TIAddr &address) const
{
    return mDescription->recommendedRange(this, address);
}

QList<PresetIssue> DPreset::validate() const
{
    return mDescription->validate(this);
}

DeviceSpecMini DPreset::deviceTypeId() const
{
    return mContext ? mContext->deviceTypeId() : DeviceSpecMini();
}

TreeItem *DPreset::deviceItem() const
{
    return mRoot->child(kDevice, 0);
}

// With clamp set, a value is first fitted to its description: text is cut, doubles are bounded,
// enum values pass unchanged. Without clamp, or when the tag has no description, it goes on as
// given.
bool DPreset::setValue(const TIAddr &address, const QVariant &value, bool clamp)
{
    QVariant v = value;
    const TreeItemDescription *d = clamp && !address.isEmpty() ? itemDescription(address.last().tag) : nullptr;
    if (d && d->type() != TreeItemDescription::EnumType) {
        v = d->normalizedValue(v);
        if (d->type() == QMetaType::QString) {
            const int limit = textLimit(d->maximum);
            const QString text = v.toString();
            v = limit < 0 ? text : text.left(limit);
        } else if (d->type() == QMetaType::Double) {
            const std::pair<double, double> range = valueRange(address);
            const double x = v.toDouble();
            // For a range of 0 to 10, 12 becomes 10 and -3 becomes 0. The lower bound is applied
            // last and wins should the range be reversed.
            const double y = x > range.second ? range.second : x;
            v = y > range.first ? y : range.first; // NaN becomes the minimum
        }
    }
    return mDescription->setValue(this, address, v);
}

// Writes straight to the items, without clamping or the description's setValue.
bool DPreset::setValues(const TIBAList &patterns, const QVariant &value)
{
    bool changed = false;
    const QList<TreeItem *> selected = items(patterns);
    // setValue stands left of the ||, so each selected item is written even after a change was
    // seen.
    for (TreeItem *item : selected)
        changed = item->setValue(value) || changed;
    return changed;
}

void DPreset::setChildCount(const TIAddr &address, const QString &tag, int count)
{
    mDescription->setChildCount(this, address, tag, count);
}

void DPreset::save(const QString &filePath) const
{
    // Having no writer set is reported like a failed write.
    const FileWriter writer = fileWriter();
    if (!writer || !writer(*this, filePath))
        throw PresetSaveFailed(filePath);
}

void DPreset::onItemChanged(const QList<TreeItem *> &line)
{
    if (line.isEmpty())
        return;
    const TIAddr addr = line.first()->address();
    Q_EMIT valueChanged(addr);
    // Looked up after valueChanged has gone out; only items present in the tree get a signal.
    const QList<TIAddr> dependents = addresses(mDescription->recommendedRangeDependents(addr));
    for (const TIAddr &dependent : dependents)
        Q_EMIT recommendedRangeChanged(dependent);
}

void DPreset::onStructureChanged(TreeItem *parent, ChangeType changeType, const QString &tag, int position)
{
    // The child address is relative to the parent, not to the root.
    Q_EMIT structureChanged(parent->address(), changeType, TIAddr{tag, position});
}

void DPreset::onEntryChanged(int inpPos, int outPos)
{
    // Matrix edits reach listeners as ordinary value changes, e.g. for
    // /matrix[0]/input[1]/output[2]/matrix[0].
    Q_EMIT valueChanged(RoutingMatrix::entryAddress(inpPos, outPos));
}

} // namespace Tebik
