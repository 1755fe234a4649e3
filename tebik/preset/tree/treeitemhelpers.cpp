#include "tebik/preset/tree/treeitemhelpers.h"

// The band parameters are a plain struct of the DSP layer; only its layout is used here.
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/treeitem.h"

#include <algorithm>

namespace Tebik {

EqBand eqBandFromItem(const TreeItem &band)
{
    BiquadParam param;
    param.frequency = band.childValue(QStringLiteral("frequency")).toDouble();
    param.quality = band.childValue(QStringLiteral("quality")).toDouble();
    param.gain = band.childValue(QStringLiteral("gain")).toDouble();
    param.eqtype = band.eqType(0);
    return {param, band.childValue(QStringLiteral("active")).toBool()};
}

QList<EqBand> eqBandsFromItem(const TreeItem &parent)
{
    QList<EqBand> bands;
    const QList<TreeItem *> items = parent.children(QStringLiteral("eq"));
    for (const TreeItem *item : items)
        bands.append(eqBandFromItem(*item));
    return bands;
}

void eqBandToItem(const EqBand &band, TreeItem &item)
{
    item.setChildValue(QStringLiteral("eqtype"), band.first.eqtype);
    item.setChildValue(QStringLiteral("frequency"), band.first.frequency);
    item.setChildValue(QStringLiteral("gain"), band.first.gain);
    item.setChildValue(QStringLiteral("quality"), band.first.quality);
    item.setChildValue(QStringLiteral("active"), band.second);
}

bool noItemActive(const QList<TreeItem *> &items)
{
    for (const TreeItem *item : items) {
        const TreeItem *active = item->findChild(QStringLiteral("active"));
        if (active && active->value().toBool())
            return false;
    }
    return true;
}

int activeFirTaps(const TreeItem &channel)
{
    int taps = 0;
    const QList<TreeItem *> firs = channel.children(QStringLiteral("crossover-fir"));
    for (const TreeItem *fir : firs) {
        if (fir->childValue(QStringLiteral("active")).toBool())
            taps += fir->childValue(QStringLiteral("taps")).toInt();
    }
    return taps;
}

int sumOfGroupMaxima(const QList<TreeItem *> &items, const QList<QSet<int>> &groups,
                     const std::function<int(TreeItem *)> &f)
{
    int sum = 0;
    for (const QSet<int> &group : groups) {
        int maximum = 0;
        for (int index : group) {
            if (index >= 0 && index < items.size())
                maximum = std::max(maximum, f(items.at(index)));
        }
        sum += maximum;
    }
    return sum;
}

} // namespace Tebik
