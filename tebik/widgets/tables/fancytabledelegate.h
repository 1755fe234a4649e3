#pragma once

#include "tebik/widgets/tables/tableroles.h"

#include <QStyledItemDelegate>

class QAbstractItemView;
class QDoubleSpinBox;

namespace Tebik {

/*!
 * The delegate of general tables: the model decides cell by cell, through
 * the CellKind role, which editor or control a cell gets: a combo box of
 * texts and values ("valuelist") or over a model ("listmodel"), a spin box
 * ("scalar"), a button that triggers an action ("button"), a flag that
 * flips on activation ("toggle") or a menu of actions ("menu").
 */
class FancyTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FancyTableDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    //! A spin box for a "scalar" cell: decimals and step follow the resolution.
    static QDoubleSpinBox *createScalarEditor(QWidget *parent, double minimum, double maximum, double resolution,
                                              const QString &suffix);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QAbstractItemView *mView;
};

} // namespace Tebik
