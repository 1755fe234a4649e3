#pragma once

// The table models of the Designer's EQ editor: EQ bands and crossover IIR
// filters of a developer preset, and the view of only the special or only
// the regular rows of one list.

#include "tebik/widgets/eq/eqtablemodels.h"

#include <QColor>
#include <QSortFilterProxyModel>

//! EQ bands with fixed column sizes; switched-off bands are greyed out and say so.
class DeveloperEqTableModel : public Tebik::DynamicEqTableModel
{
    Q_OBJECT

public:
    explicit DeveloperEqTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QColor inactiveBackground();
    static QColor inactiveText();
};

/*!
 * Crossover IIR filters of an amplifier-module preset, with the "Max." order
 * and a remove button. Only the first user-controllable filter of each type
 * reaches the end user's controller: later ones are marked as surplus.
 */
class HmxDeveloperFilterTableModel : public Tebik::FilterTableModel
{
    Q_OBJECT

public:
    explicit HmxDeveloperFilterTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QString headerText(int column) const override;
    QString columnTag(int column) const override;
    std::pair<int, int> columnRangeOfTag(const QString &tag) const override;

    //! Special, and an earlier special filter has the same filter type.
    bool isSurplus(int row) const;
    static QColor surplusBackground();
};

//! The rows of a tree table whose "is-special" equals the filter's (missing counts as false).
class RoomEqFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    RoomEqFilterModel(AbstractTreeTableModel *source, bool special);

    bool special() const { return mSpecial; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    AbstractTreeTableModel *mSource;
    bool mSpecial;
};
