#pragma once

#include <QModelIndexList>
#include <QTableView>

class QAction;
class QDropEvent;

namespace Tebil {
class AbstractUserPresetLibItf;
}

namespace Zuv::Sui {

/*!
 * The table view of every user preset library window: Copy, Paste and
 * Delete (after a confirmation), a context menu that adds the row actions
 * the model supplies, and drag and drop of user presets only. Everything
 * library-specific goes through the model and its
 * Tebil::AbstractUserPresetLibItf; the view knows nothing about devices.
 */
class UserPresetTableView : public QTableView
{
    Q_OBJECT

public:
    //! The roles the view reads from its model.
    enum Role {
        CellKindRole = 512, //!< "menu" marks a cell that opens a menu
        RowActionsRole = 517, //!< QList<QAction *>: the row's extra actions
        DeletableRole = 524, //!< bool: the row may be deleted
    };

    explicit UserPresetTableView(QWidget *parent = nullptr);
    ~UserPresetTableView() override;

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    //! Copying is offered only in an editable view; false at construction.
    void setEditable(bool editable);
    bool isEditable() const { return mEditable; }
    //! Asks whether to delete the preset of model row \a row and deletes it when confirmed.
    void confirmAndDeleteRow(int row);

    QAction *copyAction() const { return mCopyAction; }
    QAction *pasteAction() const { return mPasteAction; }
    QAction *deleteAction() const { return mDeleteAction; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    //! Where a drag comes from: the view itself moves, anything else copies.
    virtual QObject *dragSource(const QDropEvent *event) const;

private:
    void copy();
    void paste();
    void deleteSelected();
    void updatePasteAction();
    void updateSelectionActions();
    void updateDeleteAction();
    bool canCopy() const;
    //! Column-0 indexes of the selected rows.
    QModelIndexList selectedRowIndexes() const;
    void confirmAndDelete(const QModelIndexList &indexes);
    Qt::DropAction dropActionFor(const QDropEvent *event) const;

    QAction *mCopyAction;
    QAction *mPasteAction;
    QAction *mDeleteAction;
    Tebil::AbstractUserPresetLibItf *mLibrary = nullptr;
    bool mEditable = false;
};

} // namespace Zuv::Sui
