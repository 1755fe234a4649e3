/*
 * Keeps the tree of preset items: a node has a value and owns its children, while its description
 * settles which children, how many of them and which values are allowed. Value setters skip equal
 * values and pass the line of items up to the root, which emits the signal. Structure edits change
 * the child list first and signal on the root last; createChild, adoptChild and scheduleRemoval
 * stay silent, so a caller can send one signal for a batch. Removed items leave the tree at once
 * but are deleted later by the event loop.
 */
#include "tebik/preset/tree/treeitem.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treevocabularies.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

//! Text of an integral number without exponent notation (1000000, not 1e+06).
bool integralText(const QVariant &value, QString &text)
{
    // Infinities fail the size test and NaN fails the comparison with its own truncation. Up to
    // the limit a double holds every whole number exactly, so the cast loses nothing.
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok || x != std::trunc(x) || std::abs(x) > 9.0e15)
        return false;
    text = QString::number(static_cast<qint64>(x));
    return true;
}

} // namespace

// The object gets no QObject parent: mParent and mChildren alone carry ownership. The constructor
// does not enter the item in the parent's list; the caller does that, as in createChild.
TreeItem::TreeItem(const TreeItemDescription *description, bool createChildren, TreeItem *parent)
    : QObject(nullptr)
    , mDescription(description)
    , mParent(parent)
{
    try {
        const QVariant def = description->defaultValue();
        if (def.isValid())
            mValue = def;
    } catch (const IllegalItemData &e) {
        // A default outside the value list leaves the item without value.
        qWarning() << e.what();
    }
    if (createChildren) {
        try {
            const QList<const TreeItemDescription *> mandatory = description->mandatoryChildren();
            for (const TreeItemDescription *d : mandatory)
                createChild(d);
        } catch (...) {
            // The destructor does not run for a constructor that throws.
            qDeleteAll(mChildren);
            throw;
        }
    }
}

TreeItem::~TreeItem()
{
    // The item leaves its parent's list first. Its children are then cut loose before deletion, so
    // their own detach finds no parent and edits no list during the loop.
    detach();
    const QList<TreeItem *> kids = mChildren;
    mChildren.clear();
    for (TreeItem *kid : kids) {
        kid->mParent = nullptr;
        delete kid;
    }
}

// The copy has no parent and belongs to the caller. createChildren is false because the mandatory
// children would otherwise appear twice.
TreeItem *TreeItem::clone() const
{
    auto *copy = new TreeItem(mDescription, false, nullptr);
    if (mValue.isValid())
        copy->mValue = mValue;
    for (const TreeItem *kid : mChildren)
        copy->adoptChild(kid->clone());
    return copy;
}

TreeItem *TreeItem::child(const QString &tag, int n) const
{
    TreeItem *item = findChild(tag, n);
    if (!item)
        throw ChildNotFoundError(name(), tag);
    return item;
}

TreeItem *TreeItem::findChild(const QString &tag, int n) const
{
    if (n < 0)
        return nullptr;
    // n counts down only on a matching tag: with children a, b, a and n = 1, the third child is
    // returned.
    for (TreeItem *kid : mChildren) {
        if (kid->mDescription->xmlTag() == tag && n-- == 0)
            return kid;
    }
    return nullptr;
}

QVariant TreeItem::childValue(const QString &tag, int n) const
{
    return child(tag, n)->mValue;
}

// The fallback is for a missing child only; a child whose value cannot be converted to bool gives
// false.
bool TreeItem::childFlag(const QString &tag, bool fallback) const
{
    const TreeItem *item = findChild(tag);
    if (!item)
        return fallback;
    const QVariant &value = item->mValue;
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    QVariant converted = value;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return converted.convert(QMetaType(QMetaType::Bool)) && converted.toBool();
#else
    return converted.convert(QMetaType::Bool) && converted.toBool();
#endif
}

QList<TreeItem *> TreeItem::children(const QString &tag) const
{
    QList<TreeItem *> result;
    for (TreeItem *kid : mChildren) {
        if (kid->mDescription->xmlTag() == tag)
            result.append(kid);
    }
    return result;
}

