/*
 * Holds the routing entries as one list per input, all as long as the output count, and translates
 * between positions and tree-style addresses. readFromTreeItem fits the shape to a device item,
 * assign takes shape and entries from another matrix, and the accessors check positions against
 * the current shape.
 */
#include "tebik/preset/signal/routingmatrix.h"

#include "tebik/preset/tree/treeitem.h"

namespace Tebik {

namespace {

const QString kMatrixTag = QStringLiteral("matrix");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");

} // namespace

RoutingMatrix::RoutingMatrix(QObject *parent)
    : QObject(parent)
{
}

RoutingMatrix *RoutingMatrix::clone(QObject *parent) const
{
    auto *copy = new RoutingMatrix(parent);
    copy->mRows = mRows;
    return copy;
}

void RoutingMatrix::assign(const RoutingMatrix &other)
{
    mRows = other.mRows;
}

void RoutingMatrix::readFromTreeItem(const TreeItem *deviceItem)
{
    // Without a device item both counts are 0 and the matrix ends up empty.
    const int outputs = deviceItem ? deviceItem->childCount(kOutput) : 0;
    const int inputs = deviceItem ? deviceItem->childCount(kInput) : 0;
    while (mRows.size() > inputs)
        mRows.removeLast();
    while (mRows.size() < inputs)
        mRows.append(QList<RoutingItem>());
    // Equal row lengths let outputCount look at the first row alone. Going from 2 x 3 to 3 x 2
    // keeps two entries in each old row and adds a row of defaults.
    for (QList<RoutingItem> &row : mRows) {
        while (row.size() > outputs)
            row.removeLast();
        while (row.size() < outputs)
            row.append(RoutingItem());
    }
}

bool RoutingMatrix::contains(int inpPos, int outPos) const
{
    return inpPos >= 0 && inpPos < inputCount() && outPos >= 0 && outPos < outputCount();
}

const RoutingItem &RoutingMatrix::entry(int inpPos, int outPos) const
{
    static const RoutingItem none;
    return contains(inpPos, outPos) ? mRows.at(inpPos).at(outPos) : none;
}

bool RoutingMatrix::setEntry(int inpPos, int outPos, double gain, double delay, bool active, bool exclude)
{
    if (!contains(inpPos, outPos))
        return false;
    RoutingItem &item = mRows[inpPos][outPos];
    item.setGain(gain);
    item.setDelay(delay);
    item.setActive(active);
    item.setExclude(exclude);
    // Sent after all four fields are stored, so a listener reads the complete entry.
    Q_EMIT entryChanged(inpPos, outPos);
    return true;
}

TIAddr RoutingMatrix::entryAddress(int inpPos, int outPos)
{
    return TIAddr{kMatrixTag, kInput, inpPos, kOutput, outPos, kMatrixTag};
}

bool RoutingMatrix::isEntryAddress(const TIAddr &address) const
{
    // The size test comes first, so first() and last() are not reached on an empty address.
    return address.size() == 4 && address.first().tag == kMatrixTag && address.last().tag == kMatrixTag
           && contains(address.tagIndex(kInput), address.tagIndex(kOutput));
}

QVariant RoutingMatrix::value(const TIAddr &address) const
{
    const int i = address.tagIndex(kInput);
    const int j = address.tagIndex(kOutput);
    if (!contains(i, j))
        return QVariant();
    return QVariant::fromValue(mRows.at(i).at(j));
}

} // namespace Tebik
