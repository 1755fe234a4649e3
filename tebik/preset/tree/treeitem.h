#pragma once

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Tebik {

/*!
 * One node of a preset tree: a value and the children its description
 * allows. Ownership runs through the tree (the QObject parent is always
 * null). Every value and structure change is signalled by the root item only.
 */
class TreeItem : public QObject
{
    Q_OBJECT

public:
    //! The item is not added to parent's children by this; with createChildren
    //! the mandatory children are created recursively.
    TreeItem(const TreeItemDescription *description, bool createChildren, TreeItem *parent = nullptr);
    //! Detaches from the parent and destroys all children at once, without signals.
    ~TreeItem() override;

    //! Deep copy without parent and without signals; the caller owns it.
    TreeItem *clone() const;

    const TreeItemDescription *description() const { return mDescription; }
    TreeItem *parentItem() const { return mParent; }
    const QList<TreeItem *> &childItems() const { return mChildren; }
    const QVariant &value() const { return mValue; }

    QString xmlTag() const { return mDescription->xmlTag(); }
    QString name() const { return mDescription->name(); }

    //! The n-th child with the tag; throws ChildNotFoundError.
    TreeItem *child(const QString &tag, int n = 0) const;
    //! As child(), but null when there is none.
    TreeItem *findChild(const QString &tag, int n = 0) const;
    QVariant childValue(const QString &tag, int n = 0) const;
    QList<TreeItem *> children(const QString &tag) const;
    int childCount(const QString &tag) const;
    int countChildren(const TreeItemDescription *childDescription) const;
    bool hasChild(const QString &tag) const;
    //! The first child's value as bool (false when it does not convert); fallback without such a child.
    bool childFlag(const QString &tag, bool fallback) const;
    bool canAddChild(const TreeItemDescription *childDescription) const;
    bool canAddChild(const QString &tag) const;
    bool canRemoveChild(const TreeItemDescription *childDescription) const;
    bool canRemoveChild(const QString &tag) const;

    //! Number of earlier siblings with the same description; -1 without parent.
    int position() const;
    //! Address from the root (exclusive) down to this item.
    TIAddr address() const;
    bool usesBinaryValue() const { return mDescription->isBinaryValued(); }
    bool hasValidValue() const;
    //! Binary-valued items compare binary values (may throw IllegalItemData for value).
    bool hasValue(const QVariant &value) const;
    //! The value as the XML writer writes it.
    QString valueText() const;

    // Structure changes. Removed items are detached at once and deleted later.
    TreeItem *createChild(const TreeItemDescription *childDescription);
    TreeItem *addChild(const QString &tag);
    TreeItem *addChild(const TreeItemDescription *childDescription);
    void appendChild(TreeItem *item);
    void adoptChild(TreeItem *item);
    void insertChild(TreeItem *item, TreeItem *before);
    void removeChild(TreeItem *item);
    void resetChild(const QString &tag, int n);
    void setChildCount(const QString &tag, int count);
    void replaceChildren(const QString &tag, const QList<TreeItem *> &items);
    void reorderChildren(const QString &tag, const QList<int> &order);
    void clearChildren(const QString &tag);
    void detach();
    //! Creates missing mandatory children and reports surplus ones; no signal.
    void repairChildCounts();

    // Values.
    bool setValue(const QVariant &value);
    bool setBinaryValue(int binary);
    void setChildValue(const QString &tag, const QVariant &value);
    bool setChildBinaryValue(const QString &tag, int binary);
    void notifyChanged(QList<TreeItem *> line = {});
    void emitStructureChangedOnRoot(ChangeType changeType, const QString &tag, int position);

    // Helpers shared by editors, EQ code and the resource accounting.
    //! Value of the n-th "eqtype" child; throws TreeItemDataOutOfRange outside 0..10.
    int eqType(int n = 0) const;
    bool eqBandEquals(const TreeItem &other) const;
    bool subtreeEquals(const TreeItem &other) const;
    void copyChildValueTo(TreeItem &target, const QString &tag) const;
    //! Whether the item matters for its EQ band's type.
    bool isRelevant() const;
    void setActiveChildCount(const QString &tag, int count);
    //! Stores the normalised value of every item holding an invalid one.
    void normalizeInvalidValues();

Q_SIGNALS:
    //! A value changed: the changed item first, then its ancestors up to the root.
    void itemChanged(QList<Tebik::TreeItem *> line);
    void structureChanged(Tebik::TreeItem *parent, Tebik::ChangeType changeType, QString tag, int position);

private:
    void scheduleRemoval(TreeItem *item);
    //! Binary value of the stored value; false when it has none.
    bool storedBinaryValue(int &binary) const;

    const TreeItemDescription *mDescription;
    TreeItem *mParent;
    QList<TreeItem *> mChildren;
    QVariant mValue;
};

} // namespace Tebik
