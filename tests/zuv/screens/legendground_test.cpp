// The rule of what shows inside a legend on a plot's canvas, on a plot made
// to fail: a legend of two entries in the canvas's bottom-left corner with
// one thing at a time plotted where it lies (a curve through an entry, a fill
// or a grid under a legend with no ground, a marker drawn over a legend with
// one or laid over it as a widget, a ground that lets a curve through); a
// legend with a ground of its own over all of them, one with none beside a
// curve that runs apart and a marker widget apart from a legend pass. The
// judge leaves a plot's legend as it found it. An EQ band's marker that a
// legend hides wholly is found; one that shows, its part beside the legend or
// all of it over a legend it lies wholly on, passes; one half on a legend
// drawn whole over it is found plotted inside the legend. So is one that
// widgets laid on the canvas above it cover wholly, a control it shows
// through included; one the pointer reaches somewhere passes.
#include "legendground.h"
#include "screenshots.h"

#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/preseteditorstyle.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::markersHiddenByLegends;
using ScreenTest::markersHiddenByWidgets;
using ScreenTest::markersUnderLegendsBesideFreeCorners;
using ScreenTest::plottedInLegends;

class LegendRig
{
public:
    //! \a ground is the legend's; none where it has no style.
    explicit LegendRig(const QBrush &ground)
    {
        plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
        plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
        plot.resize(600, 400);
        plot.setAutoReplot(true);
        plot.canvas()->setPalette(QPalette(QColor(30, 30, 30)));
        legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        legend->setMaxColumns(1);
        legend->setTextPen(QPen(Qt::white));
        legend->setBackgroundBrush(ground);
        legend->attach(&plot);
        stalls = titled("Stalls", {{70, 70}, {95, 95}});
        titled("Balcony", {{70, 95}, {95, 70}});
    }

    bool show()
    {
        plot.show();
        if (!QTest::qWaitForWindowExposed(&plot))
            return false;
        plot.replot();
        return !legend->legendGeometries(stalls).isEmpty();
    }

    //! The plot point of a canvas pixel.
    QPointF at(const QPoint &pixel) const
    {
        return QPointF(plot.canvasMap(QwtPlot::xBottom).invTransform(pixel.x()),
                       plot.canvasMap(QwtPlot::yLeft).invTransform(pixel.y()));
    }

    QPointF stallsEntry() const { return at(legend->legendGeometries(stalls).value(0).center()); }

    //! A curve of no entry through the plot point \a through, across the plot.
    QwtPlotCurve *across(const QPointF &through, const QColor &colour)
    {
        auto *curve = new QwtPlotCurve;
        curve->setItemAttribute(QwtPlotItem::Legend, false);
        curve->setPen(QPen(colour, 2.0));
        curve->setSamples(QVector<QPointF>{{0, through.y()}, {100, through.y()}});
        curve->attach(&plot);
        return curve;
    }

    QwtPlotCurve *titled(const char *title, const QVector<QPointF> &points)
    {
        auto *curve = new QwtPlotCurve(QString::fromLatin1(title));
        curve->setPen(QPen(Qt::cyan, 2.0));
        curve->setSamples(points);
        curve->attach(&plot);
        return curve;
    }

    void replot() { plot.replot(); }

    QwtPlot plot;
    QwtPlotLegendItem *legend = new QwtPlotLegendItem;
    QwtPlotCurve *stalls = nullptr;
};

//! What each case plots: a curve, a fill, a grid and a marker, each at the entry "Stalls" or across the canvas.
void curveThrough(LegendRig &rig)
{
    rig.across(rig.stallsEntry(), Qt::red);
}

void fillUnder(LegendRig &rig)
{
    QwtPlotCurve *fill = rig.across(QPointF(0, 50), Qt::transparent);
    fill->setBrush(QColor(128, 128, 128));
    fill->setBaseline(0.0);
}

void gridUnder(LegendRig &rig)
{
    // Lines close enough that some run through the legend's box.
    rig.plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0, 5.0);
    rig.plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0, 5.0);
    auto *grid = new QwtPlotGrid;
    grid->setPen(QColor(255, 255, 255, 60), 0.0);
    grid->attach(&rig.plot);
}

void markerAt(LegendRig &rig, double z)
{
    auto *marker = new QwtPlotMarker;
    marker->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::yellow), QPen(Qt::yellow), QSize(14, 14)));
    marker->setValue(rig.stallsEntry());
    marker->setZ(z);
    marker->attach(&rig.plot);
}

