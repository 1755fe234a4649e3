#include "legendground.h"

#include "screenshots.h"

#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "zuv/dadui/plotitemlabel.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRegion>
#include <QTextDocument>
#include <QVector>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>
#include <qwt_widget_overlay.h>

#include <cmath>
#include <functional>

namespace ScreenTest {

namespace {

/*!
 * The canvas as its paint event draws it now, with the widgets laid over it
 * (the markers a plot places as widgets on its canvas) where \a withChildren.
 */
QImage drawnCanvas(QWidget *canvas, bool withChildren)
{
    // The canvas paints from its cache until it is told the cache is stale.
    if (auto *plotCanvas = qobject_cast<QwtPlotCanvas *>(canvas))
        plotCanvas->invalidateBackingStore();
    QImage image(canvas->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    const QWidget::RenderFlags flags = withChildren ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                                                    : QWidget::RenderFlags(QWidget::DrawWindowBackground);
    canvas->render(&image, QPoint(), QRegion(), flags);
    return image;
}

/*!
 * The plot's items other than its legends left out of its drawing while it
 * lives, without a replot: the axes keep the scales (and the canvas its
 * size) that the items gave them. Hidden as Qwt hides an item, past what a
 * plot's own items do when they are hidden or shown (a curve of a response
 * plot takes its legend entry away and puts it back last): the legends
 * keep their entries where they are.
 */
class PlottedItemsLeftOut
{
public:
    //! The items \a kept tells stay; the legends where it is null.
    explicit PlottedItemsLeftOut(QwtPlot *plot, const std::function<bool(const QwtPlotItem *)> &kept = nullptr)
        : mPlot(plot)
        , mAutoReplot(plot->autoReplot())
    {
        plot->setAutoReplot(false);
        for (QwtPlotItem *item : plot->itemList())
            if (item->isVisible() && !(kept ? kept(item) : item->rtti() == QwtPlotItem::Rtti_PlotLegend)) {
                item->QwtPlotItem::setVisible(false);
                mLeftOut << item;
            }
    }
    ~PlottedItemsLeftOut()
    {
        for (QwtPlotItem *item : qAsConst(mLeftOut))
            item->QwtPlotItem::setVisible(true);
        mPlot->setAutoReplot(mAutoReplot);
        if (auto *plotCanvas = qobject_cast<QwtPlotCanvas *>(mPlot->canvas()))
            plotCanvas->invalidateBackingStore();
        mPlot->canvas()->update();
    }
    PlottedItemsLeftOut(const PlottedItemsLeftOut &) = delete;
    PlottedItemsLeftOut &operator=(const PlottedItemsLeftOut &) = delete;

private:
    QwtPlot *mPlot;
    bool mAutoReplot;
    QList<QwtPlotItem *> mLeftOut;
};

struct Entry
{
    QString title;
    QRect box;
};

//! Where a legend's box shows a pixel its ground does not.
struct Plotted
{
    int count = 0;
    QPoint first;
    QRgb shown = 0;
    QRgb ground = 0;
};

QString colourText(QRgb rgb)
{
    return QColor(rgb).name();
}

//! "plot: where shows N plotted pixels, ...", \a alone naming what the bare ground shows there.
QString plottedProblem(const QwtPlot *plot, const QString &where, const Plotted &plotted, const char *alone)
{
    return QStringLiteral("%1: %2 shows %3 plotted pixels, the first at %4,%5 %6 where the %7 alone shows %8")
        .arg(nameOf(plot), where)
        .arg(plotted.count)
        .arg(plotted.first.x())
        .arg(plotted.first.y())
        .arg(colourText(plotted.shown), QLatin1String(alone), colourText(plotted.ground));
}

QList<const QwtPlotLegendItem *> shownLegends(const QwtPlot *plot)
{
    QList<const QwtPlotLegendItem *> legends;
    if (!plot->isVisible())
        return legends;
    for (const QwtPlotItem *item : plot->itemList())
        if (item->isVisible() && item->rtti() == QwtPlotItem::Rtti_PlotLegend)
            legends << static_cast<const QwtPlotLegendItem *>(item);
    return legends;
}

//! What of \a widget shows on its canvas: all of it, or what its mask leaves.
QRegion shownPart(const QWidget *widget)
{
    return (widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask()).translated(widget->pos());
}

//! The problems \a judge finds on each shown plot of \a window.
QStringList ofEveryPlot(QWidget *window, QStringList (*judge)(QwtPlot *))
{
    QStringList problems;
    const QList<QwtPlot *> plots = plotsOf(window);
    for (QwtPlot *plot : plots)
        problems << judge(plot);
    return problems;
}

} // namespace

QStringList plottedInLegends(QwtPlot *plot)
{
    QStringList problems;
    const QList<const QwtPlotLegendItem *> legends = shownLegends(plot);
    if (legends.isEmpty())
        return problems;
    QWidget *canvas = plot->canvas();
    const QImage shown = drawnCanvas(canvas, true);
    QVector<QVector<Entry>> entriesOf;
    for (const QwtPlotLegendItem *legend : qAsConst(legends)) {
        QVector<Entry> entries;
        for (const QwtPlotItem *item : plot->itemList())
            for (const QRect &entryBox : legend->legendGeometries(item))
                entries << Entry{item->title().text(), entryBox};
        entriesOf << entries;
    }
    QImage ground;
    {
        const PlottedItemsLeftOut leftOut(plot);
        ground = drawnCanvas(canvas, false);
    }
    const QRect area = canvas->contentsRect();
    const QList<Tebik::EqMarker *> markers =
        canvas->findChildren<Tebik::EqMarker *>(QString(), Qt::FindDirectChildrenOnly);
    for (int l = 0; l < legends.size(); ++l) {
        const QRect box = legends.at(l)->geometry(area) & shown.rect();
        const QVector<Entry> &entries = entriesOf.at(l);
        if (box.isEmpty())
            continue;
        // A band's marker wholly on a legend that found no free corner shows over it: hidden, it could not be grabbed.
        QRegion bandsShownOver;
        for (const Tebik::EqMarker *marker : markers)
            if (marker->isVisible() && box.contains(marker->geometry()))
                bandsShownOver += marker->geometry();
        // Keyed by the entry's index; the gaps between the entries last.
        const int gaps = entries.size();
        QMap<int, Plotted> found;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                const QRgb bare = ground.pixel(x, y);
                if (pixel == bare || bandsShownOver.contains(QPoint(x, y)))
                    continue;
                int where = gaps;
                for (int e = 0; e < entries.size(); ++e)
                    if (entries.at(e).box.contains(x, y)) {
                        where = e;
                        break;
                    }
                Plotted &plotted = found[where];
                if (plotted.count++ == 0) {
                    plotted.first = QPoint(x, y);
                    plotted.shown = pixel;
                    plotted.ground = bare;
                }
            }
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            const QString where = it.key() == gaps
                                      ? QStringLiteral("legend %1 between its entries").arg(geometryText(box))
                                      : QStringLiteral("legend entry \"%1\" %2")
                                            .arg(entries.at(it.key()).title, geometryText(entries.at(it.key()).box));
            problems << plottedProblem(plot, where, it.value(), "legend");
        }
    }
    return problems;
}

