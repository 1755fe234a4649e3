/*
 * Drives an EQ plot with its band markers through real window events and checks what reaches the
 * table model, the curves and the readouts. The fixture builds a model of four bands, shows the
 * plot over it and turns band values into pixels, so a test can point at a band, drag it and read
 * the model back. Pixel positions hold only for the axes and canvas size of the moment, so tests
 * ask for them anew after either changes. The last tests compare the text functions with fixed
 * strings, for the most part without a plot.
 */
#include "eqtablefixture.h"
#include "pointerrig.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/style/preseteditorstyle.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_legenditem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace Tebik;
using namespace WidgetsTest;

namespace {

//! Counts the recomputations that reach the curves.
class CountingEqGui : public EqGui
{
public:
    // Read as a difference around one action, since showing and refreshing the plot in SetUp can
    // already have counted.
    int updates = 0;
    using EqGui::refresh;

protected:
    void curvesUpdated() override { ++updates; }
};

// Gives the two text hooks plain, distinct answers, so that a test sees from the string alone
// whether the picker took a free position ("at 5") or a band's marker ("100 Hz 0 dB type 4").
class TextPicker : public EqGuiPlotPicker
{
public:
    using EqGuiPlotPicker::EqGuiPlotPicker;
    // Asks for the text directly, without waiting for the tracker to be drawn. Once a marker is
    // hovered the answer comes from its band, and pos no longer shows in it.
    QString textAt(const QPointF &pos) const { return trackerTextF(pos).text(); }

protected:
    QString trackerString(const QPointF &pos) const override { return QStringLiteral("at %1").arg(pos.x()); }
    QString markerText(double frequency, double gain, int eqType) const override
    {
        return QStringLiteral("%1 Hz %2 dB type %3").arg(frequency).arg(gain).arg(eqType);
    }
};

double toDb(std::complex<double> c)
{
    // std::norm is the squared magnitude, hence the factor 10 where a plain magnitude would need
    // 20: a response of 0.5 has norm 0.25 and gives about -6.02 dB. The floor keeps log10 away
    // from zero, so a response of zero ends at -3000 dB instead of minus infinity.
    return 10 * std::log10(std::max(std::norm(c), 1e-300));
}

//! A shown 600 x 400 plot with 99 numbered markers on a real EQ table:
//! row 0 Bell 100 Hz, row 1 Low Pass 12 at 5 kHz, row 2 Low Shelf 6 at 300 Hz,
//! row 3 Bell switched off.
class EqGuiTest : public ::testing::Test
{
protected:
    // The order matters: the style gets its icons before the plot is built, because the plot makes
    // one marker per icon, and the plot is shown before anything is measured, because pixel
    // positions need a laid-out canvas.
    void SetUp() override
    {
        // The style is one object shared by the whole process, so a copy is kept here and written
        // back in TearDown. Without that, the 99 icons would leak into tests that run later.
        savedStyle = PresetEditorStyle::instance();
        PresetEditorStyle &style = PresetEditorStyle::instance();
        style.numberIcons.clear();
        for (int i = 0; i < 99; ++i) {
            QPixmap pixmap(24, 24);
            // Hues run from 0 to 98 * 3 = 294, below the limit of 359, so each icon has a valid
            // colour of its own.
            pixmap.fill(QColor::fromHsv(i * 3, 200, 200));
            style.numberIcons << QIcon(pixmap);
        }
        style.iconExtent = 14;
        style.markerExtent = 24;
        description = makeChannelDescription(0, 10);
        preset = makeChannelPreset(description.get(), {Band{4, 100, 0, 1, true}, Band{1, 5000, -12, 0.7, true},
                                                       Band{5, 300, 3, 0.7, true}, Band{4, 2000, 6, 2, false}});
        model.setPreset(preset.get(), channelAddr());
        plot = std::make_unique<CountingEqGui>();
        plot->setAxisScale(QwtPlot::yLeft, -20, 20);
        plot->setFixedSize(600, 400);
        plot->setModel(&model);
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        // The replot brings the gain range set above into the scales, so that the refresh after it
        // works with the axes the tests measure against.
        plot->replot();
        plot->refresh();
    }
    void TearDown() override
    {
        // The plot goes while the style it was built with is still in place, and before the model
        // it points to.
        plot.reset();
        PresetEditorStyle::instance() = savedStyle;
    }