int TreeItem::childCount(const QString &tag) const
{
    return int(std::count_if(mChildren.cbegin(), mChildren.cend(),
                             [&tag](const TreeItem *kid) { return kid->mDescription->xmlTag() == tag; }));
}

int TreeItem::countChildren(const TreeItemDescription *childDescription) const
{
    return int(std::count_if(mChildren.cbegin(), mChildren.cend(), [childDescription](const TreeItem *kid) {
        return kid->mDescription == childDescription;
    }));
}

bool TreeItem::hasChild(const QString &tag) const
{
    return findChild(tag, 0) != nullptr;
}

bool TreeItem::canAddChild(const TreeItemDescription *childDescription) const
{
    return countChildren(childDescription) < mDescription->childSpec(childDescription).maxElements;
}

bool TreeItem::canAddChild(const QString &tag) const
{
    const TreeItemDescription *d = mDescription->childDescription(tag);
    return d && canAddChild(d);
}

bool TreeItem::canRemoveChild(const TreeItemDescription *childDescription) const
{
    return countChildren(childDescription) > mDescription->childSpec(childDescription).minElements;
}

bool TreeItem::canRemoveChild(const QString &tag) const
{
    const TreeItemDescription *d = mDescription->childDescription(tag);
    return d && canRemoveChild(d);
}

// Counts earlier siblings with the same description: in the order in, out, in the last has
// position 1. An item not yet in its parent's list gets -1, like one without parent.
int TreeItem::position() const
{
    if (!mParent)
        return -1;
    int pos = 0;
    for (const TreeItem *sibling : mParent->mChildren) {
        if (sibling == this)
            return pos;
        if (sibling->mDescription == mDescription)
            ++pos;
    }
    return -1;
}

// The walk goes upward, so elements are put in front. It stops at the item without parent, which
// adds no element: the root's address is empty.
TIAddr TreeItem::address() const
{
    TIAddr addr;
    for (const TreeItem *item = this; item->mParent; item = item->mParent)
        addr.prepend(TIAddr::Element{item->xmlTag(), item->position()});
    return addr;
}

bool TreeItem::hasValidValue() const
{
    return mDescription->isValidValue(mValue);
}

bool TreeItem::storedBinaryValue(int &binary) const
{
    try {
        binary = mDescription->binaryValue(mValue);
        return true;
    } catch (const IllegalItemData &) {
        return false;
    }
}

bool TreeItem::hasValue(const QVariant &value) const
{
    if (usesBinaryValue()) {
        // This call is not guarded: an exception for the argument reaches the caller, while an
        // illegal stored value merely compares unequal.
        const int wanted = mDescription->binaryValue(value);
        int stored = 0;
        return storedBinaryValue(stored) && stored == wanted;
    }
    return mValue == value;
}

QString TreeItem::valueText() const
{
    const int type = mDescription->type();
    if (type == QMetaType::Bool)
        return mValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == floatVectorTypeId()) {
        QString text;
        const FloatVector values = mValue.value<FloatVector>();
        // Nine decimals give ten significant digits, enough to restore a float exactly. Each
        // number ends with a blank, the last one too: 0.5 is written as "5.000000000e-01 ".
        for (float f : values) {
            text += QString::number(double(f), 'e', 9);
            text += QLatin1Char(' ');
        }
        return text;
    }
    if (type == TreeItemDescription::EnumType) {
        bool ok = false;
        const int index = mValue.toInt(&ok);
        if (ok && index >= 0 && index < mDescription->valueList().size())
            return mDescription->valueList().at(index);
        return QString::number(ok ? index : 0);
    }
    // Int items hold doubles; written as doubles they could come out as "1e+06".
    QString text;
    if (type == QMetaType::Int && mDescription->valueList().isEmpty() && integralText(mValue, text))
        return text;
    return mValue.toString();
}