QStringList plottedInLegendsOf(QWidget *window)
{
    return ofEveryPlot(window, plottedInLegends);
}

QStringList markersHiddenByLegends(QwtPlot *plot)
{
    QStringList problems;
    const QList<const QwtPlotLegendItem *> legends = shownLegends(plot);
    if (legends.isEmpty())
        return problems;
    QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    struct Met
    {
        const Tebik::EqMarker *marker;
        QRect box;
    };
    QVector<Met> met;
    for (const Tebik::EqMarker *marker :
         canvas->findChildren<Tebik::EqMarker *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A band switched off has no marker to see; one beyond the scales lies off the canvas, under no legend.
        if (!marker->isVisible() || !area.intersects(marker->geometry()))
            continue;
        for (const QwtPlotLegendItem *legend : legends) {
            const QRect box = legend->geometry(area);
            if (box.intersects(marker->geometry())) {
                met << Met{marker, box};
                break;
            }
        }
    }
    if (met.isEmpty())
        return problems;
    // What the markers add to the canvas, however they are kept from showing (stacked under, masked away).
    const QImage shown = drawnCanvas(canvas, true);
    const QImage bare = drawnCanvas(canvas, false);
    for (const Met &m : qAsConst(met)) {
        const QRect at = m.marker->geometry() & shown.rect();
        bool seen = false;
        for (int y = at.top(); y <= at.bottom() && !seen; ++y)
            for (int x = at.left(); x <= at.right() && !seen; ++x)
                seen = shown.pixel(x, y) != bare.pixel(x, y);
        if (!seen)
            problems << QStringLiteral("%1: the marker of EQ band %2 %3 is wholly hidden by the legend %4")
                            .arg(nameOf(plot))
                            .arg(m.marker->index() + 1)
                            .arg(geometryText(m.marker->geometry()), geometryText(m.box));
    }
    return problems;
}

