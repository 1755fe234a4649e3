#include "zuv/designer/presetlist/hmxpresetlistview.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

//! Ctrl+Shift and nothing else, wherever the arrow key sits.
bool isSwapChord(const QKeyEvent *event)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

HmxPresetListView::HmxPresetListView(QWidget *parent)
    : QListView(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setItemDelegate(new HmxPresetListDelegate(this));
    // The rows are as wide as the list, a long name elided in its row rather than cut at the list's edge: the
    // list does not scroll sideways.
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

HmxPresetListView::~HmxPresetListView() = default;

void HmxPresetListView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects: a right click opens the menu on its row
    // without making another preset the working one.
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event);
}

void HmxPresetListView::keyPressEvent(QKeyEvent *event)
{
    if (isSwapChord(event))
        return;
    QListView::keyPressEvent(event);
}

void HmxPresetListView::keyReleaseEvent(QKeyEvent *event)
{
    const bool down = event->key() == Qt::Key_Down;
    const bool up = event->key() == Qt::Key_Up;
    if (!isSwapChord(event) || (!down && !up)) {
        QListView::keyReleaseEvent(event);
        return;
    }
    const int r = currentIndex().row();
    const int n = model() ? model()->rowCount(rootIndex()) : 0;
    if (down && currentIndex().isValid() && r + 1 < n)
        Q_EMIT presetSwapRequested(r, r + 1);
    else if (up && r >= 1)
        Q_EMIT presetSwapRequested(r, r - 1);
    event->accept();
}

void HmxPresetListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !model())
        return;
    const QString name = index.data(Qt::DisplayRole).toString();
    const int r = index.row();
    const int n = model()->rowCount(rootIndex());

    QMenu menu(this);
    QAction *up = menu.addAction(QIcon(QStringLiteral(":/icons-svg/arrow-up.svg")), tr("Move \"%1\" up in list").arg(name));
    up->setEnabled(r > 0);
    connect(up, &QAction::triggered, this, [this, r] { Q_EMIT presetSwapRequested(r, r - 1); });
    QAction *down = menu.addAction(QIcon(QStringLiteral(":/icons-svg/arrow-down.svg")),
                                   tr("Move \"%1\" down in list").arg(name));
    down->setEnabled(r < n - 1);
    connect(down, &QAction::triggered, this, [this, r] { Q_EMIT presetSwapRequested(r, r + 1); });
    menu.addSeparator();
    QAction *remove = menu.addAction(QIcon(QStringLiteral(":/icons-svg/trash.svg")), tr("Delete \"%1\"").arg(name));
    // The last preset of a project stays: a project always has one.
    remove->setEnabled(n > 1);
    connect(remove, &QAction::triggered, this, [this, r] { Q_EMIT deleteRequested(r); });
    execContextMenu(menu, event->globalPos());
}

void HmxPresetListView::execContextMenu(QMenu &menu, const QPoint &globalPos)
{
    menu.exec(globalPos);
}

void HmxPresetListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class is left out on purpose: the overview decides what
    // becomes current, and the list does not scroll on its own.
    if (current.isValid())
        Q_EMIT sigCurrentChanged(current, previous);
}

QStyleOptionViewItem HmxPresetListDelegate::paintOption(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!(option.state & QStyle::State_Selected) || !foreground.isValid())
        return option;
    QStyleOptionViewItem coloured(option);
    const QColor colour = foreground.value<QColor>();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        coloured.palette.setBrush(QPalette::ColorGroup(group), QPalette::Text, colour);
        coloured.palette.setBrush(QPalette::ColorGroup(group), QPalette::HighlightedText, colour);
    }
    coloured.font.setWeight(QFont::Bold);
    return coloured;
}

void HmxPresetListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, paintOption(option, index), index);
}

QSize HmxPresetListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        hint.setWidth(qMin(hint.width(), view->viewport()->width()));
    return hint;
}

void selectListRow(QAbstractItemView *view, int row)
{
    if (!view->model())
        return;
    view->setCurrentIndex(view->model()->index(row, 1));
}
