#pragma once

#include <QList>
#include <QSet>

#include <functional>
#include <utility>

namespace Tebik {

struct BiquadParam;
class TreeItem;

//! One EQ band: its filter parameters and whether it is active.
using EqBand = std::pair<BiquadParam, bool>;

//! Reads the children "frequency", "quality", "gain", "eqtype" and "active" of
//! an EQ band item; an eqtype outside 0..10 throws TreeItemDataOutOfRange.
EqBand eqBandFromItem(const TreeItem &band);
//! eqBandFromItem of every child "eq" of parent, in order.
QList<EqBand> eqBandsFromItem(const TreeItem &parent);
//! Writes "eqtype", "frequency", "gain", "quality" and "active", in this order.
void eqBandToItem(const EqBand &band, TreeItem &item);
//! True when no item has a child "active" that is true.
bool noItemActive(const QList<TreeItem *> &items);
//! Sum of "taps" of the channel's active "crossover-fir" children.
int activeFirTaps(const TreeItem &channel);
//! Sum over the groups of the largest f over the group's items (each maximum starts at 0).
int sumOfGroupMaxima(const QList<TreeItem *> &items, const QList<QSet<int>> &groups,
                     const std::function<int(TreeItem *)> &f);

} // namespace Tebik