namespace {

/*!
 * The corners of \a plot's canvas where \a legend, laid there, would meet no
 * widget laid on the canvas: a shown one other than the pickers' overlays,
 * or a control hidden for now, which shows in its corner of its own accord.
 * Named "top left" and so on.
 */
QStringList freeCornersFor(QwtPlot *plot, QwtPlotLegendItem *legend)
{
    QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    QVector<QRect> taken;
    for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!dynamic_cast<const QwtWidgetOverlay *>(child)
            && (!child->isHidden() || qobject_cast<const Tebik::PlotControl *>(child)))
            taken << child->geometry();
    const struct
    {
        Qt::Alignment corner;
        const char *name;
    } corners[] = {{Qt::AlignTop | Qt::AlignLeft, "top left"},
                   {Qt::AlignTop | Qt::AlignRight, "top right"},
                   {Qt::AlignBottom | Qt::AlignLeft, "bottom left"},
                   {Qt::AlignBottom | Qt::AlignRight, "bottom right"}};
    // Laid in each corner to measure it, with nothing replotted, and put back.
    const Qt::Alignment was = Tebik::QwtCompat::legendAlignment(legend);
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    QStringList free;
    for (const auto &c : corners) {
        Tebik::QwtCompat::setLegendAlignment(legend, c.corner);
        const QRect box = legend->geometry(area);
        if (std::none_of(taken.cbegin(), taken.cend(), [&box](const QRect &t) { return box.intersects(t); }))
            free << QString::fromLatin1(c.name);
    }
    Tebik::QwtCompat::setLegendAlignment(legend, was);
    plot->setAutoReplot(autoReplot);
    return free;
}

} // namespace

QStringList markersUnderLegendsBesideFreeCorners(QwtPlot *plot)
{
    QStringList problems;
    if (!plot->isVisible())
        return problems;
    QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    for (QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotLegend)) {
        if (!item->isVisible())
            continue;
        auto *legend = static_cast<QwtPlotLegendItem *>(item);
        const QRect box = legend->geometry(area);
        QStringList under;
        for (const Tebik::EqMarker *marker :
             canvas->findChildren<Tebik::EqMarker *>(QString(), Qt::FindDirectChildrenOnly))
            if (marker->isVisible() && area.intersects(marker->geometry()) && box.intersects(marker->geometry()))
                under << QStringLiteral("%1 %2").arg(marker->index() + 1).arg(geometryText(marker->geometry()));
        if (under.isEmpty())
            continue;
        const QStringList free = freeCornersFor(plot, legend);
        if (!free.isEmpty())
            problems << QStringLiteral("%1: the legend %2 lies over the marker of EQ band %3 while the %4 corner is "
                                       "free for it")
                            .arg(nameOf(plot), geometryText(box), under.join(QStringLiteral(", band ")),
                                 free.join(QStringLiteral(" and ")));
    }
    return problems;
}

QStringList markersUnderLegendsBesideFreeCornersOf(QWidget *window)
{
    return ofEveryPlot(window, markersUnderLegendsBesideFreeCorners);
}

QStringList markersHiddenByLegendsOf(QWidget *window)
{
    return ofEveryPlot(window, markersHiddenByLegends);
}

