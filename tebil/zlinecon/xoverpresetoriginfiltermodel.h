#pragma once

#include <QSortFilterProxyModel>

namespace ZlineCon {

//! The part of a product-line id before its last dot; an id without a dot is its own prefix.
QString productLineVendorPrefix(const QString &productLineId);
//! Whether the product line comes from one of the maker's own vendor prefixes (compared case-sensitively).
bool isOfficialProductLine(const QString &productLineId);

/*!
 * Keeps the rows of a crossover preset list whose product line is official
 * (origin 0) or all others (origin 1), read from the product-line id role.
 */
class XoverPresetOriginFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Origin { Official = 0, Other = 1 };

    XoverPresetOriginFilterModel(int origin, QAbstractItemModel *source, QObject *parent = nullptr);

    int origin() const { return mOrigin; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const int mOrigin;
};

} // namespace ZlineCon