    // Columns as these tests use them: 0 switched on, 1 type, 2 frequency in Hz, 3 gain in dB, 4
    // quality. RawValueRole gives the number itself and not the text of the cell.
    QVariant value(int row, int column) const { return model.index(row, column).data(RawValueRole); }
    // The marker's middle in the plot's coordinates, which are also the window's, as the plot is a
    // top-level widget. Halves round up: a hint 25 pixels wide has its middle at 13.
    QPoint centre(int marker) const
    {
        EqMarker *m = plot->markers().at(marker);
        return m->mapTo(plot.get(), QPoint(int(std::round(m->sizeHint().width() / 2.0)),
                                           int(std::round(m->sizeHint().height() / 2.0))));
    }
    // The pixel of a frequency and gain, in the same coordinates as centre(), so the two can be
    // compared directly. Fractions of a pixel are cut off, and the result goes stale when an axis
    // or the canvas changes.
    QPoint canvasPoint(double frequency, double gain) const
    {
        const QPoint p(int(plot->transform(QwtPlot::xBottom, frequency)),
                       int(plot->transform(QwtPlot::yLeft, gain)));
        return plot->canvas()->mapTo(plot.get(), p);
    }
    // Mouse events go to the window and not to a marker, so Qt itself finds the widget under the
    // pointer. Stacking order, masks and enter events then take part in the test.
    QWindow *window() const { return plot->windowHandle(); }
    //! A legend of two entries, one above the other, in the canvas's bottom-left corner.
    QwtPlotLegendItem *legendInTheBottomLeft()
    {
        for (const char *title : {"Model Curve", "Target Response"})
            plot->addCurve(QPen(Qt::red), QString::fromLatin1(title));
        // Once attached, the item belongs to the plot, which deletes it with its other items; the
        // returned pointer is valid as long as the plot lives.
        auto *legend = new QwtPlotLegendItem;
        legend->setMaxColumns(1);
        legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        legend->attach(plot.get());
        new CanvasLegendText(plot.get(), legend);
        return legend;
    }
    // Goes to the plot's corner first, so that the second move enters the marker even when the
    // pointer was already resting on it.
    void hover(int marker)
    {
        QTest::mouseMove(window(), QPoint(2, 2));
        QTest::mouseMove(window(), centre(marker));
    }

    PresetEditorStyle savedStyle;
    // Each of these is used by the ones declared after it: the preset is made from the
    // description, the model reads the preset, the plot reads the model. Members are destroyed in
    // reverse, so the user always goes before what it uses.
    std::unique_ptr<PresetDescription> description;
    std::unique_ptr<DPreset> preset;
    EqTableModel model;
    std::unique_ptr<CountingEqGui> plot;
};

} // namespace

TEST_F(EqGuiTest, OneMarkerPerIconPlacedFromTheModel)
{
    // Markers are counted by the style's icons, not by the table's rows. Marker 3 is hidden
    // because its band is switched off, marker 4 because there is no fifth row.
    ASSERT_EQ(plot->markers().size(), 99);
    EXPECT_TRUE(plot->markers().at(0)->isVisible());
    EXPECT_TRUE(plot->markers().at(2)->isVisible());
    EXPECT_FALSE(plot->markers().at(3)->isVisible());
    EXPECT_FALSE(plot->markers().at(4)->isVisible());
    EXPECT_EQ(plot->markers().at(1)->type(), 1);
    // A low pass sits at -3 dB whatever its gain column says.
    EXPECT_EQ(centre(1).y(), canvasPoint(5000, -3).y());
    EXPECT_EQ(centre(0), canvasPoint(100, 0));
}

// A project opened brings its axis ranges after the bands are placed: each marker moves with its axes and its
// canvas, where they stayed where the old scales had put them, some at twice their gain.
TEST_F(EqGuiTest, MarkersFollowTheirAxesAndTheirCanvas)
{
    const struct {
        const char *change;
        std::function<void(EqGui &)> apply;
    } cases[] = {
        {"the gain axis widened", [](EqGui &p) { p.setAxisScale(QwtPlot::yLeft, -40, 40); }},
        {"the gain axis moved", [](EqGui &p) { p.setAxisScale(QwtPlot::yLeft, -10, 30); }},
        {"the frequency axis narrowed", [](EqGui &p) { p.setAxisScale(QwtPlot::xBottom, 50, 10000); }},
        {"the canvas narrowed by a wider axis title",
         [](EqGui &p) { p.setAxisTitle(QwtPlot::yLeft, QStringLiteral("a much longer title of the gain axis")); }},
    };
    // The changes add up on one plot: the narrowed frequency axis, for instance, is tested with
    // the gain axis still at -10 to 30. The bands at 100 and 300 Hz stay inside every range used
    // here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        c.apply(*plot);
        plot->replot();
        QCoreApplication::processEvents();
        // These two lie at the gain in their table column. Marker 1 is a low pass and sits at -3
        // dB whatever that column holds, and marker 3 is hidden.
        for (int marker : {0, 2}) {
            const QPoint at = centre(marker);
            const QPoint band = canvasPoint(value(marker, 2).toDouble(), value(marker, 3).toDouble());
            EXPECT_EQ(at, band) << "marker " << marker << " at " << at.x() << "," << at.y() << ", its band at "
                                << band.x() << "," << band.y();
        }
    }
}

TEST_F(EqGuiTest, DragStoresFrequencyAndGainAtTheRelease)
{
    hover(0);
    const QPoint target = canvasPoint(1000, 3.04);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseMove(window(), target);
    // During the drag the model keeps the old value; the marker alone reports the new frequency
    // until the button goes up.
    EXPECT_EQ(value(0, 2).toDouble(), 100.0);
    EXPECT_TRUE(plot->highlightCurve()->isVisible());
    // Only the highlight curve follows the drag: its peak is near the pointer.
    EXPECT_NEAR(plot->markers().at(0)->frequency(), 1000, 7);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_NEAR(value(0, 2).toDouble(), 1000, 7);
    // A dragged frequency is stored in whole hertz.
    EXPECT_EQ(value(0, 2).toDouble(), std::round(value(0, 2).toDouble()));
    // The stored gain is the pointer's pixel to 0.1 dB.
    const double pixelGain = plot->invTransform(QwtPlot::yLeft, plot->canvas()->mapFrom(plot.get(), target).y());
    // Computed from the pixel and not from the 3.04 dB asked for, since canvasPoint() cut that
    // down to a whole pixel. A pixel at 2.97 dB, for example, is stored as 3.0.
    EXPECT_DOUBLE_EQ(value(0, 3).toDouble(), std::round(pixelGain * 10) / 10);
    // The canvas spreads 40 dB over fewer than 400 pixels, so one pixel is worth more than 0.1 dB;
    // the tolerance has to allow for that.
    EXPECT_NEAR(value(0, 3).toDouble(), 3.0, 0.15);
}

