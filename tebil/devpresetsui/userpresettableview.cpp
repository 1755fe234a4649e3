/*
 * Ties copy, paste, delete and drag and drop of presets to whatever model the view shows.
 * Selection and clipboard changes refresh the action states, and shortcuts and the context menu
 * trigger those same actions. Copy and paste go through the model's mime data functions, while
 * deletion goes through the library interface that setModel() looks for on the model. Both ways to
 * delete, by selection and by row, meet in confirmAndDelete(), which asks first.
 */
#include "tebil/devpresetsui/userpresettableview.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"
#include "tebil/devpresets/lists/userpresetmimedata.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace Zuv::Sui {

namespace {

QIcon styleIcon(const char *name)
{
    return Tebik::GlobalStyleParams::instance()->icon(QString::fromLatin1(name), 1);
}

} // namespace

UserPresetTableView::UserPresetTableView(QWidget *parent)
    : QTableView(parent)
    , mCopyAction(nullptr)
    , mPasteAction(nullptr)
    , mDeleteAction(new QAction(styleIcon("trash"), tr("Delete"), this))
{
    mCopyAction = new QAction(styleIcon("copy"), tr("Copy"), this);
    mPasteAction = new QAction(styleIcon("clipboard"), tr("Paste"), this);
    mCopyAction->setShortcut(QKeySequence::Copy);
    mPasteAction->setShortcut(QKeySequence::Paste);
    mDeleteAction->setShortcut(QKeySequence::Delete);

    connect(mCopyAction, &QAction::triggered, this, &UserPresetTableView::copy);
    connect(mPasteAction, &QAction::triggered, this, &UserPresetTableView::paste);
    connect(mDeleteAction, &QAction::triggered, this, &UserPresetTableView::deleteSelected);
    // The clipboard also changes through other windows and programs, so the Paste state follows
    // its signal.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &UserPresetTableView::updatePasteAction);

    for (QAction *action : {mCopyAction, mPasteAction, mDeleteAction}) {
        action->setShortcutVisibleInContextMenu(true);
        // The shortcuts work while the focus is in this view or a child of it, so two open views
        // do not compete for the same keys. addAction() is what makes them active on the view.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    // There is no model and no selection yet. Paste stays visible and is merely disabled.
    mCopyAction->setVisible(false);
    mCopyAction->setEnabled(false);
    mDeleteAction->setVisible(false);
    mDeleteAction->setEnabled(false);
    mPasteAction->setEnabled(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

UserPresetTableView::~UserPresetTableView() = default;

void UserPresetTableView::setModel(QAbstractItemModel *model)
{
    // The base call installs a fresh selection model through setSelectionModel(), which connects
    // it. mLibrary has to be set before canCopy() and updateDeleteAction() run below, since both
    // read it; it is null for a model without the interface.
    QTableView::setModel(model);
    mLibrary = dynamic_cast<Tebil::AbstractUserPresetLibItf *>(model);
    if (model) {
        updatePasteAction();
        mCopyAction->setEnabled(canCopy());
        updateDeleteAction();
    }
}

void UserPresetTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // Qt does not delete the old selection model on a swap, so left connected it could go on
    // driving the actions of this view.
    if (QItemSelectionModel *old = this->selectionModel())
        disconnect(old, &QItemSelectionModel::selectionChanged, this, &UserPresetTableView::updateSelectionActions);
    QTableView::setSelectionModel(selectionModel);
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                &UserPresetTableView::updateSelectionActions);
}

void UserPresetTableView::setEditable(bool editable)
{
    // canCopy() reads mEditable, so the flag has to change first.
    mEditable = editable;
    mCopyAction->setVisible(editable);
    if (selectionModel())
        mCopyAction->setEnabled(canCopy());
}

QModelIndexList UserPresetTableView::selectedRowIndexes() const
{
    // selectedRows() counts a row when every column of it is selected; a lone selected cell in a
    // wider table gives nothing.
    return selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
}

bool UserPresetTableView::canCopy() const
{
    return mLibrary && mEditable && mLibrary->canDeletePresets(selectedRowIndexes());
}

void UserPresetTableView::updateSelectionActions()
{
    mCopyAction->setEnabled(canCopy());
    updateDeleteAction();
}

void UserPresetTableView::updateDeleteAction()
{
    const QModelIndexList rows = selectedRowIndexes();
    mDeleteAction->setVisible(!rows.isEmpty());
    // One row that may not be deleted disables the action for the whole selection: with two rows
    // selected and one of them deletable, the text says 2 presets but the action is greyed out.
    bool deletable = mLibrary != nullptr;
    for (const QModelIndex &index : rows)
        deletable = deletable && index.data(DeletableRole).toBool();
    mDeleteAction->setEnabled(deletable);
    if (rows.size() == 1)
        mDeleteAction->setText(tr("Delete \"%1\"").arg(rows.first().data(Qt::DisplayRole).toString()));
    else
        mDeleteAction->setText(tr("Delete %1 Presets").arg(rows.size()));
}

void UserPresetTableView::updatePasteAction()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Asks with the same arguments paste() uses. Row and column -1 with an invalid parent mean the
    // model as a whole, not a position in it.
    mPasteAction->setEnabled(model() && data && model()->canDropMimeData(data, Qt::CopyAction, -1, -1, QModelIndex()));
}

