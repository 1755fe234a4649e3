#include "collapsedareas.h"

#include "screenshots.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSplitter>
#include <QStringList>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_text.h>

namespace ScreenTest {

namespace {

//! The area \a widget shows its content in, or null where it holds none: the viewport of a scroll area, the
//! pages of a tab widget or of a stack with something shown, the canvas of a plot.
const QWidget *contentAreaOf(const QWidget *widget)
{
    // A header paints its sections on itself: its viewport holds nothing.
    if (qobject_cast<const QHeaderView *>(widget))
        return nullptr;
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(widget))
        return area->viewport();
    if (auto *plot = qobject_cast<const QwtPlot *>(widget))
        return plot->canvas();
    if (auto *stack = qobject_cast<const QStackedWidget *>(widget)) {
        // A tab widget's pages are there to be shown, even before any is added.
        if (qobject_cast<const QTabWidget *>(stack->parentWidget()))
            return stack;
        const QWidget *page = stack->currentWidget();
        if (!page)
            return nullptr;
        for (const QWidget *child : page->findChildren<QWidget *>())
            if (child->isVisibleTo(page))
                return stack;
    }
    return nullptr;
}

//! Whether \a widget lies in a splitter's pane that the splitter gives no room: one the user collapsed.
bool inCollapsedPane(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        const auto *splitter = qobject_cast<const QSplitter *>(w->parentWidget());
        if (!splitter)
            continue;
        const int index = splitter->indexOf(const_cast<QWidget *>(w));
        if (index >= 0 && splitter->sizes().value(index) == 0)
            return true;
    }
    return false;
}

//! The area as the problem names it: by what holds it, as a user tells it.
QString nameOfArea(const QWidget *holder)
{
    if (auto *tabs = qobject_cast<const QTabWidget *>(holder->parentWidget()))
        return QStringLiteral("the pages of ") + widgetName(tabs);
    if (qobject_cast<const QAbstractScrollArea *>(holder))
        return QStringLiteral("the viewport of ") + widgetName(holder);
    if (qobject_cast<const QwtPlot *>(holder))
        return QStringLiteral("the canvas of ") + widgetName(holder);
    return widgetName(holder);
}

//! What the area would show: a tab widget's tabs, a view's rows, a plot's title.
QString whatItHolds(const QWidget *holder)
{
    if (auto *tabs = qobject_cast<const QTabWidget *>(holder->parentWidget())) {
        QStringList names;
        for (int page = 0; page < tabs->count(); ++page)
            names << tabs->tabText(page).remove(QLatin1Char('&'));
        return names.isEmpty() ? QStringLiteral("no page") : names.join(QStringLiteral(", "));
    }
    if (auto *view = qobject_cast<const QAbstractItemView *>(holder))
        return QStringLiteral("%1 rows").arg(view->model() ? view->model()->rowCount(view->rootIndex()) : 0);
    if (auto *plot = qobject_cast<const QwtPlot *>(holder))
        return plot->title().text();
    if (auto *stack = qobject_cast<const QStackedWidget *>(holder))
        return widgetName(stack->currentWidget());
    return QString();
}

} // namespace

QList<Clipped> collapsedAreas(QWidget *window)
{
    QList<Clipped> found;
    for (QWidget *holder : window->findChildren<QWidget *>()) {
        if (holder->window() != window || !holder->isVisible())
            continue;
        const QWidget *area = contentAreaOf(holder);
        if (!area || !area->isVisible() || inCollapsedPane(area, window))
            continue;
        const int line = QFontMetrics(area->font()).height();
        const QSize size = area->size();
        const QSize most = area->maximumSize().boundedTo(holder->maximumSize());
        const bool narrow = size.width() < line / 2 && most.width() >= line / 2 && window->width() >= 4 * line;
        const bool low = size.height() < line / 2 && most.height() >= line / 2 && window->height() >= 4 * line;
        if (!narrow && !low)
            continue;
        found.append({nameOfArea(holder), whatItHolds(holder), 0, 0,
                      QStringLiteral("shrunk to nothing: %1x%2 px %3 in a window of %4x%5 px")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(low ? QStringLiteral("high") : QStringLiteral("wide"))
                          .arg(window->width())
                          .arg(window->height())});
    }
    return found;
}

} // namespace ScreenTest
