// The rule of what shows through the texts a plot draws on its canvas other
// than its legends, on a plot made to fail: a curve across the canvas, run
// through a readout with no ground or with one that lets it through, drawn
// over a hover label, or shown through a control made translucent. A readout
// on a ground of its own, a label above the curve and a control over the bare
// canvas pass, and the judge leaves the plot's items as it found them.
#include "legendground.h"

#include "tebik/widgets/plots/plotcontrol.h"
#include "zuv/dadui/plotitemlabel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::plottedInCanvasTexts;

//! A readout drawn on the ground it is given, of no style for none.
class GroundedPicker : public QwtPlotPicker
{
public:
    GroundedPicker(QWidget *canvas, const QBrush &ground)
        : QwtPlotPicker(canvas)
        , mGround(ground)
    {
        setTrackerMode(QwtPicker::AlwaysOn);
    }

protected:
    QwtText trackerText(const QPoint &) const override
    {
        QwtText text(QStringLiteral("363 Hz / 92.2 dB"));
        text.setColor(Qt::white);
        text.setBackgroundBrush(mGround);
        return text;
    }

private:
    QBrush mGround;
};

class CanvasTextRig
{
public:
    CanvasTextRig()
    {
        plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
        plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
        plot.resize(600, 400);
        plot.canvas()->setPalette(QPalette(QColor(30, 30, 30)));
    }

    bool show()
    {
        plot.show();
        if (!QTest::qWaitForWindowExposed(&plot))
            return false;
        plot.replot();
        return true;
    }

    //! A readout beside the pointer at \a pixel, on \a ground; its box on the canvas.
    QRect readoutAt(const QPoint &pixel, const QBrush &ground)
    {
        new GroundedPicker(plot.canvas(), ground);
        QMouseEvent move(QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot.canvas(), &move);
        const auto *tracker =
            plot.canvas()->findChild<QWidget *>(QStringLiteral("PickerTracker"), Qt::FindDirectChildrenOnly);
        return tracker ? tracker->mask().boundingRect().translated(tracker->pos()) : QRect();
    }

    //! A hover label as the views draw one, on an opaque ground, at \a z; its box on the canvas.
    QRect labelAt(const QPoint &pixel, double z)
    {
        plot.setProperty("fontColor", QColor(Qt::white));
        plot.setProperty("fontBackground", QBrush(QColor(3, 21, 27)));
        auto *label = new Zuv::Dad::PlotItemLabel(Zuv::Dad::PlotItemLabel::AroundAnchor);
        label->setText(QStringLiteral("My Demo Line Array 8"), QwtText::PlainText);
        label->setRect(QRectF(-4, -4, 8, 8));
        label->setAnchor(at(pixel));
        label->setZ(z);
        label->attach(&plot);
        label->show();
        plot.replot();
        return label->labelBox(plot.canvasMap(QwtPlot::xBottom), plot.canvasMap(QwtPlot::yLeft), plot.canvas()->font())
            .toAlignedRect();
    }

    //! A control strip in the top-left corner holding a text; \a translucent lets the canvas show through it.
    QRect controlShown(bool translucent)
    {
        auto *control = new Tebik::PlotControl(Tebik::PlotControl::TopLeft, plot.canvas());
        control->setObjectName(QStringLiteral("offset"));
        auto *text = new QLabel(QStringLiteral("0.00 ms Offset"), control);
        text->move(4, 4);
        control->resize(160, 30);
        if (translucent) {
            auto *effect = new QGraphicsOpacityEffect;
            effect->setOpacity(0.7);
            control->setGraphicsEffect(effect);
        }
        control->show();
        return control->geometry();
    }

    //! A curve across the canvas along the pixel row \a y, drawn at \a z.
    void acrossRow(int y, double z = 20.0)
    {
        auto *curve = new QwtPlotCurve;
        curve->setPen(QPen(Qt::red, 2.0));
        curve->setZ(z);
        const double value = plot.canvasMap(QwtPlot::yLeft).invTransform(y);
        curve->setSamples(QVector<QPointF>{{0, value}, {100, value}});
        curve->attach(&plot);
        plot.replot();
    }

    QPointF at(const QPoint &pixel) const
    {
        return QPointF(plot.canvasMap(QwtPlot::xBottom).invTransform(pixel.x()),
                       plot.canvasMap(QwtPlot::yLeft).invTransform(pixel.y()));
    }

    QwtPlot plot;
};

TEST(CanvasTextGround, WhatIsPlottedThroughAReadoutALabelOrAControlIsFoundAndATextClearOfItPasses)
{
    const QBrush none;
    const QBrush opaque(QColor(3, 21, 27));
    const QBrush translucent(QColor(3, 21, 27, 180));
    const struct
    {
        const char *name;
        //! Puts the text on the canvas and a curve where the case has it.
        std::function<void(CanvasTextRig &)> put;
        const char *found; //!< what the one problem names; null for none
    } cases[] = {
        {"a curve through a readout with no ground",
         [&](CanvasTextRig &rig) { rig.acrossRow(rig.readoutAt(QPoint(200, 200), none).center().y()); },
         "readout \"363 Hz / 92.2 dB\""},
        {"a curve through a readout whose ground lets it through",
         [&](CanvasTextRig &rig) { rig.acrossRow(rig.readoutAt(QPoint(200, 200), translucent).center().y()); },
         "readout \"363 Hz / 92.2 dB\""},
        {"a curve under a readout on a ground of its own",
         [&](CanvasTextRig &rig) { rig.acrossRow(rig.readoutAt(QPoint(200, 200), opaque).center().y()); }, nullptr},
        {"a curve drawn over a hover label",
         [](CanvasTextRig &rig) { rig.acrossRow(rig.labelAt(QPoint(300, 250), 100.0).center().y(), 200.0); },
         "label \"My Demo Line Array 8\""},
        {"a curve under a hover label on a ground",
         [](CanvasTextRig &rig) { rig.acrossRow(rig.labelAt(QPoint(300, 250), 100.0).center().y(), 20.0); },
         nullptr},
        {"a curve through a control made translucent",
         [](CanvasTextRig &rig) { rig.acrossRow(rig.controlShown(true).center().y()); },
         "control Tebik::PlotControl \"offset\""},
        {"a control over the bare canvas, the curve apart",
         [](CanvasTextRig &rig) {
             rig.controlShown(true);
             rig.acrossRow(300);
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasTextRig rig;
        ASSERT_TRUE(rig.show());
        c.put(rig);
        const QStringList problems = plottedInCanvasTexts(&rig.plot);
        const std::string all = problems.join(QLatin1Char('\n')).toStdString();
        if (!c.found) {
            EXPECT_TRUE(problems.isEmpty()) << all;
        } else {
            ASSERT_EQ(problems.size(), 1) << all;
            EXPECT_TRUE(problems.first().startsWith(QStringLiteral("QwtPlot: ") + QString::fromLatin1(c.found)))
                << all;
            EXPECT_TRUE(problems.first().contains(QStringLiteral(" plotted pixels, the first at "))) << all;
        }
        // Judged as the plot stands: every item shown again.
        for (const QwtPlotItem *item : rig.plot.itemList())
            EXPECT_TRUE(item->isVisible()) << item->rtti();
    }
}

} // namespace