void UserPresetTableView::copy()
{
    if (!model())
        return;
    // The clipboard takes ownership of the mime data. Setting it also emits dataChanged, which
    // refreshes the Paste state.
    QGuiApplication::clipboard()->setMimeData(model()->mimeData(selectedRowIndexes()), QClipboard::Clipboard);
}

void UserPresetTableView::paste()
{
    if (!model())
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data)
        model()->dropMimeData(data, Qt::CopyAction, -1, -1, QModelIndex());
}

void UserPresetTableView::deleteSelected()
{
    const QModelIndexList rows = selectedRowIndexes();
    if (!rows.isEmpty())
        confirmAndDelete(rows);
}

void UserPresetTableView::confirmAndDeleteRow(int row)
{
    if (!model() || !mLibrary)
        return;
    // The selection plays no part here. Column 0 matters because its display text is the name
    // shown in the question.
    confirmAndDelete({model()->index(row, 0)});
}

void UserPresetTableView::confirmAndDelete(const QModelIndexList &indexes)
{
    if (!mLibrary || indexes.isEmpty())
        return;
    QString title;
    QString text;
    if (indexes.size() == 1) {
        const QString name = indexes.first().data(Qt::DisplayRole).toString();
        title = tr("Delete \"%1\"?").arg(name);
        // Both texts go into one arg() call: with chained calls, a preset named "A%2" would get
        // the library title put into its name.
        text = tr("Irrecoverably delete the preset \"%1\" from %2?").arg(name, mLibrary->libraryTitle());
    } else {
        title = tr("Delete %1 Presets?").arg(indexes.size());
        text = tr("Irrecoverably delete %1 presets from %2?").arg(indexes.size()).arg(mLibrary->libraryTitle());
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parentWidget());
    // Preset and library names come from devices: never markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *deleteButton = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Any result other than the Delete button leaves the library untouched.
    if (Tebik::Prompt::instance().exec(box) != deleteButton)
        return;
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    // Selected rows need not arrive in table order: 5, 2, 4 is handed over as 2, 4, 5.
    std::sort(rows.begin(), rows.end());
    mLibrary->deletePresets(rows);
}

void UserPresetTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(mCopyAction);
    menu.addAction(mPasteAction);
    const QModelIndex cell = indexAt(event->pos());
    // The row actions concern a single row, so they are left out for a multiple selection and for
    // a click on empty space.
    if (cell.isValid() && selectedRowIndexes().size() == 1) {
        const QList<QAction *> rowActions = cell.data(RowActionsRole).value<QList<QAction *>>();
        if (!rowActions.isEmpty()) {
            menu.addSeparator();
            menu.addActions(rowActions);
        }
    }
    if (mDeleteAction->isVisible()) {
        menu.addSeparator();
        menu.addAction(mDeleteAction);
    }
    menu.exec(event->globalPos());
}

QObject *UserPresetTableView::dragSource(const QDropEvent *event) const
{
    // Null when the drag comes from another application; dropActionFor() then chooses to copy.
    return event->source();
}

Qt::DropAction UserPresetTableView::dropActionFor(const QDropEvent *event) const
{
    return dragSource(event) == this ? Qt::MoveAction : Qt::CopyAction;
}

void UserPresetTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // The cast needs the mime object itself, which a drag from another application does not
    // deliver. The base handler is not called, so the dragging state it would set is set here.
    if (qobject_cast<const Tebil::UserPresetMimeData *>(event->mimeData())) {
        event->accept();
        setState(DraggingState);
    } else {
        event->ignore();
    }
}

void UserPresetTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = dropActionFor(event);
    // Set before the base call so that the base works with this action, and again after it because
    // the base may accept the proposed action instead, which overwrites it.
    event->setDropAction(action);
    QTableView::dragMoveEvent(event);
    event->setDropAction(action);
}

void UserPresetTableView::dropEvent(QDropEvent *event)
{
    // The base handler passes the event's action on to the model's dropMimeData(), so it must be
    // right before the call.
    event->setDropAction(dropActionFor(event));
    QTableView::dropEvent(event);
}

bool UserPresetTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid())
        return false;
    // Hovering over a menu cell must not open its menu.
    if (trigger == NoEditTriggers && event && event->type() == QEvent::MouseMove
        && index.data(CellKindRole).toString() == QLatin1String("menu"))
        return false;
    // The base hands the event to the delegate, so clicks on a menu cell still reach it.
    return QTableView::edit(index, trigger, event);
}

} // namespace Zuv::Sui