TreeItem *TreeItem::createChild(const TreeItemDescription *childDescription)
{
    if (!canAddChild(childDescription)) {
        const QString childTag = childDescription ? childDescription->xmlTag() : QString();
        qWarning() << "Item xmlTag:" << xmlTag() << ", failed to add child:" << childTag;
        throw FailedChildCreationError(name(), childTag, QStringLiteral("Add not allowed."));
    }
    auto *item = new TreeItem(childDescription, true, this);
    mChildren.append(item);
    return item;
}

TreeItem *TreeItem::addChild(const QString &tag)
{
    const TreeItemDescription *d = mDescription->childDescription(tag);
    if (!d)
        throw FailedChildCreationError(name(), tag, QStringLiteral("Child xml-tag not known."));
    return addChild(d);
}

TreeItem *TreeItem::addChild(const TreeItemDescription *childDescription)
{
    TreeItem *item = createChild(childDescription);
    emitStructureChangedOnRoot(Add, item->xmlTag(), item->position());
    return item;
}

void TreeItem::appendChild(TreeItem *item)
{
    adoptChild(item);
    emitStructureChangedOnRoot(Add, item->xmlTag(), item->position());
}

void TreeItem::adoptChild(TreeItem *item)
{
    // The item must not have another parent: the old parent's list is not updated here.
    item->mParent = this;
    mChildren.append(item);
}

void TreeItem::insertChild(TreeItem *item, TreeItem *before)
{
    item->mParent = this;
    const int at = before ? int(mChildren.indexOf(before)) : -1;
    if (at < 0)
        mChildren.append(item);
    else
        mChildren.insert(at, item);
    emitStructureChangedOnRoot(Other, item->xmlTag(), item->position());
}

void TreeItem::removeChild(TreeItem *item)
{
    if (!item || item->mParent != this)
        throw ChildNotFoundError(name(), item ? item->xmlTag() : QString());
    const TreeItemDescription *d = item->mDescription;
    if (!canRemoveChild(d)) {
        const TreeItemDescription::ChildSpec spec = mDescription->childSpec(d);
        throw IllegalChildArraySizeError(countChildren(d) - 1, xmlTag(), d->xmlTag(), spec.minElements,
                                         spec.maxElements);
    }
    // The position is read before the removal because a detached item has position -1.
    const int pos = item->position();
    scheduleRemoval(item);
    emitStructureChangedOnRoot(Remove, d->xmlTag(), pos);
}

void TreeItem::resetChild(const QString &tag, int n)
{
    TreeItem *old = child(tag, n);
    auto *fresh = new TreeItem(old->mDescription, true, this);
    // The new item takes the old one's slot, so siblings keep their positions. Anything that
    // throws above this line leaves the tree as it was.
    mChildren[mChildren.indexOf(old)] = fresh;
    old->mParent = nullptr;
    old->deleteLater();
    emitStructureChangedOnRoot(Other, fresh->xmlTag(), n);
}

void TreeItem::setChildCount(const QString &tag, int count)
{
    const TreeItemDescription::ChildSpec spec = mDescription->childSpec(tag);
    if (count < spec.minElements || count > spec.maxElements)
        throw IllegalChildArraySizeError(count, xmlTag(), tag, spec.minElements, spec.maxElements);
    const int current = childCount(tag);
    for (int i = current; i < count; ++i)
        createChild(spec.child);
    if (current > count) {
        // Surplus items go from the end: from 4 to 2, indexes 3 and 2 are removed. The copied list
        // keeps its indexes while mChildren shrinks.
        const QList<TreeItem *> kids = children(tag);
        for (int i = current - 1; i >= count; --i)
            scheduleRemoval(kids.at(i));
    }
    if (count != current)
        emitStructureChangedOnRoot(Other, tag, -1);
}

// The allowed count is not checked here. The items are cloned and stay with the caller; they may
// be among the children just removed, as those are deleted later.
void TreeItem::replaceChildren(const QString &tag, const QList<TreeItem *> &items)
{
    const QList<TreeItem *> old = children(tag);
    for (TreeItem *kid : old)
        scheduleRemoval(kid);
    for (const TreeItem *item : items)
        adoptChild(item->clone());
    emitStructureChangedOnRoot(Other, tag, -1);
}

