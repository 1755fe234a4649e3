#pragma once

#include <QListView>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QMenu;

/*!
 * The list of a Designer project's presets. It never changes its model: a
 * new current row, a move and a delete are only requested through signals,
 * and the preset overview carries them out. Right clicks and Ctrl+Shift
 * arrows do not move the current row, so a menu or a swap acts on the row
 * the user meant.
 */
class HmxPresetListView : public QListView
{
    Q_OBJECT

public:
    explicit HmxPresetListView(QWidget *parent = nullptr);
    ~HmxPresetListView() override;

Q_SIGNALS:
    void sigCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void deleteRequested(int row);
    //! \a rowA moves to \a rowB, its neighbour above or below.
    void presetSwapRequested(int rowA, int rowB);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    /*!
     * Test seam: runs the context menu at a global position. The default
     * executes it modally.
     */
    virtual void execContextMenu(QMenu &menu, const QPoint &globalPos);
};

/*!
 * Paints a selected row in its own foreground colour and bold instead of
 * the highlight text colour, so that a coloured preset stays recognisable
 * while it is the working one. A row is never wider than the list: a long
 * name ends in an ellipsis (the project's list names each preset whole in
 * its tooltip).
 */
class HmxPresetListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    //! The option a row is painted with: the given one, or for a selected coloured row its coloured bold copy.
    static QStyleOptionViewItem paintOption(const QStyleOptionViewItem &option, const QModelIndex &index);
};

//! Makes (row, 1) of the view's model its current index: the name column of the project's preset table.
void selectListRow(QAbstractItemView *view, int row);