//! A marker a plot lays on its canvas as a widget, centred on the canvas pixel \a at.
void markerWidgetAt(LegendRig &rig, const QPoint &at)
{
    auto *marker = new QLabel(QStringLiteral("2"), rig.plot.canvas());
    marker->setAutoFillBackground(true);
    marker->setPalette(QPalette(Qt::yellow));
    marker->resize(14, 14);
    marker->move(at - QPoint(7, 7));
    marker->show();
}

TEST(LegendGround, WhatIsPlottedInsideALegendIsFoundByEntryAndALegendClearOfItPasses)
{
    const QBrush none;
    const QBrush opaque(QColor(30, 30, 30));
    const QBrush translucent(QColor(30, 30, 30, 200));
    const struct
    {
        const char *name;
        QBrush ground;
        std::function<void(LegendRig &)> plot;
        const char *found; //!< what a problem names; null for none
    } cases[] = {
        {"a curve through an entry of a legend with no ground", none, curveThrough, "legend entry \"Stalls\""},
        {"a fill under a legend with no ground", none, fillUnder, "legend entry \"Balcony\""},
        {"a grid under a legend with no ground", none, gridUnder, "legend entry"},
        {"a marker on an entry of a legend with no ground", none, [](LegendRig &rig) { markerAt(rig, 30); },
         "legend entry \"Stalls\""},
        {"a marker drawn over a legend with a ground", opaque, [](LegendRig &rig) { markerAt(rig, 200); },
         "legend entry \"Stalls\""},
        {"a curve through a ground that lets it through", translucent, curveThrough, "legend entry \"Stalls\""},
        {"a marker laid over an entry as a widget", opaque,
         [](LegendRig &rig) { markerWidgetAt(rig, rig.legend->legendGeometries(rig.stalls).value(0).center()); },
         "legend entry \"Stalls\""},
        {"a marker laid on the canvas apart from the legend", opaque,
         [](LegendRig &rig) { markerWidgetAt(rig, QPoint(400, 100)); }, nullptr},
        {"a curve apart from a legend with no ground", none,
         [](LegendRig &rig) { rig.across(QPointF(0, 90), Qt::red); }, nullptr},
        {"everything under a legend with a ground of its own", opaque,
         [](LegendRig &rig) {
             curveThrough(rig);
             fillUnder(rig);
             gridUnder(rig);
             markerAt(rig, 30);
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LegendRig rig(c.ground);
        ASSERT_TRUE(rig.show());
        c.plot(rig);
        rig.replot();
        const QStringList problems = plottedInLegends(&rig.plot);
        const std::string all = problems.join(QLatin1Char('\n')).toStdString();
        if (!c.found) {
            EXPECT_TRUE(problems.isEmpty()) << all;
        } else {
            ASSERT_FALSE(problems.isEmpty());
            EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromLatin1(c.found))) << all;
            EXPECT_TRUE(problems.first().startsWith(QStringLiteral("QwtPlot: legend"))) << all;
            EXPECT_TRUE(problems.first().contains(QStringLiteral(" plotted pixels, the first at "))) << all;
        }
        // Judged as the plot stands: every item shown again, and replotted as before.
        for (const QwtPlotItem *item : rig.plot.itemList())
            EXPECT_TRUE(item->isVisible()) << item->rtti();
        EXPECT_TRUE(rig.plot.autoReplot());
        EXPECT_FALSE(rig.legend->legendGeometries(rig.stalls).isEmpty()) << "the legend lost where its entries lie";
    }
}

/*!
 * A response plot's curves take their legend entries away when they are
 * hidden and put them back last: judged, the legend keeps its entries where
 * they lie, and a legend with the canvas's ground passes over its curves.
 */
TEST(LegendGround, JudgingLeavesTheEntriesWhereTheyLie)
{
    Tebik::GlobalStyleParams *params = Tebik::GlobalStyleParams::instance();
    ASSERT_TRUE(params->iconProvider()) << "the legend's button has no icon";
    Tebik::CurvePlot plot{nullptr, QStringLiteral("x"), QStringLiteral("y")};
    plot.setFixedSize(500, 400);
    Tebik::HideableLegend legend{&plot, false};
    QList<QwtPlotItem *> curves;
    for (const char *title : {"Stalls", "Balcony", "Position"}) {
        Tebik::CurvePlotCurve *curve = plot.addCurve(QPen(Qt::red), QString::fromLatin1(title));
        curve->setSamples(QVector<double>{0, 1}, QVector<double>{0, 1});
        curves << curve;
    }
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    const auto entries = [&] {
        QStringList boxes;
        for (const QwtPlotItem *curve : qAsConst(curves))
            for (const QRect &box : legend.legendItem()->legendGeometries(curve))
                boxes << curve->title().text() + QLatin1Char(' ') + ScreenTest::geometryText(box);
        return boxes.join(QStringLiteral(", ")).toStdString();
    };
    const std::string before = entries();
    ASSERT_EQ(QString::fromStdString(before).count(QStringLiteral(" at ")), 3) << before;
    const QStringList problems = plottedInLegends(&plot);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(), before);
    plot.replot();
    EXPECT_EQ(entries(), before) << "the legend has other entries or another order";
}