/*!
 * A legend in the canvas's bottom-left corner, of room enough for a marker;
 * marker 0 is dragged onto it. In the second part the other corners are
 * taken by widgets laid on the canvas, so the legend has nowhere to go.
 */
TEST_F(EqGuiTest, ALegendMakesWayForAMarkerDraggedOntoItAndOneItMustCoverStillShows)
{
    QwtPlotLegendItem *legend = legendInTheBottomLeft();
    plot->replot();
    const QRect area = plot->canvas()->contentsRect();
    const QRect home = legend->geometry(area);
    EqMarker *marker = plot->markers().at(0);
    ASSERT_GT(home.height(), marker->height()) << "no room for the marker inside the legend";
    ASSERT_FALSE(marker->geometry().intersects(home));
    // What of the marker shows, in the canvas's pixels.
    const auto shown = [marker] {
        // Qt returns an empty mask for a widget that has none, so empty means the whole marker
        // shows, not that nothing does.
        const QRegion part = marker->mask().isEmpty() ? QRegion(marker->rect()) : marker->mask() & marker->rect();
        return part.translated(marker->pos());
    };
    const auto inPlot = [this](const QPoint &canvasPoint) { return plot->canvas()->mapTo(plot.get(), canvasPoint); };
    // The numbers of the shown markers that touch the legend where it lies now, counted from 1 as
    // on the icons: markers 0 and 2 give "1 3", and no contact gives an empty string.
    const auto markersMet = [&] {
        QStringList met;
        for (const EqMarker *m : plot->markers())
            if (m->isVisible() && m->geometry().intersects(legend->geometry(area)))
                met << QString::number(m->index() + 1);
        return met.join(QLatin1Char(' ')).toStdString();
    };

    hover(0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(0));
    // The pointer goes to the middle of the legend's top edge, so the marker would lie half on the
    // legend, which is enough to make it move.
    QTest::mouseMove(window(), inPlot(QPoint(home.center().x(), home.top())));
    EXPECT_EQ(markersMet(), "") << "the legend lies over markers";
    EXPECT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignRight);
    EXPECT_EQ(shown(), QRegion(marker->geometry()));
    // Now the marker lies where the legend was at first. The legend has already left, and must not
    // move a second time.
    QTest::mouseMove(window(), inPlot(home.center()));
    EXPECT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignRight) << "a legend made way moves on";
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, inPlot(home.center()));
    EXPECT_EQ(shown(), QRegion(marker->geometry()));

    // Each other corner taken by a widget on the canvas: the legend stays where it is, over the marker.
    legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    // The legend is set to each corner just to learn its box there, and is put back after the
    // loop. A widget of 8 x 8 pixels from the box's middle overlaps the box, and that is enough
    // for the corner to count as taken.
    for (const Qt::Alignment corner : {Qt::AlignBottom | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft,
                                       Qt::AlignTop | Qt::AlignRight}) {
        legend->setAlignment(corner);
        auto *control = new QWidget(plot->canvas());
        control->setGeometry(QRect(legend->geometry(area).center(), QSize(8, 8)));
        control->show();
    }
    legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    plot->replot();
    // Precondition for the next checks: the marker must lie wholly inside the legend, since a
    // marker covered in part is treated differently.
    ASSERT_TRUE(home.contains(marker->geometry())) << "the marker left the legend";
    EXPECT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignLeft);
    EXPECT_EQ(shown(), QRegion(marker->geometry())) << "a marker wholly on the legend is hidden";
    hover(0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseMove(window(), inPlot(QPoint(home.center().x(), home.top())));
    // A marker wholly on the legend shows in full over it, but one that is half beside it is cut
    // at the legend's edge and keeps the outer half.
    EXPECT_FALSE(shown().intersects(home)) << "the half on the legend shows over it";
    EXPECT_FALSE(shown().isEmpty()) << "the half beside the legend is gone too";
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, inPlot(QPoint(home.center().x(), home.top())));

    // With the legend hidden nothing may stay cut off the marker, which still lies across the
    // legend's old edge.
    legend->hide();
    plot->replot();
    EXPECT_EQ(shown(), QRegion(marker->geometry()));
}

/*!
 * A legend in the canvas's bottom-left corner; marker 2 is laid half onto it,
 * as a band the plot is given lies, after each case took corners of the
 * canvas its own way. Where the legend goes, every shown marker shows whole.
 */
