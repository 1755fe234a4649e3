#pragma once

#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QMovie;
class QProgressBar;

namespace Zuv::Man {

/*!
 * Paints and edits the device table from the model's cell kinds: choice
 * lists as combo boxes, pseudo buttons, buttons bound to device actions, the
 * menu button, the warning marker, and the sync progress and busy animation
 * of the connection cell. It reads only the model's roles, so other tables
 * with the same roles can use it too.
 */
class HmxDeviceOverviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    //! Installs itself as the view's item delegate.
    explicit HmxDeviceOverviewDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    //! Closes the editor of the cell when one is open.
    void closeEditorFor(const QModelIndex &index);
    //! The "Menu" cell whose menu is open; invalid otherwise.
    QModelIndex openMenuIndex() const { return mMenuIndex; }

private:
    QAbstractItemView *mView;
    mutable QMap<QPersistentModelIndex, QPointer<QWidget>> mEditors;
    QProgressBar *mProgressBar;
    QMovie *mBusyMovie;
    QPersistentModelIndex mMenuIndex;
};

} // namespace Zuv::Man