//! The application's marker style given back for the tests that follow, however a case ends.
struct StyleKept
{
    ~StyleKept() { Tebik::PresetEditorStyle::instance() = saved; }
    const Tebik::PresetEditorStyle saved = Tebik::PresetEditorStyle::instance();
};

namespace {

//! Band markers drawn as squares of a colour nothing else on the plot has, large enough to be hidden in part.
void drawMarkersAsMagentaSquares()
{
    Tebik::PresetEditorStyle &style = Tebik::PresetEditorStyle::instance();
    QPixmap number(24, 24);
    number.fill(Qt::magenta);
    style.numberIcons = {QIcon(number)};
    style.iconExtent = 14;
    style.markerExtent = 24;
}

} // namespace

/*!
 * An EQ plot of one band with a legend of its own in the canvas's corner,
 * the other corners taken by widgets laid on the canvas so that the legend
 * stays where it is; each case lays the band's marker where it names and
 * keeps from showing what it names, as a plot could. A marker wholly on the
 * legend may show over it; one half on it, only beside it.
 */
TEST(LegendGround, ABandMarkerWhollyHiddenByALegendIsFoundAndOneThatShowsPasses)
{
    const StyleKept kept;
    drawMarkersAsMagentaSquares();
    const struct
    {
        const char *name;
        //! Where the marker's centre lies, from the legend's box.
        QPoint (*at)(const QRect &box);
        //! What of the marker shows: a mask, or none for all of it; null for a marker not shown.
        std::function<QRegion(const Tebik::EqMarker &, const QRect &box)> shows;
        bool found;
        //! Whether plottedInLegends() finds the marker shown inside the legend.
        bool plotted;
    } cases[] = {
        {"a marker inside the legend masked away", [](const QRect &box) { return box.center(); },
         [](const Tebik::EqMarker &, const QRect &) { return QRegion(-1, -1, 1, 1); }, true, false},
        {"a marker inside the legend drawn over it", [](const QRect &box) { return box.center(); },
         [](const Tebik::EqMarker &, const QRect &) { return QRegion(); }, false, false},
        {"a marker half on the legend showing its half beside it",
         [](const QRect &box) { return QPoint(box.right(), box.center().y()); },
         [](const Tebik::EqMarker &marker, const QRect &box) {
             return QRegion(marker.rect()) - box.translated(-marker.pos());
         },
         false, false},
        {"a marker half on the legend drawn whole over it",
         [](const QRect &box) { return QPoint(box.right(), box.center().y()); },
         [](const Tebik::EqMarker &, const QRect &) { return QRegion(); }, false, true},
        {"a marker of a band switched off inside the legend", [](const QRect &box) { return box.center(); },
         nullptr, false, false},
        {"a marker apart from the legend, masked away",
         [](const QRect &box) { return box.topRight() + QPoint(80, -80); },
         [](const Tebik::EqMarker &, const QRect &) { return QRegion(-1, -1, 1, 1); }, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tebik::EqGui plot;
        plot.setFixedSize(600, 400);
        plot.addCurve(QPen(Qt::cyan, 2.0), QStringLiteral("Model Curve"))
            ->setSamples(QVector<double>{20, 20000}, QVector<double>{0, 0});
        auto *legend = new QwtPlotLegendItem;
        legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        legend->setBackgroundMode(QwtPlotLegendItem::LegendBackground);
        legend->setBackgroundBrush(QColor(30, 30, 30));
        legend->attach(&plot);
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        for (const Qt::Alignment corner : {Qt::AlignBottom | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft,
                                           Qt::AlignTop | Qt::AlignRight}) {
            legend->setAlignment(corner);
            auto *taken = new QWidget(plot.canvas());
            taken->setGeometry(QRect(legend->geometry(plot.canvas()->contentsRect()).center(), QSize(8, 8)));
            taken->show();
        }
        legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        plot.replot();
        ASSERT_EQ(plot.markers().size(), 1);
        Tebik::EqMarker *marker = plot.markers().first();
        const QRect box = legend->geometry(plot.canvas()->contentsRect());
        ASSERT_GT(box.height(), marker->height()) << "no room for the marker inside the legend";
        marker->move(c.at(box) - marker->rect().center());
        marker->setVisible(bool(c.shows));
        if (c.shows) {
            const QRegion mask = c.shows(*marker, box);
            if (mask.isEmpty())
                marker->clearMask();
            else
                marker->setMask(mask);
        }
        const QStringList plotted = plottedInLegends(&plot);
        EXPECT_EQ(!plotted.isEmpty(), c.plotted) << plotted.join(QLatin1Char('\n')).toStdString();
        const QStringList problems = markersHiddenByLegends(&plot);
        const std::string all = problems.join(QLatin1Char('\n')).toStdString();
        if (!c.found) {
            EXPECT_TRUE(problems.isEmpty()) << all;
            continue;
        }
        ASSERT_EQ(problems.size(), 1) << all;
        EXPECT_EQ(problems.first().toStdString(),
                  "Tebik::EqGui: the marker of EQ band 1 " + ScreenTest::geometryText(marker->geometry()).toStdString()
                      + " is wholly hidden by the legend " + ScreenTest::geometryText(box).toStdString());
    }
}

/*!
 * A legend in the bottom-left corner over half of a band's marker, the
 * other corners taken by widgets laid on the canvas; then the widget in the
 * bottom-right corner goes. Over the marker for want of room the legend
 * passes; once that corner is free it is found, the corner named, as the
 * marker is hidden for nothing. The judge of wholly hidden markers passed
 * both, the marker showing its half beside the legend.
 */
TEST(LegendGround, ALegendOverAMarkerWhileACornerIsFreeIsFound)
{
    const StyleKept kept;
    drawMarkersAsMagentaSquares();
    Tebik::EqGui plot;
    plot.setFixedSize(600, 400);
    plot.addCurve(QPen(Qt::cyan, 2.0), QStringLiteral("Model Curve"))
        ->setSamples(QVector<double>{20, 20000}, QVector<double>{0, 0});
    auto *legend = new QwtPlotLegendItem;
    legend->setBackgroundMode(QwtPlotLegendItem::LegendBackground);
    legend->setBackgroundBrush(QColor(30, 30, 30));
    legend->attach(&plot);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QWidget *bottomRight = nullptr;
    for (const Qt::Alignment corner : {Qt::AlignBottom | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft,
                                       Qt::AlignTop | Qt::AlignRight}) {
        legend->setAlignment(corner);
        auto *taken = new QWidget(plot.canvas());
        taken->setGeometry(QRect(legend->geometry(plot.canvas()->contentsRect()).center(), QSize(8, 8)));
        taken->show();
        if (!bottomRight)
            bottomRight = taken;
    }
    legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    plot.replot();
    ASSERT_EQ(plot.markers().size(), 1);
    Tebik::EqMarker *marker = plot.markers().first();
    const QRect box = legend->geometry(plot.canvas()->contentsRect());
    marker->move(QPoint(box.right(), box.center().y()) - marker->rect().center());
    marker->show();
    marker->setMask(QRegion(marker->rect()) - box.translated(-marker->pos()));
    EXPECT_EQ(markersUnderLegendsBesideFreeCorners(&plot), QStringList()) << "no corner is free";
    ASSERT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignLeft);

    delete bottomRight;
    const QStringList problems = markersUnderLegendsBesideFreeCorners(&plot);
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(problems.first().toStdString(),
              "Tebik::EqGui: the legend " + ScreenTest::geometryText(box).toStdString()
                  + " lies over the marker of EQ band 1 " + ScreenTest::geometryText(marker->geometry()).toStdString()
                  + " while the bottom right corner is free for it");
    EXPECT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignLeft) << "judging moved the legend";
    EXPECT_EQ(markersHiddenByLegends(&plot), QStringList()) << "the marker shows its half beside the legend";
}