TEST_F(EqGuiTest, ALegendAMarkerIsLaidOntoGoesWhereItCoversNoMarkerOrOnlyWholeOnes)
{
    const struct
    {
        const char *name;
        //! Takes corners of the canvas; the legend's box at a corner as given.
        std::function<void(EqGui *, const std::function<QRect(Qt::Alignment)> &)> take;
        Qt::Alignment corner;
    } cases[] = {
        {"a control hidden for now, as a progress bar until a job runs, keeps its corner",
         [](EqGui *plot, const std::function<QRect(Qt::Alignment)> &) {
             // The control is placed first and hidden afterwards. Its corner must still count as
             // taken, or the legend would lie under it as soon as it is shown again; so the legend
             // passes the bottom right and goes to the top left.
             auto *control = new PlotControl(PlotControl::BottomRight, plot->canvas());
             control->resize(160, 40);
             control->reposition();
             control->hide();
         },
         Qt::AlignTop | Qt::AlignLeft},
        {"with no corner free, to the one over a marker whole, which shows over it",
         [](EqGui *plot, const std::function<QRect(Qt::Alignment)> &boxAt) {
             for (const Qt::Alignment corner : {Qt::AlignBottom | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft}) {
                 auto *control = new QWidget(plot->canvas());
                 control->setGeometry(QRect(boxAt(corner).center(), QSize(8, 8)));
                 control->show();
             }
             // The marker is centred in the legend's box at the top right, the one corner without
             // a control. move() takes a top-left corner, hence the marker's own middle is
             // subtracted.
             EqMarker *marker = plot->markers().at(0);
             marker->move(boxAt(Qt::AlignTop | Qt::AlignRight).center() - marker->rect().center());
         },
         Qt::AlignTop | Qt::AlignRight},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new plot for each case, since the controls laid on the canvas by the case before would
        // go on taking their corners.
        plot = std::make_unique<CountingEqGui>();
        plot->setAxisScale(QwtPlot::yLeft, -20, 20);
        plot->setFixedSize(600, 400);
        plot->setModel(&model);
        for (const char *title : {"Model Curve", "Target Response"})
            plot->addCurve(QPen(Qt::red), QString::fromLatin1(title));
        auto *legend = new QwtPlotLegendItem;
        legend->setMaxColumns(1);
        legend->attach(plot.get());
        new CanvasLegendText(plot.get(), legend);
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        plot->replot();
        const QRect area = plot->canvas()->contentsRect();
        // The legend's geometry follows from its alignment, so the corner is set for the
        // measurement and the old one restored at once. The legend ends where it was, and no
        // replot happens in between.
        const auto boxAt = [legend, area](Qt::Alignment corner) {
            const Qt::Alignment was = legend->alignment();
            legend->setAlignment(corner);
            const QRect box = legend->geometry(area);
            legend->setAlignment(was);
            return box;
        };
        legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
        c.take(plot.get(), boxAt);
        plot->replot();
        // Taking the other corners must not have moved the legend already, or the check after the
        // marker's move would prove nothing.
        ASSERT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignLeft);

        EqMarker *marker = plot->markers().at(2);
        const QRect home = legend->geometry(area);
        // The marker is moved directly, past the model, and no replot follows: the move itself has
        // to send the legend away.
        marker->move(QPoint(home.center().x(), home.top()) - marker->rect().center());
        EXPECT_EQ(legend->alignment(), c.corner);
        for (const EqMarker *m : plot->markers()) {
            if (!m->isVisible())
                continue;
            EXPECT_TRUE(m->mask().isEmpty()) << "marker " << m->index() + 1 << " is cut by the legend";
        }
    }
}

/*!
 * A legend in the canvas's bottom-left corner, controls in the two right
 * ones; the plot is made wide and low, and its markers move one after the
 * other: band 0 into the legend's corner first, while band 2 still lies in
 * the top-left one it leaves next. The legend, with no corner free as band 0
 * came, goes to the one band 2 left free: it stayed over band 0, for good.
 */
