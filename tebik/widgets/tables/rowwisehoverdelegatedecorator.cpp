/*
 * Adjusts each cell's style option before the wrapped delegate paints it: the view's hovered row
 * sets the hover state, and the focus state is dropped. Selected cells whose AlertWhenSelected
 * role is true are painted here instead. Sizes, editors and events pass through to the wrapped
 * delegate, whose signals are relayed back to the view.
 */
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace Tebik {

// The delegate must not be null. The view may be: then no row is marked as hovered here, and
// alerting cells use the application's style.
RowWiseHoverDelegateDecorator::RowWiseHoverDelegateDecorator(QAbstractItemDelegate *decorated,
                                                             RowWiseHoverTableView *view)
    : QAbstractItemDelegate(decorated)
    , mDecorated(decorated)
    , mView(view)
{
    // The view only knows the decorator, so it must hear the wrapped
    // delegate's editing signals from it.
    connect(decorated, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(decorated, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
    // The view lays its items out again on this signal, so a changed size in the wrapped delegate
    // would go unnoticed without it.
    connect(decorated, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
}

void RowWiseHoverDelegateDecorator::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    // With row 3 hovered, each selectable cell of row 3 is drawn hovered; a cell that cannot be
    // selected loses the state even when the pointer is right on it.
    if (index.flags() & Qt::ItemIsSelectable) {
        if (mView && mView->hoveredRow() == index.row())
            copy.state |= QStyle::State_MouseOver;
    } else {
        copy.state &= ~QStyle::State_MouseOver;
    }
    // A focus mark would single out the current cell within its row.
    copy.state &= ~QStyle::State_HasFocus;
    if (!(copy.state & QStyle::State_Selected) || !index.data(AlertWhenSelected).toBool()) {
        mDecorated->paint(painter, copy, index);
        return;
    }

    // A selected alerting cell: the selection background, then the text bold
    // in the alert colour.
    copy.state &= ~QStyle::State_MouseOver;
    const QWidget *widget = copy.widget;
    QStyle *style = mView ? mView->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, widget);
    // Set only after the control is drawn, or the style would paint the text as well, under the
    // bold one. The text and HasDisplay are needed now for the style to work out the text
    // rectangle.
    copy.text = index.data(Qt::DisplayRole).toString();
    copy.features |= QStyleOptionViewItem::HasDisplay;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &copy, widget);
    const QString elided = copy.fontMetrics.elidedText(copy.text, copy.textElideMode, textRect.width());
    QFont bold = copy.font;
    bold.setWeight(QFont::Bold);
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    // The painter goes on to other cells, so the bold font and alert pen must not outlast this
    // one.
    painter->save();
    painter->setFont(bold);
    // Plain red stands in while there is no GlobalStyleParams instance.
    painter->setPen(params ? params->alertFontColor() : QColor(Qt::red));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}

QSize RowWiseHoverDelegateDecorator::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Takes the caller's option as it is, so hovering a row does not change its size.
    return mDecorated->sizeHint(option, index);
}

QWidget *RowWiseHoverDelegateDecorator::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                     const QModelIndex &index) const
{
    return mDecorated->createEditor(parent, option, index);
}

void RowWiseHoverDelegateDecorator::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The delegate that made the editor also disposes of it.
    mDecorated->destroyEditor(editor, index);
}

void RowWiseHoverDelegateDecorator::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    mDecorated->setEditorData(editor, index);
}

void RowWiseHoverDelegateDecorator::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                 const QModelIndex &index) const
{
    mDecorated->setModelData(editor, model, index);
}

void RowWiseHoverDelegateDecorator::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                         const QModelIndex &index) const
{
    mDecorated->updateEditorGeometry(editor, option, index);
}

bool RowWiseHoverDelegateDecorator::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The result tells the view whether the event was used up, so it has to come from the delegate
    // that handled it.
    return mDecorated->editorEvent(event, model, option, index);
}

bool RowWiseHoverDelegateDecorator::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return mDecorated->helpEvent(event, view, option, index);
}

QVector<int> RowWiseHoverDelegateDecorator::paintingRoles() const
{
    return mDecorated->paintingRoles();
}

bool RowWiseHoverDelegateDecorator::eventFilter(QObject *watched, QEvent *event)
{
    // The view installs the decorator as the editors' event filter, so the keys that commit or
    // close an editor reach the wrapped delegate through here. Its answer returns by the signals
    // connected in the constructor.
    return mDecorated->eventFilter(watched, event);
}

} // namespace Tebik
