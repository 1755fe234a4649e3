// The readout of the plots' picker: its numbers, its colours, and the
// overlay it is drawn in following a text that changes with the plot's
// scales while the pointer stands still (the spectrum's relative level
// follows its right axis).
#include "contrast.h"
#include "pointerrig.h"

#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QLocale>
#include <QPalette>

#include <qwt_plot.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

namespace {

TEST(ReadoutNumber, FixedDecimalsInTheLocaleAndNoSignOnAValueShownAsZero)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct
    {
        double value;
        int decimals;
        QLocale locale;
        const char *text;
    } cases[] = {
        {-5.864, 2, QLocale::c(), "-5.86"},
        {-0.004, 2, QLocale::c(), "0.00"},
        {-0.0, 1, QLocale::c(), "0.0"},
        {-0.04, 0, QLocale::c(), "0"},
        {-0.006, 2, QLocale::c(), "-0.01"},
        {-10.0, 2, QLocale::c(), "-10.00"},
        {-0.001, 1, german, "0,0"},
        {-1234.5, 1, german, "-1.234,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebik::readoutNumber(c.value, c.decimals, c.locale).toStdString(), c.text)
            << c.value << " with " << c.decimals << " decimals";
}

//! Reads the right axis under the pointer, as the spectrum's relative level does.
class RightAxisPicker : public Tebik::StylablePlotPicker
{
public:
    explicit RightAxisPicker(QwtPlot *plot)
        : Tebik::StylablePlotPicker(plot->canvas())
        , mPlot(plot)
    {
    }

protected:
    QString trackerString(const QPointF &pos) const override
    {
        const double pixel = mPlot->canvasMap(QwtPlot::yLeft).transform(pos.y());
        return Tebik::readoutNumber(mPlot->canvasMap(QwtPlot::yRight).invTransform(pixel), 1);
    }

private:
    QwtPlot *const mPlot;
};

//! A readout of a fixed text.
class FixedPicker : public Tebik::StylablePlotPicker
{
public:
    using Tebik::StylablePlotPicker::StylablePlotPicker;

    //! The text of the readout the pointer has now.
    QString shownText() const { return trackerText(trackerPosition()).text(); }

protected:
    QString trackerString(const QPointF &) const override { return QStringLiteral("x = 1.40 m | y = -5.86 m"); }
};

//! A canvas of a plot that sets no colours for its readout.
struct CanvasCase
{
    const char *what;
    enum Given { Palette, StyleSheet, PaletteAfterThePicker } given;
    QColor ground;
    QColor text;
};

/*!
 * A plot that sets no colours of its own draws its readout in its canvas's
 * text colour, which the style sheets set, on a ground that keeps it
 * readable wherever it lies: on the bare canvas, and over the brightest and
 * the darkest pixel of a map or curve drawn there.
 */
TEST(StylablePlotPicker, AReadoutWithoutColoursOfItsPlotReadsInTheCanvasPaletteOverAnyPixel)
{
    const CanvasCase cases[] = {
        {"the style's dark canvas", CanvasCase::StyleSheet, QColor(38, 38, 38), QColor(236, 236, 236)},
        {"a light canvas", CanvasCase::Palette, QColor(239, 239, 239), QColor(Qt::black)},
        {"a dark canvas given after the picker", CanvasCase::PaletteAfterThePicker, QColor(38, 38, 38),
         QColor(236, 236, 236)},
    };
    for (const CanvasCase &c : cases) {
        SCOPED_TRACE(c.what);
        QwtPlot plot;
        QPalette palette = plot.canvas()->palette();
        palette.setColor(QPalette::Window, c.ground);
        palette.setColor(QPalette::WindowText, c.text);
        if (c.given == CanvasCase::StyleSheet)
            plot.setStyleSheet(QStringLiteral("QWidget { background-color: %1; color: %2; }")
                                   .arg(c.ground.name(), c.text.name()));
        else if (c.given == CanvasCase::Palette)
            plot.canvas()->setPalette(palette);
        auto *picker = new FixedPicker(plot.canvas());
        if (c.given == CanvasCase::PaletteAfterThePicker)
            plot.canvas()->setPalette(palette);
        plot.canvas()->ensurePolished();
        const QwtText text = static_cast<const QwtPicker *>(picker)->trackerText(QPoint(20, 20));
        EXPECT_EQ(text.color().name().toStdString(), c.text.name().toStdString());
        ASSERT_NE(text.backgroundBrush().style(), Qt::NoBrush) << "no ground of its own";
        // The canvas's own ground, through which no curve or map drawn under the readout shows.
        EXPECT_EQ(text.backgroundBrush().color().name(QColor::HexArgb).toStdString(),
                  c.ground.name(QColor::HexArgb).toStdString());
        for (const QColor &under : {c.ground, QColor(Qt::white), QColor(Qt::black)}) {
            const QColor ground = ZuvTest::over(text.backgroundBrush().color(), under);
            EXPECT_GE(ZuvTest::contrast(text.color(), ground), 4.5)
                << text.color().name().toStdString() << " on " << ground.name().toStdString() << " over "
                << under.name().toStdString();
        }
    }
}

/*!
 * Colours a plot sets, itself or through the style sheet, stay as it sets
 * them, on an opaque ground that nothing plotted shows through: its own box
 * made opaque, or the canvas's ground where it gives none.
 */
TEST(StylablePlotPicker, TheColoursOfThePlotStayItsOwnOnAnOpaqueGround)
{
    const struct
    {
        const char *what;
        QColor colour;
        QBrush background;
        const char *ground;
    } cases[] = {
        {"light text on a translucent box", QColor(Qt::white), QBrush(QColor(3, 21, 27, 178)), "#ff03151b"},
        {"text without a box", QColor(Qt::yellow), QBrush(), "#ff262626"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QwtPlot plot;
        plot.setStyleSheet(QStringLiteral("QWidget { background-color: #262626; color: #ececec; }"));
        auto *picker = new FixedPicker(plot.canvas());
        picker->setTextColor(c.colour);
        picker->setBackgroundBrush(c.background);
        plot.canvas()->ensurePolished();
        const QwtText text = static_cast<const QwtPicker *>(picker)->trackerText(QPoint(20, 20));
        EXPECT_EQ(text.color().name(QColor::HexArgb).toStdString(), c.colour.name(QColor::HexArgb).toStdString());
        EXPECT_EQ(text.backgroundBrush().style(), Qt::SolidPattern);
        EXPECT_EQ(text.backgroundBrush().color().name(QColor::HexArgb).toStdString(), c.ground);
    }
}

TEST(StylablePlotPicker, TheReadoutShowsWholeWhenTheScalesChangeUnderAStillPointer)
{
    QwtPlot plot;
    plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    plot.setAxisScale(QwtPlot::yRight, 0.0, 10.0);
    auto *picker = new RightAxisPicker(&plot);
    ZuvTest::PointerRig rig;
    ASSERT_TRUE(rig.show(&plot, QSize(500, 400)));
    plot.replot();
    rig.pointerTo(rig.besideTheView());
    rig.pointerTo(rig.onWindow(plot.canvas(), plot.canvas()->rect().center()));
    const QRect before = ZuvTest::readoutRect(picker);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(ZuvTest::overlaysShownOn(&plot).boundingRect(), before);

    // The right axis is not shown: its scale changes, the canvas does not.
    plot.setAxisScale(QwtPlot::yRight, -100000.0, 100000.0);
    plot.replot();
    QCoreApplication::processEvents();
    const QRect after = ZuvTest::readoutRect(picker);
    ASSERT_GT(after.width(), before.width());
    const QRegion shown = ZuvTest::overlaysShownOn(&plot);
    EXPECT_TRUE(ZuvTest::showsWhole(shown, after)) << "the readout " << after.width() << "x" << after.height() << " at "
                                       << after.x() << "," << after.y() << " shows only within "
                                       << shown.boundingRect().width() << "x" << shown.boundingRect().height()
                                       << " at " << shown.boundingRect().x() << "," << shown.boundingRect().y();
}

/*!
 * Under a style sheet that gives widgets their font, the pointer comes onto
 * the canvas and stops: the readout's overlay, shown for the first time and
 * styled as it shows, lets all of the readout through.
 */
TEST(StylablePlotPicker, TheReadoutShowsWholeInTheFontItsOverlayIsStyledWith)
{
    QwtPlot plot;
    plot.setStyleSheet(QStringLiteral("QWidget { font-size: 19px; }"));
    plot.setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    plot.setAxisScale(QwtPlot::yRight, 1000.0, 9000.0);
    new RightAxisPicker(&plot);
    ZuvTest::PointerRig rig;
    ASSERT_TRUE(rig.show(&plot, QSize(500, 400)));
    plot.replot();
    rig.pointerTo(rig.besideTheView());
    rig.pointerTo(rig.onWindow(plot.canvas(), plot.canvas()->rect().center()));
    QCoreApplication::processEvents();
    const QRect drawn = ZuvTest::drawnReadoutRect(&plot);
    ASSERT_FALSE(drawn.isEmpty());
    const QRegion shown = ZuvTest::overlaysShownOn(&plot);
    EXPECT_TRUE(ZuvTest::showsWhole(shown, drawn)) << "the readout " << drawn.width() << "x" << drawn.height()
                                                   << " at " << drawn.x() << "," << drawn.y() << " shows only within "
                                                   << shown.boundingRect().width() << "x"
                                                   << shown.boundingRect().height();
}

/*!
 * The pointer rests on the middle of the canvas of a plot as wide as the
 * case: a readout of two values shows on one line where the line fits the
 * canvas and on a line for each value where it does not (a narrow plot
 * beside another shows its readout all the same), wholly on the canvas.
 */
TEST(StylablePlotPicker, AReadoutTooWideForItsCanvasShowsEachValueOnALineOfItsOwn)
{
    const struct
    {
        int width;
        int lines;
    } cases[] = {{500, 1}, {200, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        QwtPlot plot;
        plot.enableAxis(QwtPlot::yLeft, false);
        plot.enableAxis(QwtPlot::xBottom, false);
        auto *picker = new FixedPicker(plot.canvas());
        ZuvTest::PointerRig rig;
        ASSERT_TRUE(rig.show(&plot, QSize(c.width, 300)));
        plot.replot();
        rig.pointerTo(rig.besideTheView());
        rig.pointerTo(rig.onWindow(plot.canvas(), QPoint(plot.canvas()->width() / 2, 40)));
        QCoreApplication::processEvents();
        const QRect drawn = ZuvTest::drawnReadoutRect(&plot);
        ASSERT_FALSE(drawn.isEmpty()) << "no readout on a canvas " << plot.canvas()->width() << " px wide";
        EXPECT_TRUE(plot.canvas()->contentsRect().contains(drawn));
        const QString text = picker->shownText();
        EXPECT_EQ(text.count(QLatin1Char('\n')) + 1, c.lines) << text.toStdString();
    }
}

} // namespace