void TreeItem::reorderChildren(const QString &tag, const QList<int> &order)
{
    const QList<TreeItem *> kids = children(tag);
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, a permutation of n children reads 0 to n-1. {2, 0, 1} passes and puts the third
    // child first; {0, 0, 2} fails, since it would enter one child twice and lose another.
    bool permutation = sorted.size() == kids.size();
    for (int i = 0; permutation && i < sorted.size(); ++i)
        permutation = sorted.at(i) == i;
    if (!permutation) {
        qWarning() << "reorderChildren: not a permutation of the children" << tag;
        return;
    }
    for (TreeItem *kid : kids)
        mChildren.removeOne(kid);
    for (int k : order)
        mChildren.append(kids.at(k));
    emitStructureChangedOnRoot(Other, tag, -1);
}

// Neither checks the minimum nor signals; a caller that needs either has to do it.
void TreeItem::clearChildren(const QString &tag)
{
    const QList<TreeItem *> old = children(tag);
    for (TreeItem *kid : old)
        scheduleRemoval(kid);
}

void TreeItem::detach()
{
    if (mParent) {
        mParent->mChildren.removeOne(this);
        mParent = nullptr;
    }
}

void TreeItem::repairChildCounts()
{
    for (TreeItem *kid : qAsConst(mChildren))
        kid->repairChildCounts();
    for (const TreeItemDescription::ChildSpec &spec : mDescription->childSpecs()) {
        if (!spec.child)
            continue;
        const QString tag = spec.child->xmlTag();
        int count = childCount(tag);
        // Surplus children stay in the tree and are only logged. Missing ones are created without
        // a signal.
        if (count > spec.maxElements) {
            qWarning() << "Too many children of type " << tag << ", found:" << count
                       << ", allowed:" << spec.maxElements << "Ignoring.";
        } else if (count < spec.minElements) {
            qDebug() << "Not enough children of type " << tag << ", found: " << count
                     << ", required:" << spec.minElements << "Correcting.";
            for (; count < spec.minElements; ++count)
                createChild(spec.child);
        }
    }
}

bool TreeItem::setValue(const QVariant &value)
{
    if (usesBinaryValue())
        return setBinaryValue(mDescription->binaryValue(value));
    const QVariant old = mValue;
    // The normalized form is compared, so an input that normalizes to the stored value sends no
    // signal.
    mValue = mDescription->normalizedValue(value);
    if (mValue == old)
        return false;
    notifyChanged();
    return true;
}

bool TreeItem::setBinaryValue(int binary)
{
    int stored = 0;
    // A stored value without a binary form counts as different, so an item with an illegal value
    // can still be given a new one.
    if (storedBinaryValue(stored) && stored == binary)
        return false;
    // An enum's binary value is its index in the value list: with three names, 0 to 2 pass. Other
    // types are not range-checked here.
    if (mDescription->type() == TreeItemDescription::EnumType
        && (binary < 0 || binary >= mDescription->valueList().size())) {
        throw IllegalItemData(binary, xmlTag());
    }
    mValue = mDescription->variantFromBinaryValue(binary);
    notifyChanged();
    return true;
}

void TreeItem::setChildValue(const QString &tag, const QVariant &value)
{
    child(tag, 0)->setValue(value);
}

bool TreeItem::setChildBinaryValue(const QString &tag, int binary)
{
    return child(tag, 0)->setBinaryValue(binary);
}

// line is a copy that grows by one item per level. For c in b in a, the root a emits {c, b, a}, so
// listeners need to connect to the root only.
void TreeItem::notifyChanged(QList<TreeItem *> line)
{
    line.append(this);
    if (mParent)
        mParent->notifyChanged(line);
    else
        Q_EMIT itemChanged(line);
}

void TreeItem::emitStructureChangedOnRoot(ChangeType changeType, const QString &tag, int position)
{
    TreeItem *root = this;
    while (root->mParent)
        root = root->mParent;
    Q_EMIT root->structureChanged(this, changeType, tag, position);
}

// Detaching first makes counts and positions right at once; the deferred deletion keeps pointers
// to the item valid until control returns to the event loop.
void TreeItem::scheduleRemoval(TreeItem *item)
{
    item->detach();
    item->deleteLater();
}

} // namespace Tebik

