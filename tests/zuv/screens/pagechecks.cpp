/*
 * Measures widget geometry in a laid-out page and turns each fault into a line of text, so an
 * empty list means nothing was found. The checks climb from a table or form through its parent
 * widgets, looking for scroll areas on the way, and stop short of the page or settings box that
 * may scroll as a whole. The form check also moves scroll bars and puts them back, while the
 * others only read. The check below a form's rows finds the lowest row and leaves the measuring to
 * the general band check.
 */
#include "pagechecks.h"

#include "textfit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPair>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

namespace ScreenTest {

QStringList rowsOutOfSight(const QString &shot, const QTableView *table, const QWidget *page)
{
    QStringList problems;
    // The header's length is the height of the rows together, in pixels, so it can be set against
    // the viewport: ten rows of 24 px make 240, which a viewport of 200 px does not hold.
    const int rows = table->verticalHeader()->length();
    const bool scrolls = table->verticalScrollBar()->isVisible();
    // Either sign is enough. Rows can run past the viewport with no bar shown, and a bar that is
    // shown counts even where the rows would fit.
    if (scrolls || rows > table->viewport()->height())
        problems << QStringLiteral("%1: %2 rows of %3 px shown in %4 px%5")
                        .arg(shot)
                        .arg(table->model()->rowCount())
                        .arg(rows)
                        .arg(table->viewport()->height())
                        .arg(scrolls ? QStringLiteral(" with a scroll bar") : QString());
    // Starts at the parent, so the table's own bar is not reported twice, and ends before the
    // page, whose scrolling is allowed. If the page is no ancestor of the table, the walk runs up
    // to the top-level widget.
    for (const QWidget *up = table->parentWidget(); up && up != page; up = up->parentWidget())
        if (auto *inner = qobject_cast<const QAbstractScrollArea *>(up);
            inner && inner->verticalScrollBar()->isVisible())
            problems << QStringLiteral("%1: the table scrolls in a box of its own, %2 px high, inside the page")
                            .arg(shot)
                            .arg(inner->viewport()->height());
    return problems;
}

namespace {

// Picks what a reader of the problem can recognise on the screen: the text of a label or button,
// then the object name, then the class name. A button with an icon only has no text and falls
// through to the last two.
QString rowPartName(const QWidget *part)
{
    if (const auto *label = qobject_cast<const QLabel *>(part))
        return QStringLiteral("\"%1\"").arg(label->text());
    if (const auto *button = qobject_cast<const QAbstractButton *>(part); button && !button->text().isEmpty())
        return QStringLiteral("\"%1\"").arg(button->text());
    return part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className()) : part->objectName();
}

} // namespace