QStringList markersHiddenByWidgets(QwtPlot *plot)
{
    QStringList problems;
    if (!plot->isVisible())
        return problems;
    const QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    // The canvas's children in the order they are stacked in, the topmost last.
    const QObjectList &laid = canvas->children();
    for (int k = 0; k < laid.size(); ++k) {
        const auto *marker = qobject_cast<const Tebik::EqMarker *>(laid.at(k));
        if (!marker || !marker->isVisible())
            continue;
        // A marker masked away wholly is the legends' rule's.
        QRegion reached = shownPart(marker) & area;
        if (reached.isEmpty())
            continue;
        QStringList over;
        for (int a = k + 1; a < laid.size() && !reached.isEmpty(); ++a) {
            const auto *above = qobject_cast<const QWidget *>(laid.at(a));
            // Another band's marker at the same point is a band the user sees; the pickers' overlays let the
            // pointer through.
            if (!above || !above->isVisible() || qobject_cast<const Tebik::EqMarker *>(above)
                || above->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const QRegion covers = shownPart(above);
            if (!reached.intersects(covers))
                continue;
            reached -= covers;
            over << QStringLiteral("%1 %2").arg(nameOf(above), geometryText(above->geometry()));
        }
        if (reached.isEmpty())
            problems << QStringLiteral("%1: the marker of EQ band %2 %3 is wholly hidden under %4")
                            .arg(nameOf(plot))
                            .arg(marker->index() + 1)
                            .arg(geometryText(marker->geometry()), over.join(QStringLiteral(" and ")));
    }
    return problems;
}

QStringList markersHiddenByWidgetsOf(QWidget *window)
{
    return ofEveryPlot(window, markersHiddenByWidgets);
}

namespace {

//! A text a plot shows on its canvas, and the box it lies in.
struct CanvasText
{
    QString name;
    QRect box;
    //! How far its ground rounds its corners off.
    int cornerRadius = 0;
};

QList<CanvasText> textsOnCanvas(QwtPlot *plot)
{
    QList<CanvasText> texts;
    const QWidget *canvas = plot->canvas();
    // The readout beside the pointer, drawn in an overlay cut to it.
    for (const QwtPicker *picker : canvas->findChildren<QwtPicker *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!picker->isEnabled() || picker->trackerMode() == QwtPicker::AlwaysOff)
            continue;
        const QWidget *tracker =
            canvas->findChild<QWidget *>(QStringLiteral("PickerTracker"), Qt::FindDirectChildrenOnly);
        if (!tracker || !tracker->isVisible() || tracker->mask().isEmpty())
            continue;
        // Where it draws its text now, in the font of its overlay; an overlay cut to a readout it no longer
        // draws (no side of the pointer is free) lets the canvas through unchanged.
        const QRect drawn =
            picker->trackerRect(tracker->font()) & tracker->mask().boundingRect().translated(tracker->pos());
        if (drawn.isEmpty())
            continue;
        const QwtText text = picker->trackerText(picker->trackerPosition());
        texts << CanvasText{QStringLiteral("readout \"%1\"").arg(text.text().simplified()), drawn,
                            int(std::ceil(text.borderRadius()))};
        break;
    }
    for (const Tebik::PlotControl *control :
         canvas->findChildren<Tebik::PlotControl *>(QString(), Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            texts << CanvasText{QStringLiteral("control %1").arg(nameOf(control)), control->geometry(), 0};
    // A label's box as the canvas draws it, in the font its painter has there: where the canvas drawn with
    // that label alone differs from the bare canvas (its ground, or only its letters on a ground of the
    // canvas's colour).
    QList<const Zuv::Dad::PlotItemLabel *> labels;
    for (const QwtPlotItem *item : plot->itemList())
        if (const auto *label = dynamic_cast<const Zuv::Dad::PlotItemLabel *>(item))
            if (label->isVisible())
                labels << label;
    if (labels.isEmpty())
        return texts;
    QImage bare;
    {
        const PlottedItemsLeftOut leftOut(plot, [](const QwtPlotItem *) { return false; });
        bare = drawnCanvas(plot->canvas(), false);
    }
    for (const Zuv::Dad::PlotItemLabel *label : qAsConst(labels)) {
        QImage alone;
        {
            const PlottedItemsLeftOut leftOut(plot, [label](const QwtPlotItem *item) { return item == label; });
            alone = drawnCanvas(plot->canvas(), false);
        }
        QRect box;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (alone.pixel(x, y) != bare.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        if (box.isEmpty())
            continue;
        QTextDocument plain;
        plain.setHtml(label->text().text());
        texts << CanvasText{QStringLiteral("label \"%1\"").arg(plain.toPlainText().simplified()), box,
                            int(std::ceil(label->styledText().borderRadius()))};
    }
    return texts;
}

//! Whether the pixel lies in a corner of \a text's box that a ground of its radius rounds off.
bool inRoundedCorner(const CanvasText &text, int x, int y)
{
    const int r = text.cornerRadius;
    if (r <= 0)
        return false;
    const bool nearX = x < text.box.left() + r || x > text.box.right() - r;
    const bool nearY = y < text.box.top() + r || y > text.box.bottom() - r;
    return nearX && nearY;
}

} // namespace

QStringList plottedInCanvasTexts(QwtPlot *plot)
{
    QStringList problems;
    if (!plot->isVisible())
        return problems;
    const QList<CanvasText> texts = textsOnCanvas(plot);
    if (texts.isEmpty())
        return problems;
    QWidget *canvas = plot->canvas();
    const QImage shown = drawnCanvas(canvas, true);
    QImage ground;
    {
        const PlottedItemsLeftOut leftOut(plot, [](const QwtPlotItem *item) {
            return item->rtti() == QwtPlotItem::Rtti_PlotLegend || dynamic_cast<const Zuv::Dad::PlotItemLabel *>(item);
        });
        ground = drawnCanvas(canvas, true);
    }
    for (const CanvasText &text : texts) {
        const QRect box = text.box & shown.rect();
        Plotted plotted;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                const QRgb bare = ground.pixel(x, y);
                if (pixel == bare || inRoundedCorner(text, x, y))
                    continue;
                if (plotted.count++ == 0) {
                    plotted.first = QPoint(x, y);
                    plotted.shown = pixel;
                    plotted.ground = bare;
                }
            }
        if (plotted.count > 0)
            problems << plottedProblem(plot, QStringLiteral("%1 %2").arg(text.name, geometryText(text.box)), plotted,
                                       "text");
    }
    return problems;
}

QStringList plottedInCanvasTextsOf(QWidget *window)
{
    return ofEveryPlot(window, plottedInCanvasTexts);
}

} // namespace ScreenTest
