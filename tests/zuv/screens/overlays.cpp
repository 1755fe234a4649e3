/*
 * Gathers the rectangles of what lies over a plot's canvas and reports collisions, in canvas
 * pixels. overlaysOf draws on three sources: child widgets, the pickers' tracker rectangles and
 * items the plot paints; overlappingOverlays compares that list pair by pair. fitsUnderControls
 * does without the list: it maps the "fittedContent" property to pixels and holds it against the
 * control widgets alone. Both checks skip a plot that is not visible, so the window has to be
 * shown first.
 */
#include "overlays.h"

#include "screenshots.h"

#include "zuv/dadui/plotitemlabel.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QFont>
#include <QProgressBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

#include <qwt_picker.h>
#include <qwt_plot.h>
#include <qwt_plot_legenditem.h>
#include <qwt_text.h>
#include <qwt_widget_overlay.h>

namespace ScreenTest {

namespace {

// QRect(5, 5, 300, 40) reads "300x40 at 5,5".
QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

QString plainText(const QwtText &text)
{
    // Markup is taken out only where the text looks like it; simplified() then folds line breaks,
    // so a label of two lines fits a one-line problem.
    const QString shown = Qt::mightBeRichText(text.text())
                              ? QTextDocumentFragment::fromHtml(text.text()).toPlainText()
                              : text.text();
    return shown.simplified();
}

} // namespace

QList<Overlay> overlaysOf(const QwtPlot *plot)
{
    QList<Overlay> overlays;
    const QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    // Direct children only: their geometry() is in canvas pixels, and a button inside a strip is
    // not listed as lying over it.
    for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The pickers' overlays let the pointer through and are judged by what they draw, below.
        if (!child->isVisibleTo(canvas) || child->testAttribute(Qt::WA_TransparentForMouseEvents)
            || child->inherits("Tebik::EqMarker") || child->geometry().contains(area))
            continue;
        overlays << Overlay{QStringLiteral("control %1").arg(nameOf(child)), child->geometry()};
    }
    // The readout is drawn in the font its overlay has (a style sheet's), which may not be the picker's.
    QFont readoutFont;
    // Stays false when no overlay widget is on screen, and then every picker is passed over.
    bool overlayShown = false;
    for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<const QwtWidgetOverlay *>(child) && child->isVisible()) {
            readoutFont = child->font();
            overlayShown = true;
        }
    for (const QwtPicker *picker : canvas->findChildren<QwtPicker *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!overlayShown || !picker->isEnabled() || picker->trackerMode() == QwtPicker::AlwaysOff)
            continue;
        const QRect rect = picker->trackerRect(readoutFont);
        // Empty where the picker has no readout now, such as one that tracks only during a
        // selection.
        if (!rect.isEmpty())
            overlays << Overlay{QStringLiteral("readout \"%1\"")
                                    .arg(plainText(picker->trackerText(picker->trackerPosition()))),
                                rect};
    }
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    for (const QwtPlotItem *item : plot->itemList()) {
        if (!item->isVisible())
            continue;
        if (const auto *label = dynamic_cast<const Zuv::Dad::PlotItemLabel *>(item)) {
            // toAlignedRect below rounds outwards: a box from 10.4 to 20.2 becomes 11 pixels wide,
            // from 10.
            const QRectF box = label->labelBox(xMap, yMap, canvas->font());
            if (!box.isEmpty())
                overlays << Overlay{QStringLiteral("label \"%1\"").arg(plainText(label->text())), box.toAlignedRect()};
        } else if (item->rtti() == QwtPlotItem::Rtti_PlotLegend) {
            const QRect box = static_cast<const QwtPlotLegendItem *>(item)->geometry(area);
            if (!box.isEmpty())
                overlays << Overlay{QStringLiteral("legend"), box};
        }
    }
    return overlays;
}

QStringList overlappingOverlays(QWidget *window)
{
    QStringList problems;
    const QList<QwtPlot *> plots = plotsOf(window);
    for (const QwtPlot *plot : plots) {
        if (!plot->isVisible())
            continue;
        const QList<Overlay> overlays = overlaysOf(plot);
        // j starts past i, so a pair is reported once. QRect counts whole pixels: 40 rows from row
        // 5 end at row 44, and an overlay starting at row 45 is clear of them.
        for (int i = 0; i < overlays.size(); ++i)
            for (int j = i + 1; j < overlays.size(); ++j)
                if (overlays.at(i).rect.intersects(overlays.at(j).rect))
                    problems << QStringLiteral("%1: %2 %3 overlaps %4 %5")
                                    .arg(nameOf(plot), overlays.at(i).what, rectText(overlays.at(i).rect),
                                         overlays.at(j).what, rectText(overlays.at(j).rect));
    }
    return problems;
}

QStringList fitsUnderControls(QWidget *window)
{
    QStringList problems;
    for (const QwtPlot *plot : plotsOf(window)) {
        // An unset property converts to a null rectangle, which is not valid, so such a plot is
        // skipped.
        const QRectF fitted = plot->property("fittedContent").toRectF();
        if (!plot->isVisible() || !fitted.isValid())
            continue;
        const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
        // The left axis normally counts upwards and pixels downwards: on a 0 to 100 scale top() =
        // 0 lands at the canvas's foot and bottom() = 100 at its head, a negative height that
        // normalized() turns round.
        const QRectF shown = QRectF(QPointF(xMap.transform(fitted.left()), yMap.transform(fitted.top())),
                                    QPointF(xMap.transform(fitted.right()), yMap.transform(fitted.bottom())))
                                 .normalized();
        // Half a pixel of rounding either way: the edge a fit lays onto a strip's edge only touches it.
        const QRectF inked = shown.adjusted(0.5, 0.5, -0.5, -0.5);
        const QWidget *canvas = plot->canvas();
        for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // A progress bar shows only while the plot computes what it maps: a fit making room for it would
            // jump as each computation starts and ends.
            if (!child->inherits("Tebik::PlotControl") || !child->isVisibleTo(canvas)
                || child->findChild<QProgressBar *>())
                continue;
            // With a strip reaching down to 45, content from 45 is tested from 45.5 and passes;
            // content from 40 is tested from 40.5 and reported. The message gives the rectangle
            // before shrinking.
            if (inked.intersects(QRectF(child->geometry())))
                problems << QStringLiteral("%1: control %2 %3 lies over the fitted content %4")
                                .arg(nameOf(plot), nameOf(child), rectText(child->geometry()),
                                     rectText(shown.toAlignedRect()));
        }
    }
    return problems;
}

} // namespace ScreenTest