/*!
 * An EQ plot of two bands, the first band's marker in the canvas's middle;
 * each case lays widgets on the canvas over it or near it, stacked above it
 * as a control that raises itself is, and may show it over them, mask it or
 * switch its band off. Named by the judge: a marker the pointer reaches
 * nowhere, however faintly it shows through what covers it.
 */
TEST(HiddenMarkers, ABandMarkerWhollyUnderWidgetsOnTheCanvasIsFoundAndOneThePointerReachesPasses)
{
    const StyleKept kept;
    Tebik::PresetEditorStyle &style = Tebik::PresetEditorStyle::instance();
    QPixmap number(14, 14);
    number.fill(Qt::magenta);
    style.numberIcons = {QIcon(number), QIcon(number)};
    style.iconExtent = 14;
    style.markerExtent = 14;
    //! A button named \a name on \a plot's canvas over \a box, stacked above everything laid there before.
    const auto button = [](Tebik::EqGui &plot, const QRect &box, const char *name) -> QWidget * {
        auto *cover = new QPushButton(QStringLiteral("Total"), plot.canvas());
        cover->setObjectName(QString::fromLatin1(name));
        cover->setGeometry(box);
        cover->show();
        cover->raise();
        return cover;
    };
    //! A button over all of \a marker and some way around it.
    const auto around = [&button](Tebik::EqGui &plot, const Tebik::EqMarker &marker) {
        return button(plot, marker.geometry().adjusted(-30, -8, 30, 8), "cover");
    };
    const struct
    {
        const char *name;
        //! Lays what the case names around \a marker; gives what is to be named over it, in the stacking order.
        std::function<QList<QWidget *>(Tebik::EqGui &, Tebik::EqMarker &)> lay;
        bool found;
    } cases[] = {
        {"under a button",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             return QList<QWidget *>{around(plot, marker)};
         },
         true},
        {"under a control of the plot, which it shows through",
         [](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             auto *control = new Tebik::PlotControl(plot.canvas());
             control->setAutoFillBackground(true);
             control->setGeometry(marker.geometry().adjusted(-40, -10, 40, 10));
             control->show();
             return QList<QWidget *>{control};
         },
         true},
        {"under two buttons side by side, each over half of it",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             const QRect box = marker.geometry();
             return QList<QWidget *>{
                 button(plot, QRect(box.left() - 30, box.top() - 8, 30 + box.width() / 2, box.height() + 16), "left"),
                 button(plot, QRect(box.left() + box.width() / 2, box.top() - 8, 30, box.height() + 16), "right")};
         },
         true},
        {"masked to its half that a button covers, as beside a legend",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             marker.setMask(QRegion(0, 0, marker.width() / 2, marker.height()));
             const QRect box = marker.geometry();
             return QList<QWidget *>{
                 button(plot, QRect(box.left() - 30, box.top() - 8, 30 + box.width() / 2, box.height() + 16), "left")};
         },
         true},
        {"half under a button",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             button(plot, marker.geometry().adjusted(-60, -8, -marker.width() / 2, 8), "cover");
             return QList<QWidget *>{};
         },
         false},
        {"within a button, shown over it",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             around(plot, marker);
             marker.raise();
             return QList<QWidget *>{};
         },
         false},
        {"under a widget that lets the pointer through",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             around(plot, marker)->setAttribute(Qt::WA_TransparentForMouseEvents);
             return QList<QWidget *>{};
         },
         false},
        {"under the marker of another band at the same point",
         [](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             Tebik::EqMarker *other = plot.markers().at(1);
             other->move(marker.pos());
             other->show();
             other->raise();
             return QList<QWidget *>{};
         },
         false},
        {"of a band switched off, under a button",
         [&](Tebik::EqGui &plot, Tebik::EqMarker &marker) {
             around(plot, marker);
             marker.hide();
             return QList<QWidget *>{};
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tebik::EqGui plot;
        plot.setFixedSize(600, 400);
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        plot.replot();
        ASSERT_EQ(plot.markers().size(), 2);
        Tebik::EqMarker *marker = plot.markers().first();
        marker->move(plot.canvas()->contentsRect().center() - marker->rect().center());
        marker->show();
        const QList<QWidget *> over = c.lay(plot, *marker);
        const QStringList problems = markersHiddenByWidgets(&plot);
        const std::string all = problems.join(QLatin1Char('\n')).toStdString();
        if (!c.found) {
            EXPECT_TRUE(problems.isEmpty()) << all;
            continue;
        }
        QStringList named;
        for (const QWidget *widget : over)
            named << ScreenTest::nameOf(widget) + QLatin1Char(' ') + ScreenTest::geometryText(widget->geometry());
        ASSERT_EQ(problems.size(), 1) << all;
        EXPECT_EQ(problems.first().toStdString(),
                  "Tebik::EqGui: the marker of EQ band 1 " + ScreenTest::geometryText(marker->geometry()).toStdString()
                      + " is wholly hidden under " + named.join(QStringLiteral(" and ")).toStdString());
    }
}

} // namespace