TEST_F(EqGuiTest, ALegendLeftOverAMarkerForWantOfAFreeCornerGoesToOneOnceItIsFree)
{
    QwtPlotLegendItem *legend = legendInTheBottomLeft();
    for (const int corner : {PlotControl::TopRight, PlotControl::BottomRight}) {
        auto *control = new PlotControl(corner, plot->canvas());
        control->resize(60, 40);
        control->reposition();
        control->show();
    }
    // Asked for at each use and not stored, because this test resizes the canvas between
    // measurements.
    const auto area = [this] { return plot->canvas()->contentsRect(); };
    const auto boxAt = [legend, &area](Qt::Alignment corner) {
        const Qt::Alignment was = legend->alignment();
        legend->setAlignment(corner);
        const QRect box = legend->geometry(area());
        legend->setAlignment(was);
        return box;
    };
    const auto resizeTo = [this](const QSize &size) {
        plot->setFixedSize(size);
        QApplication::processEvents();
        plot->replot();
    };
    // A failed ASSERT returns from the lambda alone; the test itself goes on to its own
    // preconditions, which then fail as well.
    const auto setBand = [this](int row, double frequency, double gain) {
        ASSERT_TRUE(model.setData(model.index(row, 2), frequency, RawValueRole));
        ASSERT_TRUE(model.setData(model.index(row, 3), gain, RawValueRole));
    };
    const auto markersMet = [&] {
        QStringList met;
        for (const EqMarker *m : plot->markers())
            if (m->isVisible() && m->geometry().intersects(legend->geometry(area())))
                met << QString::number(m->index() + 1);
        return met.join(QLatin1Char(' ')).toStdString();
    };
    // The legend keeps its size in pixels while the bands move with the canvas. A point a tenth of
    // the height above the bottom is 60 pixels up on a canvas of 600 and 20 pixels up on one of
    // 200, so a band clear of the legend in the tall plot can fall onto it in the wide one.
    const QSize tall(300, 740);
    const QSize wide(900, 290);

    // Band 0 goes to the middle of the legend's corner of the wide plot.
    resizeTo(wide);
    const QPoint into = boxAt(Qt::AlignBottom | Qt::AlignLeft).center();
    const double frequency0 = std::round(plot->invTransform(QwtPlot::xBottom, into.x()));
    const double gain0 = plot->invTransform(QwtPlot::yLeft, into.y());
    resizeTo(tall);
    setBand(0, frequency0, gain0);
    // Measured in the tall plot, unlike band 0's place, so band 2 blocks the top-left corner at
    // the start and leaves it when the plot becomes wide.
    const QPoint topLeft = boxAt(Qt::AlignTop | Qt::AlignLeft).center();
    setBand(2, std::round(plot->invTransform(QwtPlot::xBottom, topLeft.x())),
            plot->invTransform(QwtPlot::yLeft, topLeft.y()));
    plot->refresh();
    plot->replot();
    // The starting state: the legend lies bottom left and touches no marker, while band 2 keeps it
    // from the top left. Both right-hand corners hold controls.
    ASSERT_EQ(legend->alignment(), Qt::AlignBottom | Qt::AlignLeft);
    ASSERT_EQ(markersMet(), "");
    ASSERT_TRUE(plot->markers().at(2)->geometry().intersects(boxAt(Qt::AlignTop | Qt::AlignLeft)));

    // resizeTo() is not used here, because it would replot: the markers and the legend have to
    // find their places from the resize alone.
    plot->setFixedSize(wide);
    QApplication::processEvents();
    // Both conditions make the case what it is: band 0 has come into the legend's old corner and
    // band 2 has left the one the legend should take.
    ASSERT_TRUE(boxAt(Qt::AlignBottom | Qt::AlignLeft).intersects(plot->markers().at(0)->geometry()));
    ASSERT_FALSE(boxAt(Qt::AlignTop | Qt::AlignLeft).intersects(plot->markers().at(2)->geometry()))
        << "band 2 still takes the top-left corner";
    EXPECT_EQ(markersMet(), "") << "the legend lies over markers";
    EXPECT_EQ(legend->alignment(), Qt::AlignTop | Qt::AlignLeft);
    for (const EqMarker *m : plot->markers()) {
        if (m->isVisible()) {
            EXPECT_TRUE(m->mask().isEmpty()) << "marker " << m->index() + 1 << " is cut by the legend";
        }
    }
}

/*!
 * A control in the canvas's top-right corner, as a plot's switch lies there,
 * stacked above the markers; band 0 is given the point at its middle, band 2
 * the point at its left edge. The pointer comes to band 0 across the
 * control, which raises itself as it enters.
 */
TEST_F(EqGuiTest, AMarkerAControlWouldCoverWhollyShowsOverItAndIsGrabbedThereOneItCoversInPartStaysUnderIt)
{
    auto *control = new PlotControl(PlotControl::TopRight, plot->canvas());
    control->setAutoFillBackground(true);
    control->resize(240, 60);
    control->reposition();
    control->show();
    const QRect box = control->geometry();
    // Puts a band at a canvas pixel by way of the model. The frequency is rounded to whole hertz,
    // so the marker may end slightly beside the pixel, which the geometry checks below allow for.
    const auto setBand = [this](int row, const QPoint &canvasPixel) {
        const double frequency = std::round(plot->invTransform(QwtPlot::xBottom, canvasPixel.x()));
        ASSERT_TRUE(model.setData(model.index(row, 2), frequency, RawValueRole));
        ASSERT_TRUE(model.setData(model.index(row, 3), plot->invTransform(QwtPlot::yLeft, canvasPixel.y()), RawValueRole));
    };
    setBand(0, box.center());
    setBand(2, QPoint(box.left(), box.center().y()));
    plot->refresh();
    EqMarker *covered = plot->markers().at(0);
    EqMarker *beside = plot->markers().at(2);
    // The two situations under test: band 0 wholly within the control, and band 2 across its left
    // edge with a part outside.
    ASSERT_TRUE(box.contains(covered->geometry())) << "band 0 does not lie within the control";
    ASSERT_TRUE(beside->geometry().intersects(box) && !box.contains(beside->geometry()));
    // What the pointer finds at a canvas pixel.
    const auto under = [this](const QPoint &canvasPixel) { return plot->canvas()->childAt(canvasPixel); };
    EXPECT_EQ(under(covered->geometry().center()), covered) << "the control hides band 0 wholly";
    // One pixel inside the edge the control must win, and two pixels outside it the marker must: a
    // marker that can still be seen beside the control does not go over it.
    EXPECT_EQ(under(QPoint(box.left() + 1, beside->geometry().center().y())), control)
        << "band 2 covers the control's edge";
    EXPECT_EQ(under(QPoint(box.left() - 2, beside->geometry().center().y())), beside);

    const auto inPlot = [this](const QPoint &canvasPixel) { return plot->canvas()->mapTo(plot.get(), canvasPixel); };
    QTest::mouseMove(window(), QPoint(2, 2));
    // The way leads through the control's lower left corner, clear of both markers, so that the
    // control really gets the pointer and raises itself before band 0 is reached.
    QTest::mouseMove(window(), inPlot(QPoint(box.left() + 4, box.bottom() - 4)));
    ASSERT_EQ(QApplication::widgetAt(control->mapToGlobal(QPoint(4, control->height() - 4))), control)
        << "the pointer is not on the control";
    QTest::mouseMove(window(), centre(0));
    // Hovering proves that the marker is again above the control after the control raised itself.
    EXPECT_TRUE(covered->isHovered()) << "band 0 went under the control as the pointer crossed it";
    const QPoint target = canvasPoint(1000, 3.04);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseMove(window(), target);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_NEAR(value(0, 2).toDouble(), 1000, 7) << "band 0 was not dragged out from the control";
}

