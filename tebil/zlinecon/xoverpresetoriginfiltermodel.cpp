/*
 * Splits a preset list by the vendor part of the product-line id, each proxy showing one side for
 * its whole lifetime.
 */
#include "tebil/zlinecon/xoverpresetoriginfiltermodel.h"

namespace ZlineCon {

QString productLineVendorPrefix(const QString &productLineId)
{
    const int dot = productLineId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productLineId : productLineId.left(dot);
}

bool isOfficialProductLine(const QString &productLineId)
{
    // "yx.a" matches, but "yx.a.b" has the prefix "yx.a" and does not.
    const QString prefix = productLineVendorPrefix(productLineId);
    return prefix == QLatin1String("yx") || prefix == QLatin1String("kol");
}

XoverPresetOriginFilterModel::XoverPresetOriginFilterModel(int origin, QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mOrigin(origin)
{
    setSourceModel(source);
}

bool XoverPresetOriginFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Child rows are tested too, so they must also supply the id under this role; an empty id
    // counts as not official.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const bool official = isOfficialProductLine(index.data(Qt::UserRole).toString());
    return mOrigin == Official ? official : !official;
}

} // namespace ZlineCon
