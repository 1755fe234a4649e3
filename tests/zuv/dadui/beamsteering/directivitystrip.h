#pragma once
// The strip over the directivity plot as a user sees it: whether it and its
// widgets lie wholly on the canvas, in how many rows its widgets lie, and the
// rules of the application's style sheet that size and colour it (given to
// the widgets after they are built, as the application's sheet is).

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qwt_plot.h>

#include <algorithm>

namespace DirectivityStrip {

//! Room around the boxes' and buttons' texts, light text on a dark ground, labels without a ground of their own.
inline QString applicationLikeStyle()
{
    return QStringLiteral("QWidget { color: rgb(236,236,236); background-color: rgb(38,38,38); }"
                          "QLabel { background-color: transparent; }"
                          "QDoubleSpinBox, QComboBox { border: 1px solid rgb(80,80,80); border-radius: 3px;"
                          " padding: 2px 4px; background-color: rgb(51,51,51); }"
                          "QPushButton { border: 1px solid rgb(80,80,80); border-radius: 3px; padding: 4px 12px;"
                          " min-height: 18px; background-color: rgb(68,68,68); }");
}

//! Every shown widget on the plot's canvas that reaches past it, with both rectangles.
inline QStringList offCanvas(const QwtPlot *plot)
{
    QStringList problems;
    const QWidget *canvas = plot->canvas();
    for (const QWidget *child : canvas->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(canvas))
            continue;
        const QRect rect(child->mapTo(canvas, QPoint(0, 0)), child->size());
        if (!canvas->rect().contains(rect))
            problems << QStringLiteral("%1 \"%2\" %3x%4 at %5,%6 reaches past the canvas %7x%8")
                            .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(canvas->width())
                            .arg(canvas->height());
    }
    return problems;
}

//! The rows the strip's shown widgets lie in: a widget that starts below all of a row starts the next.
inline int rowsOf(const QWidget *strip)
{
    QList<QRect> rects;
    for (const QWidget *child : strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(strip))
            rects << child->geometry();
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    int rows = 0;
    int bottom = -1;
    for (const QRect &rect : rects) {
        if (rect.top() > bottom) {
            ++rows;
            bottom = rect.bottom();
        } else {
            bottom = std::max(bottom, rect.bottom());
        }
    }
    return rows;
}

} // namespace DirectivityStrip