TEST_F(EqGuiTest, CommitWhileDraggingWritesOnEveryMove)
{
    plot->commitWhileDragging = true;
    hover(0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseMove(window(), canvasPoint(1000, 3.04));
    // Read before the release, so the value can only have come from the move.
    EXPECT_NEAR(value(0, 2).toDouble(), 1000, 7);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, canvasPoint(1000, 3.04));
}

/*!
 * The readout over a band's marker with the pointer at rest on it tells what
 * the band keeps once the button goes up: a click leaves the band as it was,
 * and a drag written on every move keeps what its last move wrote. Each
 * release wrote the band anew from the marker's pixel, a pixel off the
 * values shown, so that every click walked the band away.
 */
TEST_F(EqGuiTest, ReleasingAMarkerKeepsTheValuesItsReadoutShows)
{
    TextPicker picker(plot.get());
    // A drag without writing on every move is left out, because there the release is what stores
    // the values and they are bound to change.
    const struct
    {
        const char *name;
        bool commitWhileDragging;
        bool drag;
    } cases[] = {
        {"a click", false, false},
        {"a click, written while dragging", true, false},
        {"a drag written on every move", true, true},
    };
    for (const auto &c : cases) {
        plot->commitWhileDragging = c.commitWhileDragging;
        // Bands 0 to 2 are the ones with a shown marker. Their drag targets lie apart, at 700,
        // 1000 and 1300 Hz.
        for (int band = 0; band < 3; ++band) {
            hover(band);
            const QPoint at = c.drag ? canvasPoint(700 + 300 * band, -3) : centre(band);
            QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(band));
            if (c.drag)
                QTest::mouseMove(window(), at);
            const QPointF resting = plot->canvas()->mapFrom(plot.get(), at);
            const QString shown = picker.textAt(resting);
            const auto bandValues = [this, band] {
                return std::make_pair(value(band, 2).toDouble(), value(band, 3).toDouble());
            };
            // Taken after the last move and before the release: for a click these are the band's
            // old values, for a drag the ones the move wrote.
            const std::pair<double, double> kept = bandValues();
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(bandValues(), kept) << c.name << ", band " << band;
            EXPECT_EQ(picker.textAt(resting), shown) << c.name << ", band " << band;
        }
    }
}

TEST_F(EqGuiTest, PassBandsStoreTheirSlopeAndStayAtMinusThree)
{
    hover(1);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre(1));
    QTest::mouseMove(window(), canvasPoint(3000, 10));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, canvasPoint(3000, 10));
    // For this type the gain column holds the slope, so dragging up to 10 dB must leave -12 in it;
    // the marker follows the pointer sideways and stays at the height of -3 dB.
    EXPECT_DOUBLE_EQ(value(1, 3).toDouble(), -12.0);
    EXPECT_NEAR(value(1, 2).toDouble(), 3000, 30);
    EXPECT_EQ(centre(1).y(), canvasPoint(3000, -3).y());
}

TEST_F(EqGuiTest, CtrlDragChangesTheQualityWithinItsRange)
{
    struct Case
    {
        double start;
        int up; // pixels above the marker's top
        double stored;
    };
    // Up raises the quality and down lowers it. 50 pixels up take 1.0 to 2.7, while 100 pixels
    // down from 0.2 stop at 0.1, the lower end of the range.
    for (const Case &c : {Case{1.0, 50, 2.7}, Case{0.2, -100, 0.1}}) {
        ASSERT_TRUE(model.setData(model.index(0, 4), c.start, RawValueRole));
        hover(0);
        const QPoint top = plot->markers().at(0)->mapTo(plot.get(), QPoint(0, 0));
        // The distance counts from the marker's top edge, not from the point pressed. A negative
        // up goes below it: -100 gives top.y() + 100.
        const QPoint to(centre(0).x(), top.y() - c.up);
        QTest::mousePress(window(), Qt::LeftButton, Qt::ControlModifier, centre(0));
        QTest::mouseMove(window(), to);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::ControlModifier, to);
        EXPECT_NEAR(value(0, 4).toDouble(), c.stored, 1e-9) << c.start;
        // With Ctrl held the drag must leave the frequency alone.
        EXPECT_EQ(value(0, 2).toDouble(), 100.0);
    }
}

