#pragma once

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <utility>

namespace Tebik {
class TreeItem;
} // namespace Tebik

/*!
 * A table over like items of a preset: row r is the r-th child with the row
 * tag of the list item, column c the first child with columnTag(c) of the
 * row item. Edits go into the preset and every change of the preset comes
 * back through its signals, so all views of one list stay in step.
 */
class AbstractTreeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    AbstractTreeTableModel(const QString &rowTag, QObject *parent = nullptr);

    //! The preset is not owned; once it is destroyed the model is empty.
    void setPreset(Tebik::DPreset *preset, const Tebik::TIAddr &listAddr);
    Tebik::DPreset *preset() const { return mPreset.data(); }
    const Tebik::TIAddr &listAddr() const { return mListAddr; }
    const QString &rowTag() const { return mRowTag; }

    //! Appends a band switched on; its row, or -1 when the list cannot take one.
    int appendItem();
    bool isActive(int row) const;
    Tebik::TreeItem *listItem() const;
    Tebik::TreeItem *rowItem(int row) const;
    Tebik::TreeItem *cellItem(const QModelIndex &index) const;
    //! Device preset limits of the cell, else its description's range.
    std::pair<double, double> cellRange(const QModelIndex &index) const;
    Tebik::TIAddr cellAddr(const QModelIndex &index) const;
    bool canRemoveItem() const;
    int highlightedRow() const { return mHighlightedRow; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! Removes exactly one row, switched off first so listeners see it go quiet.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    virtual bool canAppendItem() const;
    virtual QString headerText(int column) const = 0;
    //! Empty for a column without a tree item.
    virtual QString columnTag(int column) const = 0;
    //! The columns that show or depend on a child with the tag; (-1, -1) for none.
    virtual std::pair<int, int> columnRangeOfTag(const QString &tag) const = 0;
    virtual void presetAttached();
    virtual bool isItemEnabled(const Tebik::TreeItem *item) const;

public Q_SLOTS:
    //! Moves the highlight, for the band hovered in the EQ plot; -1 for none.
    void setHoveredEq(int row);

protected:
    //! Logs an out-of-range value that a view must not die of.
    static void reportOutOfRange(int value, const QString &tag);

private:
    void onValueChanged(const Tebik::TIAddr &addr);
    void onStructureChanged(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                            const Tebik::TIAddr &relAddr);
    void emitRowChanged(int row);

    QString mRowTag;
    QPointer<Tebik::DPreset> mPreset;
    Tebik::TIAddr mListAddr;
    int mHighlightedRow = -1;
    bool mBusy = false;
};
