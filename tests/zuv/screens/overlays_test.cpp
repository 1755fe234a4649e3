// The overlap rule on a plot made to fail: a strip in the top-left corner of
// its canvas, a progress bar in the bottom-right one, and one thing at a time
// put where it overlaps the strip (a second control, a hover label, a
// picker's readout, a legend drawn on the canvas); a hidden control and
// overlays apart from each other pass. The same plot also holds the content a
// fit brought into sight, below the strip, reaching into it or under the
// progress bar.
#include "overlays.h"

#include "zuv/dadui/plotitemlabel.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_picker.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::fitsUnderControls;
using ScreenTest::overlappingOverlays;

//! A control of a fixed size in a corner of the canvas.
Tebik::PlotControl *control(QwtPlot &plot, int corner, const QSize &size, const char *name)
{
    auto *strip = new Tebik::PlotControl(corner, plot.canvas());
    strip->setObjectName(QString::fromLatin1(name));
    strip->setFixedSize(size);
    strip->reposition();
    strip->show();
    return strip;
}

class OverlapRig
{
public:
    OverlapRig()
    {
        plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
        plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
        plot.resize(600, 400);
        strip = control(plot, Tebik::PlotControl::TopLeft, QSize(300, 40), "strip");
        progress = control(plot, Tebik::PlotControl::BottomRight, QSize(120, 16), "progress");
    }

    bool show()
    {
        plot.show();
        if (!QTest::qWaitForWindowExposed(&plot))
            return false;
        plot.replot();
        return true;
    }

    //! The plot point of a canvas pixel.
    QPointF at(const QPoint &pixel) const
    {
        return QPointF(plot.canvasMap(QwtPlot::xBottom).invTransform(pixel.x()),
                       plot.canvasMap(QwtPlot::yLeft).invTransform(pixel.y()));
    }

    //! A hover label as the views draw one, anchored at a canvas pixel.
    void label(const QPoint &pixel)
    {
        auto *label = new Zuv::Dad::PlotItemLabel(Zuv::Dad::PlotItemLabel::AroundAnchor);
        label->setText(QStringLiteral("Annular Sector"), QwtText::PlainText);
        label->setRect(QRectF(-4, -4, 8, 8));
        label->setAnchor(at(pixel));
        label->attach(&plot);
        label->show();
        plot.replot();
    }

    //! A picker of Qwt's own, which places its readout by the pointer whatever lies there.
    void readoutAt(const QPoint &pixel)
    {
        auto *picker = new QwtPlotPicker(plot.canvas());
        picker->setTrackerMode(QwtPicker::AlwaysOn);
        QMouseEvent move(QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot.canvas(), &move);
    }

    void legend(Qt::Alignment alignment)
    {
        auto *legend = new QwtPlotLegendItem;
        legend->setAlignment(alignment);
        legend->attach(&plot);
        auto *curve = new QwtPlotCurve(QStringLiteral("Stalls"));
        curve->setSamples(QVector<QPointF>{{10, 10}, {90, 90}});
        curve->attach(&plot);
        plot.replot();
    }

    QwtPlot plot;
    Tebik::PlotControl *strip = nullptr;
    Tebik::PlotControl *progress = nullptr;
};

TEST(Overlaps, EachOverlayOverTheStripIsFoundWithBothRectanglesAndOverlaysApartPass)
{
    const struct
    {
        const char *name;
        std::function<void(OverlapRig &)> put;
        const char *found; //!< what the one problem names beside the strip; null for none
    } cases[] = {
        {"apart", [](OverlapRig &rig) { rig.label(QPoint(400, 200)); }, nullptr},
        {"a hidden control in the strip's corner",
         [](OverlapRig &rig) { control(rig.plot, Tebik::PlotControl::TopLeft, QSize(80, 20), "hidden")->hide(); },
         nullptr},
        {"a second control",
         [](OverlapRig &rig) { control(rig.plot, Tebik::PlotControl::TopLeft, QSize(80, 20), "second"); }, "control Tebik::PlotControl \"second\" 80x20 at 5,5"},
        {"a hover label", [](OverlapRig &rig) { rig.label(QPoint(100, 45)); }, "label \"Annular Sector\""},
        {"a readout", [](OverlapRig &rig) { rig.readoutAt(QPoint(100, 55)); }, "readout"},
        {"a legend", [](OverlapRig &rig) { rig.legend(Qt::AlignTop | Qt::AlignLeft); }, "legend"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OverlapRig rig;
        ASSERT_TRUE(rig.show());
        c.put(rig);
        const QStringList problems = overlappingOverlays(&rig.plot);
        if (!c.found) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
        if (problems.size() != 1)
            continue;
        EXPECT_TRUE(problems.first().contains(QStringLiteral("control Tebik::PlotControl \"strip\" 300x40 at 5,5")))
            << problems.first().toStdString();
        EXPECT_TRUE(problems.first().contains(QString::fromLatin1(c.found))) << problems.first().toStdString();
        EXPECT_TRUE(problems.first().contains(QStringLiteral(" overlaps "))) << problems.first().toStdString();
    }
}

TEST(FitsUnderControls, ContentAFitBroughtIntoSightIsFoundUnderEachStripItReachesInto)
{
    // Canvas pixels: the strip covers rows 5 .. 44 at the top left, the progress bar the last 21 rows' 16 at
    // the bottom right; the content spans the canvas's width from the top row given to 30 px above its foot.
    const struct
    {
        const char *name;
        int top;           //!< the content's top row; below 0 for a plot that holds no fitted content
        bool intoProgress; //!< the content reaches down to the canvas's foot
        bool stripHidden;
        bool progressBar; //!< the bottom control holds a progress bar
        QStringList found; //!< the controls named, in order
    } cases[] = {
        {"no fitted content", -1, true, false, false, {}},
        {"below the strip, touching it", 45, false, false, false, {}},
        {"reaching into the strip", 40, false, false, false, {QStringLiteral("\"strip\" 300x40 at 5,5")}},
        {"the whole canvas", 0, true, false, false,
         {QStringLiteral("\"strip\" 300x40 at 5,5"), QStringLiteral("\"progress\" 120x16 at")}},
        {"the whole canvas, a progress bar at its foot", 0, true, false, true,
         {QStringLiteral("\"strip\" 300x40 at 5,5")}},
        {"under a hidden strip", 0, false, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OverlapRig rig;
        ASSERT_TRUE(rig.show());
        const QSize canvas = rig.plot.canvas()->size();
        if (c.top >= 0) {
            const QPointF from = rig.at(QPoint(0, c.top));
            const QPointF to = rig.at(QPoint(canvas.width(), c.intoProgress ? canvas.height() : canvas.height() - 30));
            rig.plot.setProperty("fittedContent", QRectF(from, to).normalized());
        }
        if (c.stripHidden)
            rig.strip->hide();
        if (c.progressBar)
            new QProgressBar(rig.progress);
        const QStringList problems = fitsUnderControls(&rig.plot);
        ASSERT_EQ(problems.size(), c.found.size()) << problems.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < problems.size(); ++i) {
            EXPECT_TRUE(problems.at(i).contains(c.found.at(i))) << problems.at(i).toStdString();
            EXPECT_TRUE(problems.at(i).contains(QStringLiteral(" lies over the fitted content ")))
                << problems.at(i).toStdString();
        }
    }
}

} // namespace
