// The hover label's colours: a plot's own "fontColor"/"fontBackground" when
// it has them, otherwise its canvas's palette on a ground that keeps the
// label readable over the maps drawn there, as the plan view's, whose plot
// the style sheet gives no colours; and where a label kept clear lies beside
// the controls over the canvas.
#include "zuv/dadui/plotitemlabel.h"

#include "contrast.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_scale_map.h>

namespace {

using Zuv::Dad::PlotItemLabel;

} // namespace

//! On the style's dark canvas and on a light one: the palette's text, readable over any pixel under its box.
TEST(PlotItemLabel, APlotWithoutColoursLabelsInItsCanvasPalette)
{
    const struct
    {
        const char *what;
        const char *styleSheet;
        QColor text;
    } cases[] = {
        {"the style's dark canvas", "QWidget { background-color: #262626; color: #ececec; }", QColor(236, 236, 236)},
        {"a light canvas", "QWidget { background-color: #efefef; color: #000000; }", QColor(Qt::black)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QwtPlot plot;
        plot.setStyleSheet(QString::fromLatin1(c.styleSheet));
        plot.canvas()->ensurePolished();
        auto *label = new PlotItemLabel(PlotItemLabel::AroundAnchor);
        label->setText(QStringLiteral("<b>Array</b>"), QwtText::RichText);
        label->attach(&plot);
        const QwtText text = label->styledText();
        EXPECT_EQ(text.text(), QStringLiteral("<b>Array</b>"));
        EXPECT_EQ(text.color().name().toStdString(), c.text.name().toStdString());
        ASSERT_NE(text.backgroundBrush().style(), Qt::NoBrush);
        for (const QColor &under : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor box = ZuvTest::over(text.backgroundBrush().color(), under);
            EXPECT_GE(ZuvTest::contrast(text.color(), box), 4.5)
                << text.color().name().toStdString() << " on " << box.name().toStdString();
        }
    }
}

//! The plot's colours win, its box made opaque: nothing plotted under the label shows through it.
TEST(PlotItemLabel, PlotColoursWinOnAnOpaqueGround)
{
    QwtPlot plot;
    plot.setProperty("fontColor", QColor(Qt::black));
    plot.setProperty("fontBackground", QBrush(QColor(255, 255, 255, 128)));
    auto *label = new PlotItemLabel(PlotItemLabel::AbovePlotRect);
    label->attach(&plot);
    const QwtText text = label->styledText();
    EXPECT_EQ(text.color(), QColor(Qt::black));
    EXPECT_EQ(text.backgroundBrush().color().name(QColor::HexArgb).toStdString(), "#ffffffff");
}

/*!
 * A label kept clear lies on the canvas and clear of the controls over it,
 * with its item next to the strip along the top or next to the progress bar
 * in the bottom-right corner.
 */
TEST(PlotItemLabel, AKeptClearLabelLiesOnTheCanvasClearOfTheControlsInEitherCorner)
{
    QwtPlot plot;
    plot.setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    plot.resize(600, 400);
    auto *strip = new Tebik::PlotControl(Tebik::PlotControl::TopLeft, plot.canvas());
    strip->setFixedSize(300, 40);
    auto *progress = new Tebik::PlotControl(Tebik::PlotControl::BottomRight, plot.canvas());
    progress->setFixedSize(120, 16);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    strip->reposition();
    progress->reposition();
    plot.replot();
    auto *label = new PlotItemLabel(PlotItemLabel::AroundAnchor);
    label->setText(QStringLiteral("Annular Sector"), QwtText::PlainText);
    label->setRect(QRectF(-4, -4, 8, 8));
    label->setKeptClear(true);
    label->attach(&plot);
    const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
    const QRect canvas = plot.canvas()->contentsRect();
    // Item pixels just below the strip's middle, and just above and left of the progress bar.
    for (const QPoint pixel : {QPoint(strip->geometry().center().x(), strip->geometry().bottom() + 6),
                               QPoint(progress->geometry().center().x(), progress->geometry().top() - 2),
                               QPoint(progress->geometry().left() - 10, progress->geometry().bottom() - 2)}) {
        label->setAnchor(QPointF(x.invTransform(pixel.x()), y.invTransform(pixel.y())));
        const QRectF box = label->labelBox(x, y, plot.canvas()->font());
        const std::string at = QStringLiteral("item at %1,%2: label %3x%4 at %5,%6")
                                   .arg(pixel.x()).arg(pixel.y()).arg(box.width()).arg(box.height())
                                   .arg(box.x()).arg(box.y()).toStdString();
        EXPECT_TRUE(QRectF(canvas).contains(box)) << at;
        EXPECT_FALSE(box.intersects(QRectF(strip->geometry()))) << at << " under the strip";
        EXPECT_FALSE(box.intersects(QRectF(progress->geometry()))) << at << " under the progress bar";
    }
}
