#include "pagechecks.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

namespace ScreenTest {

QStringList rowsOutOfSight(const QString &shot, const QTableView *table, const QWidget *page)
{
    QStringList problems;
    const int rows = table->verticalHeader()->length();
    const bool scrolls = table->verticalScrollBar()->isVisible();
    if (scrolls || rows > table->viewport()->height())
        problems << QStringLiteral("%1: %2 rows of %3 px shown in %4 px%5")
                        .arg(shot)
                        .arg(table->model()->rowCount())
                        .arg(rows)
                        .arg(table->viewport()->height())
                        .arg(scrolls ? QStringLiteral(" with a scroll bar") : QString());
    for (const QWidget *up = table->parentWidget(); up && up != page; up = up->parentWidget())
        if (auto *inner = qobject_cast<const QAbstractScrollArea *>(up);
            inner && inner->verticalScrollBar()->isVisible())
            problems << QStringLiteral("%1: the table scrolls in a box of its own, %2 px high, inside the page")
                            .arg(shot)
                            .arg(inner->viewport()->height());
    return problems;
}

QStringList emptyBandBetween(const QString &shot, const QWidget *above, const QWidget *below, int spacing)
{
    const QWidget *window = above->window();
    const int top = above->mapTo(window, QPoint(0, above->height())).y();
    const int bottom = below->mapTo(window, QPoint(0, 0)).y();
    if (bottom - top <= spacing)
        return {};
    QStringList between;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->parentWidget() != above->parentWidget() || widget == above || widget == below)
            continue;
        const int y = widget->mapTo(window, QPoint(0, 0)).y();
        if (y >= top && y + widget->height() <= bottom)
            between << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName());
    }
    return {QStringLiteral("%1: a band of %2 px between %3 and %4%5")
                .arg(shot)
                .arg(bottom - top)
                .arg(above->objectName(), below->objectName(),
                     between.isEmpty() ? QString() : QStringLiteral(", where only %1 lies").arg(between.join(QStringLiteral(", "))))};
}

} // namespace ScreenTest
