#pragma once

#include "tebik/preset/signal/routingitem.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QObject>
#include <QVariant>

namespace Tebik {

class TreeItem;

/*!
 * A preset's input x output table of routing entries, shaped after the
 * device item's "input" and "output" children and reached through the
 * addresses /matrix[0]/input[i]/output[j]/matrix[0].
 */
class RoutingMatrix : public QObject
{
    Q_OBJECT

public:
    explicit RoutingMatrix(QObject *parent = nullptr);

    RoutingMatrix *clone(QObject *parent) const;
    //! Takes other's entries; no signal.
    void assign(const RoutingMatrix &other);
    //! Resizes to the device item's inputs x outputs, keeping the common entries; no signal.
    void readFromTreeItem(const TreeItem *deviceItem);

    int inputCount() const { return int(mRows.size()); }
    int outputCount() const { return mRows.isEmpty() ? 0 : int(mRows.first().size()); }
    //! The entry; a position outside the matrix gives an all-zero entry.
    const RoutingItem &entry(int inpPos, int outPos) const;
    //! False for a position outside the matrix; otherwise stores and always emits entryChanged.
    bool setEntry(int inpPos, int outPos, double gain, double delay, bool active, bool exclude);

    static TIAddr entryAddress(int inpPos, int outPos);
    bool isEntryAddress(const TIAddr &address) const;
    //! The addressed entry as a RoutingItem variant; invalid for an address outside the matrix.
    QVariant value(const TIAddr &address) const;

Q_SIGNALS:
    void entryChanged(int inpPos, int outPos);

private:
    bool contains(int inpPos, int outPos) const;

    QList<QList<RoutingItem>> mRows;
};

} // namespace Tebik