// ---- Helpers shared by editors, EQ code and the resource accounting ----

namespace Tebik {

namespace {

const QString kEqType = QStringLiteral("eqtype");
const QString kActive = QStringLiteral("active");

} // namespace

int TreeItem::eqType(int n) const
{
    bool ok = false;
    const QVariant value = childValue(kEqType, n);
    const double number = value.toDouble(&ok);
    // The test is made on the double, before narrowing, so 10.5 is refused while 3.7 becomes 3.
    // The error carries -1 where the value has no numeric form or is too large for an int.
    if (!ok || number < 0 || number > 10)
        throw TreeItemDataOutOfRange(ok && std::abs(number) < 2.0e9 ? int(number) : -1, kEqType);
    return int(number);
}

bool TreeItem::eqBandEquals(const TreeItem &other) const
{
    for (const QString &tag : eqBandChildTags) {
        if (!child(tag)->hasValue(other.child(tag)->value()))
            return false;
    }
    return true;
}

bool TreeItem::subtreeEquals(const TreeItem &other) const
{
    // An item whose description allows children is judged by those children alone, paired by tag
    // and order; its own value counts only when there are no child specs.
    const QList<TreeItemDescription::ChildSpec> &specs = mDescription->childSpecs();
    if (specs.isEmpty())
        return hasValue(other.mValue);
    for (const TreeItemDescription::ChildSpec &spec : specs) {
        if (!spec.child)
            continue;
        const QList<TreeItem *> mine = children(spec.child->xmlTag());
        const QList<TreeItem *> theirs = other.children(spec.child->xmlTag());
        if (mine.size() != theirs.size())
            return false;
        for (int i = 0; i < mine.size(); ++i) {
            if (!mine.at(i)->subtreeEquals(*theirs.at(i)))
                return false;
        }
    }
    return true;
}

void TreeItem::copyChildValueTo(TreeItem &target, const QString &tag) const
{
    target.setChildValue(tag, childValue(tag));
}

// Only quality and gain directly below an eq depend on the band type. For these two, eqType throws
// if the parent's eqtype is missing or out of range.
bool TreeItem::isRelevant() const
{
    if (!mParent || mParent->xmlTag() != QLatin1String("eq"))
        return true;
    const QString tag = xmlTag();
    if (tag == QLatin1String("quality"))
        return eqTypesWithQuality.contains(mParent->eqType(0));
    if (tag == QLatin1String("gain"))
        return eqTypesWithGain.contains(mParent->eqType(0));
    return true;
}

void TreeItem::setActiveChildCount(const QString &tag, int count)
{
    const TreeItemDescription::ChildSpec spec = mDescription->childSpec(tag);
    if (count == 0 && spec.maxElements == 0)
        return;
    const bool hasActive = spec.child && spec.child->allowsChild(kActive);
    // Below the minimum, the "active" flags carry the count: minimum 4 and count 2 give four
    // children, flagged true, true, false, false. Without such a flag the count cannot be
    // expressed, so it throws.
    if (count < spec.minElements) {
        if (!hasActive)
            throw IllegalChildArraySizeError(count, xmlTag(), tag, spec.minElements, spec.maxElements);
        setChildCount(tag, spec.minElements);
        const QList<TreeItem *> kids = children(tag);
        for (int i = 0; i < kids.size(); ++i)
            kids.at(i)->setChildValue(kActive, i < count);
        return;
    }
    setChildCount(tag, count);
    // An earlier, smaller count may have left flags off, so all are switched on again.
    if (hasActive) {
        const QList<TreeItem *> kids = children(tag);
        for (TreeItem *kid : kids)
            kid->setChildValue(kActive, true);
    }
}

void TreeItem::normalizeInvalidValues()
{
    // Valid items are left alone and send no signal.
    if (!hasValidValue())
        setValue(mDescription->normalizedValue(mValue));
    const QList<TreeItem *> kids = mChildren;
    for (TreeItem *kid : kids)
        kid->normalizeInvalidValues();
}

} // namespace Tebik
