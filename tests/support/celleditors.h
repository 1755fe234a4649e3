#pragma once
// Where a table cell's editor lies as a user opens it: over its own cell, or
// also over its neighbours.

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QWidget>

namespace ZuvTest {

/*!
 * \a cell of \a view opened as a click opens it, then closed without
 * writing: empty where its editor lies within the cell, otherwise what it
 * covers beyond it ("editor 126,1 108x22 over its cell 136,0 90x24").
 */
inline QString editorBeyondItsCell(QAbstractItemView *view, const QModelIndex &cell)
{
    view->scrollTo(cell);
    view->edit(cell);
    QWidget *editor = view->indexWidget(cell);
    if (!editor)
        return QStringLiteral("no editor opens");
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QRect own = view->visualRect(cell);
    const QString beyond = own.contains(editor->geometry())
                               ? QString()
                               : QStringLiteral("%1 %2 over its cell %3")
                                     .arg(QString::fromLatin1(editor->metaObject()->className()),
                                          text(editor->geometry()), text(own));
    Q_EMIT view->itemDelegate(cell)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return beyond;
}

} // namespace ZuvTest
