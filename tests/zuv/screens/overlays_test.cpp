// The overlap rule on a plot made to fail: a strip in the top-left corner of
// its canvas, a progress bar in the bottom-right one, and one thing at a time
// put where it overlaps the strip (a second control, a hover label, a
// picker's readout, a legend drawn on the canvas); a hidden control and
// overlays apart from each other pass.
#include "overlays.h"

#include "zuv/dadui/plotitemlabel.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_picker.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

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

} // namespace