QStringList formRowsOutOfSight(const QString &shot, QWidget *form, const QWidget *whole)
{
    const auto *layout = qobject_cast<const QFormLayout *>(form->layout());
    if (!layout)
        return {QStringLiteral("%1: %2 has no form layout").arg(shot, rowPartName(form))};
    QList<QWidget *> labels;
    QList<QWidget *> parts;
    // Collects the widgets in the cells first, for the two passes below. An empty cell has no
    // item, and a cell holding a nested layout has an item without a widget; both are passed over,
    // as are widgets hidden within the form.
    for (int row = 0; row < layout->rowCount(); ++row) {
        for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
            QLayoutItem *item = layout->itemAt(row, role);
            QWidget *part = item ? item->widget() : nullptr;
            if (!part || !part->isVisibleTo(form))
                continue;
            parts << part;
            if (role == QFormLayout::LabelRole)
                labels << part;
        }
    }
    QStringList problems;
    for (const QWidget *up = form->parentWidget(); up && up != whole; up = up->parentWidget()) {
        const auto *box = qobject_cast<const QAbstractScrollArea *>(up);
        // Asks for the range of the bars and not whether they show, so a box that can scroll
        // counts even with its bars hidden.
        if (!box || (box->verticalScrollBar()->maximum() <= 0 && box->horizontalScrollBar()->maximum() <= 0))
            continue;
        const QWidget *viewport = box->viewport();
        QStringList cut;
        int hidden = 0;
        // Labels stand for their rows here, so a row without a label enters neither count. In a
        // viewport 100 px high, a label 20 px high is cut at y 90 and hidden at y 120.
        for (const QWidget *label : qAsConst(labels)) {
            const QRect at(label->mapTo(viewport, QPoint(0, 0)), label->size());
            if (!viewport->rect().intersects(at))
                ++hidden;
            else if (!viewport->rect().contains(at))
                cut << rowPartName(label);
        }
        // Each arg() fills the lowest marker left, so the calls must keep the order of the
        // numbers. The box is reported even when no label is cut or hidden at the moment.
        problems << QStringLiteral("%1: the rows of %2 scroll in a box of their own, %3x%4 px for their %5x%6 px, "
                                   "inside %7: %8 cut, %9 of %10 rows out of sight")
                        .arg(shot, rowPartName(form))
                        .arg(viewport->width())
                        .arg(viewport->height())
                        .arg(form->width())
                        .arg(form->height())
                        .arg(rowPartName(whole), cut.isEmpty() ? QStringLiteral("none") : cut.join(QStringLiteral(", ")))
                        .arg(hidden)
                        .arg(labels.size());
    }
    for (QWidget *part : qAsConst(parts)) {
        // Starts empty for each part and is written back at the end of its turn, so one part's
        // scrolling does not shift the next one's start.
        QList<QPair<QScrollBar *, int>> kept;
        // Goes from the innermost area out: scrolling an inner area moves the part within the
        // outer one's content, so the outer position has to be worked out afterwards.
        for (QWidget *up = part->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(up);
            // mapTo() needs an ancestor of the part, which this makes sure of.
            if (area && area->widget() && area->widget()->isAncestorOf(part)) {
                kept.append({area->horizontalScrollBar(), area->horizontalScrollBar()->value()});
                kept.append({area->verticalScrollBar(), area->verticalScrollBar()->value()});
                // The whole field, where ensureWidgetVisible would bring its text cursor only.
                const QRect at(part->mapTo(area->widget(), QPoint(0, 0)), part->size());
                // The margins reach from the centre past both edges: a part 101 px wide has its
                // centre at 50 and a margin of 51, which covers 0 to 100.
                area->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 1, at.height() / 2 + 1);
            }
        }
        const QRect shown = shownPart(part);
        if (shown != part->rect())
            problems << QStringLiteral("%1: %2 shows %3x%4 of its %5x%6 px even scrolled to")
                            .arg(shot, rowPartName(part))
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(part->width())
                            .arg(part->height());
        // Back where the user left them.
        for (const auto &[bar, value] : qAsConst(kept))
            bar->setValue(value);
    }
    return problems;
}

// Both widgets must lie in the same window, as their edges are compared in its coordinates. A
// widget ending at 130 and one starting at 170 leave a band of 40 px; widgets that touch or
// overlap give no problem.
QStringList emptyBandBetween(const QString &shot, const QWidget *above, const QWidget *below, int spacing)
{
    const QWidget *window = above->window();
    const int top = above->mapTo(window, QPoint(0, above->height())).y();
    const int bottom = below->mapTo(window, QPoint(0, 0)).y();
    if (bottom - top <= spacing)
        return {};
    QStringList between;
    // Only names what lies in the band, which is reported either way. A widget counts if it shares
    // the upper widget's parent and fits in whole: in a band from 130 to 170, one from 140 to 160
    // is named and one from 155 to 175 is not.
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
                .arg(rowPartName(above), rowPartName(below),
                     between.isEmpty() ? QString() : QStringLiteral(", where only %1 lies").arg(between.join(QStringLiteral(", "))))};
}

QStringList emptyBelowRows(const QString &shot, QWidget *form, const QWidget *next, int spacing)
{
    const auto *layout = qobject_cast<const QFormLayout *>(form->layout());
    if (!layout)
        return {QStringLiteral("%1: %2 has no form layout").arg(shot, rowPartName(form))};
    const QWidget *lowest = nullptr;
    for (int row = 0; row < layout->rowCount(); ++row) {
        for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
            QLayoutItem *item = layout->itemAt(row, role);
            const QWidget *part = item ? item->widget() : nullptr;
            // Compares bottom edges, not row numbers, since a field may reach lower than its
            // label. On a tie the first one found stays, which is the label within a row.
            if (part && part->isVisibleTo(form) && (!lowest || part->geometry().bottom() > lowest->geometry().bottom()))
                lowest = part;
        }
    }
    // A form with no shown row is a problem of its own, so an empty section cannot pass as one
    // without a gap.
    if (!lowest)
        return {QStringLiteral("%1: %2 shows no row").arg(shot, rowPartName(form))};
    // The upper widget is now a child of the form, so only other children of the form can be named
    // as lying in the band.
    return emptyBandBetween(shot, lowest, next, spacing);
}

} // namespace ScreenTest
