#pragma once

#include "tebik/widgets/tables/abstracttreetablemodel.h"

#include <memory>

namespace Tebik {

class Filter;

/*!
 * The parametric EQ bands ("eq" children) of one channel. eqEffectivelyChanged
 * tells curve plots when the combined response may have changed: on an
 * inserted band, on switching a band, and on every edit of an active band.
 */
class EqTableModel : public AbstractTreeTableModel
{
    Q_OBJECT

public:
    explicit EqTableModel(QObject *parent = nullptr);

    void setShortTypeNames(bool on) { mShortTypeNames = on; }
    bool shortTypeNames() const { return mShortTypeNames; }
    //! Every cell asks for the width of the narrowest: tables that show one band per column.
    void setCompactCells(bool on) { mCompactCells = on; }
    bool compactCells() const { return mCompactCells; }
    static constexpr int CompactCellWidth = 50;
    //! "LP6" ... "AP12" for the type codes 0 to 10, "?" for any other.
    static QString typeName(int code);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QString headerText(int column) const override;
    QString columnTag(int column) const override;
    std::pair<int, int> columnRangeOfTag(const QString &tag) const override;
    //! Gain and quality only count for the band types that use them.
    bool isItemEnabled(const TreeItem *item) const override;

Q_SIGNALS:
    void eqEffectivelyChanged();

private:
    //! Whether the band is on and how to switch it, on its number; why it shapes nothing, on the cells of one off.
    QVariant bandToolTip(const QModelIndex &index) const;

    bool mShortTypeNames = false;
    bool mCompactCells = false;
};

//! An EQ table whose sixth column removes its band, for channels with a
//! variable band count.
class DynamicEqTableModel : public EqTableModel
{
    Q_OBJECT

public:
    explicit DynamicEqTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    std::pair<int, int> columnRangeOfTag(const QString &tag) const override;
};

//! An EQ table for choosing bands: nothing in it can be edited.
class EqSelectionTableModel : public EqTableModel
{
    Q_OBJECT

public:
    explicit EqSelectionTableModel(QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

/*!
 * The crossover filters ("filter" children) of one channel. The order list
 * follows the characteristic: Linkwitz-Riley filters have even orders only,
 * Bessel filters at most order 10.
 */
class FilterTableModel : public AbstractTreeTableModel
{
    Q_OBJECT

public:
    explicit FilterTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QString headerText(int column) const override;
    QString columnTag(int column) const override;
    std::pair<int, int> columnRangeOfTag(const QString &tag) const override;
};

//! The response of one EQ table row: a bypass for an inactive band, null
//! for a type code the filter core does not know.
std::unique_ptr<Filter> eqFilterForRow(const QAbstractItemModel *model, int row);

/*!
 * A frequency as the EQ tables write it: in \a unit below a thousand, in
 * thousands ("k" before the unit) from there, with up to six digits and no
 * group separator ("675 Hz", "2.27 kHz").
 */
QString eqFrequencyText(double frequency, const QString &unit = QStringLiteral("Hz"));

} // namespace Tebik
