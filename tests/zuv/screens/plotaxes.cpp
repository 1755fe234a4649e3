/*
 * Judges the axes of Qwt plots by the texts their scale widgets actually paint, and returns each
 * problem as a readable line. The window-wide entry point picks the shown plots and passes each of
 * their axes to the per-axis check. That check sets painted title text apart from tick labels,
 * tests every text against the scale's bounds, then measures the gaps between neighbouring labels.
 * Nothing is kept between calls, and an empty list means no problem was found.
 */
#include "plotaxes.h"

#include "screenshots.h"
#include "textfit.h"

#include <QWidget>

#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>

namespace ScreenTest {

namespace {

QString rectText(const QRectF &rect)
{
    // Rounds outwards to whole pixels, so a span of 10.4 to 20.2 prints as 10 to 21; the checks
    // themselves compare the fractional values.
    return geometryText(rect.toAlignedRect());
}

//! Whether \a text is a run of whole words of \a title: a line of it wrapped.
bool isTitlePiece(const QString &text, const QString &title)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList titleWords = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A run as long as the title is no piece of it, and with an empty title every text falls
    // through to the tick labels.
    if (words.isEmpty() || words.size() >= titleWords.size())
        return false;
    for (int first = 0; first + words.size() <= titleWords.size(); ++first)
        if (titleWords.mid(first, words.size()) == words)
            return true;
    return false;
}

} // namespace

QStringList axisProblems(const QString &name, QwtPlot *plot, int axis)
{
    // Indexed by Qwt's axis numbers, so the order must stay yLeft, yRight, xBottom, xTop.
    static const char *const axisNames[] = {"left", "right", "bottom", "top"};
    QStringList problems;
    QwtScaleWidget *scale = plot->axisWidget(axis);
    // A widget under a hidden parent is not visible either, so a plot that was never shown yields
    // an empty list.
    if (!plot->axisEnabled(axis) || !scale || !scale->isVisible())
        return problems;
    const QString where = QStringLiteral("%1 %2 axis").arg(name, QString::fromLatin1(axisNames[axis]));
    const QString title = scale->title().text();
    const QRectF room = QRectF(scale->rect()).adjusted(-1, -1, 1, 1);
    const bool vertical = axis == QwtPlot::yLeft || axis == QwtPlot::yRight;
    const int gap = scale->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QList<PaintedItem> labels;
    bool titlePainted = title.isEmpty();
    for (const PaintedItem &painted : paintedBy(scale).texts) {
        if (!room.contains(painted.rect))
            problems << QStringLiteral("%1: \"%2\" painted %3, outside the scale's %4")
                            .arg(where, painted.text, rectText(painted.rect), rectText(scale->rect()));
        else if (!painted.shown.adjusted(-1, -1, 1, 1).contains(painted.rect))
            problems << QStringLiteral("%1: \"%2\" painted %3, cut to %4")
                            .arg(where, painted.text, rectText(painted.rect), rectText(painted.shown));
        // Pieces of a wrapped title, such as "Level in" of "Level in dB", must stay out of the
        // labels or their spacing would be judged too.
        if (!title.isEmpty() && painted.text == title)
            titlePainted = true;
        else if (!isTitlePiece(painted.text, title))
            labels << painted;
    }
    // A title the scale has no length for wraps, and its lines are painted apart: not the title a reader reads.
    if (!titlePainted)
        problems << QStringLiteral("%1: title \"%2\" not painted whole on one line").arg(where, title);
    std::sort(labels.begin(), labels.end(), [vertical](const PaintedItem &a, const PaintedItem &b) {
        return vertical ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    for (int i = 1; i < labels.size(); ++i) {
        const QRectF &before = labels.at(i - 1).rect;
        const QRectF &rect = labels.at(i).rect;
        // Negative where labels overlap: one ending at 40 and the next starting at 38 are -2
        // apart.
        const double apart = vertical ? rect.top() - before.bottom() : rect.left() - before.right();
        if (apart < gap)
            problems << QStringLiteral("%1: tick labels \"%2\" %3 and \"%4\" %5 are %6 px apart, less than a space (%7)")
                            .arg(where, labels.at(i - 1).text, rectText(before), labels.at(i).text, rectText(rect))
                            .arg(apart, 0, 'f', 1)
                            .arg(gap);
    }
    return problems;
}

QStringList unreadableAxes(QWidget *window)
{
    QStringList problems;
    for (QwtPlot *plot : window->findChildren<QwtPlot *>()) {
        // The search also descends into child dialogs, whose plots belong to another window.
        if (plot->window() != window || !plot->isVisible())
            continue;
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
            problems << axisProblems(nameOf(plot), plot, axis);
    }
    return problems;
}

} // namespace ScreenTest