// Band 2 is a Low Shelf 6, which has no quality to set. The Ctrl drag must not fall back to an
// ordinary drag either, so the frequency is checked along with the quality.
TEST_F(EqGuiTest, CtrlOnAFirstOrderBandDoesNothing)
{
    hover(2);
    const QPoint to = canvasPoint(1000, 0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    QTest::mouseMove(window(), to);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_EQ(value(2, 2).toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(value(2, 4).toDouble(), 0.7);
}

TEST_F(EqGuiTest, HighlightFromTheTableSuppressesHoverSignals)
{
    QSignalSpy hovered(plot.get(), &EqGui::eqHovered);
    // While the table holds a highlight, hovering another marker stays silent; -1 lifts the
    // highlight and the signals come back, with the band's index as first argument.
    plot->setHighlightedEq(0);
    EXPECT_TRUE(plot->markers().at(0)->isHighlighted());
    hover(2);
    EXPECT_EQ(hovered.count(), 0);
    plot->setHighlightedEq(-1);
    EXPECT_FALSE(plot->markers().at(0)->isHighlighted());
    hover(2);
    ASSERT_FALSE(hovered.isEmpty());
    EXPECT_EQ(hovered.last().at(0).toInt(), 2);
}

TEST_F(EqGuiTest, BandActionSwitchesTheBandThroughTheModel)
{
    // Brings the actions' texts, check marks and visibility in line with the model before they are
    // read. Actions count from 0 and their texts from 1, so action 2 reads "EQ 3".
    plot->syncEqActions();
    QAction *action = plot->bandActions().at(2);
    EXPECT_EQ(action->text(), QStringLiteral("EQ 3"));
    EXPECT_TRUE(action->isChecked());
    EXPECT_FALSE(plot->bandActions().at(4)->isVisible());
    action->trigger();
    EXPECT_FALSE(value(2, 0).toBool());
    EXPECT_FALSE(plot->markers().at(2)->isVisible());
}

TEST_F(EqGuiTest, TypeActionWritesTheTypeAndRecomputesOnce)
{
    const int before = plot->updates;
    // The position in the type menu is the type's number, so entry 6 stores type 6.
    plot->markers().at(0)->typeActions()->actions().at(6)->trigger();
    EXPECT_EQ(value(0, 1).toInt(), 6);
    EXPECT_EQ(plot->markers().at(0)->type(), 6);
    // The write to the model and the marker's change of type must together lead to one
    // recomputation, not one each.
    EXPECT_EQ(plot->updates, before + 1);
}

TEST_F(EqGuiTest, SumIsTheProductOfTheActiveBands)
{
    const QList<double> &f = eqPlotFrequencies();
    ASSERT_EQ(f.size(), 1000);
    EXPECT_DOUBLE_EQ(f.first(), 20);
    EXPECT_NEAR(f.last(), 20000, 1e-9);
    // Row 3 is switched off and therefore has no part in the expected sum.
    const std::unique_ptr<Filter> bell = eqFilterForRow(&model, 0);
    const std::unique_ptr<Filter> lowPass = eqFilterForRow(&model, 1);
    const std::unique_ptr<Filter> shelf = eqFilterForRow(&model, 2);
    for (int k : {0, 200, 500, 900, 999}) {
        const double w = 2 * M_PI * f[k];
        // Bands in series multiply their complex responses, which are turned into dB after the
        // product. The response takes an angular frequency, hence the factor 2 pi above.
        const double expected = toDb(bell->response(w) * lowPass->response(w) * shelf->response(w));
        EXPECT_NEAR(plot->mainCurve()->sample(size_t(k)).y(), expected, 1e-9) << k;
    }
}

TEST_F(EqGuiTest, HiddenBandsLeaveTheSumAtTheNextRecomputation)
{
    const double before = plot->mainCurve()->sample(999).y();
    // The last sample is at 20 kHz, two octaves above the low pass at 5 kHz. At 12 dB per octave
    // that is about -24 dB, so the limit of -20 leaves some room.
    ASSERT_LT(before, -20);
    plot->setBandsHidden(true);
    for (EqMarker *m : plot->markers())
        EXPECT_FALSE(m->isVisible());
    // Hiding takes the markers away at once but leaves the curve as it was; the bands drop out of
    // the sum at the next refresh(), and a sum of no bands is exactly 0 dB.
    EXPECT_EQ(plot->mainCurve()->sample(999).y(), before);
    plot->refresh();
    EXPECT_EQ(plot->mainCurve()->sample(999).y(), 0.0);
}

TEST_F(EqGuiTest, PhaseAxisShowsOnlyWhenAskedFor)
{
    EXPECT_FALSE(QwtCompat::isAxisShown(plot.get(), QwtPlot::yRight));
    plot->setPhaseShown(true);
    EXPECT_TRUE(QwtCompat::isAxisShown(plot.get(), QwtPlot::yRight));
    EXPECT_TRUE(plot->phaseCurve()->isVisible());
    const QwtScaleDiv div = plot->axisScaleDiv(QwtPlot::yRight);
    EXPECT_EQ(div.ticks(QwtScaleDiv::MajorTick), (QList<double>{-180, -90, 0, 90, 180}));
    EXPECT_EQ(div.lowerBound(), -180);
    EXPECT_EQ(div.upperBound(), 180);
    plot->setPhaseShown(false);
    EXPECT_FALSE(QwtCompat::isAxisShown(plot.get(), QwtPlot::yRight));
    // The axis can be forced on while the phase itself stays switched off, for instance to keep
    // the room at the right.
    plot->setPhaseAxisForced(true);
    EXPECT_TRUE(QwtCompat::isAxisShown(plot.get(), QwtPlot::yRight));
}

TEST_F(EqGuiTest, EmptyModelIsFlatWithoutMarkers)
{
    auto empty = makeChannelPreset(description.get(), {});
    model.setPreset(empty.get(), channelAddr());
    for (EqMarker *m : plot->markers())
        EXPECT_FALSE(m->isVisible());
    for (size_t k : {size_t(0), size_t(500), size_t(999)})
        EXPECT_EQ(plot->mainCurve()->sample(k).y(), 0.0);
    // The model lives in the fixture and outlasts this function's own preset, so it has to let go
    // of it before the preset is destroyed.
    model.setPreset(nullptr, channelAddr());
}

TEST_F(EqGuiTest, NoModelHidesTheCurves)
{
    plot->setModel(nullptr);
    EXPECT_FALSE(plot->mainCurve()->isVisible());
    EXPECT_FALSE(plot->markers().at(0)->isVisible());
}

TEST(EqGuiTexts, MarkerTextNamesTheTypeAndItsValues)
{
    // Types 4 to 8 are the ones whose text carries a gain; the passes and all-passes show the
    // frequency alone. Numbers on either side of the known types, -1 and 11, give an empty text.
    const struct
    {
        int type;
        const char *text;
    } cases[] = {
        {0, "LP6\n1.23456 kHz"},            {1, "LP12\n1.23456 kHz"},           {2, "HP6\n1.23456 kHz"},
        {3, "HP12\n1.23456 kHz"},           {4, "Bell\n1.23456 kHz | -3.0 dB"}, {5, "LS6\n1.23456 kHz | -3.0 dB"},
        {6, "LS12\n1.23456 kHz | -3.0 dB"}, {7, "HS6\n1.23456 kHz | -3.0 dB"},  {8, "HS12\n1.23456 kHz | -3.0 dB"},
        {9, "AP6\n1.23456 kHz"},            {10, "AP12\n1.23456 kHz"},          {11, ""},
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eqMarkerText(1234.56, -3.04, c.type), QString::fromLatin1(c.text)) << c.type;
}

TEST(EqGuiTexts, PositionTextRoundsFrequencyAndGain)
{
    // The frequency is rounded to whole hertz before it is written in kHz: 1234.56 becomes 1235
    // and so 1.235 kHz. The gain keeps one decimal, so 0.06 reads 0.1.
    EXPECT_EQ(eqPositionText(1234.56, -3.04), "1.235 kHz | -3.0 dB");
    EXPECT_EQ(eqPositionText(20, 0.06), "20 Hz | 0.1 dB");
    EXPECT_EQ(eqPositionText(19999.4, 12), "19.999 kHz | 12.0 dB");
}

// The readouts write a frequency as the EQ tables do, in every locale: a band's marker its band's value, a free
// point of the plot rounded to whole hertz.
TEST(EqGuiTexts, ReadoutsWriteFrequenciesAsTheTablesDo)
{
    const struct
    {
        QLocale locale;
        double frequency;
        double gain;
        const char *position;
        const char *marker;
    } cases[] = {
        {QLocale::c(), 999.4, 12, "999 Hz | 12.0 dB", "Bell\n999.4 Hz | 12.0 dB"},
        {QLocale::c(), 19999.4, 12, "19.999 kHz | 12.0 dB", "Bell\n19.9994 kHz | 12.0 dB"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 2124.7, 2.5, "2.125 kHz | 2.5 dB",
         "Bell\n2.1247 kHz | 2.5 dB"},
    };
    for (const auto &c : cases) {
        // The default locale holds for the whole process, so it is changed just while the three
        // texts are made and set to C before any check runs.
        QLocale::setDefault(c.locale);
        const QString position = eqPositionText(c.frequency, c.gain);
        const QString marker = eqMarkerText(c.frequency, c.gain, 4);
        const QString table = eqFrequencyText(c.frequency);
        QLocale::setDefault(QLocale::c());
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(position, QString::fromLatin1(c.position));
        EXPECT_EQ(marker, QString::fromLatin1(c.marker));
        // The marker must contain the table's own text for the same frequency, which ties the two
        // together beyond the fixed strings.
        EXPECT_TRUE(marker.contains(table)) << table.toStdString();
    }
}

TEST_F(EqGuiTest, TrackerShowsTheBandUnderThePointer)
{
    TextPicker picker(plot.get());
    // Constructing a picker on the plot is enough for the plot to know it; no further call
    // registers it.
    EXPECT_EQ(plot->picker(), &picker);
    EXPECT_EQ(picker.textAt(QPointF(5, 5)), QStringLiteral("at 5"));
    hover(0);
    // The same position as before now gives the band's stored values, since the hovered marker
    // takes precedence over the point asked for.
    EXPECT_EQ(picker.textAt(QPointF(5, 5)), QStringLiteral("100 Hz 0 dB type 4"));
    // From the canvas beside it onto the marker, a widget over the canvas of the plot's own: the readout stays
    // and tells the band.
    QTest::mouseMove(window(), centre(0) + QPoint(40, 0));
    QTest::mouseMove(window(), centre(0));
    EXPECT_FALSE(ZuvTest::readoutRect(&picker).isEmpty()) << "the readout goes as the pointer enters the marker";
}
