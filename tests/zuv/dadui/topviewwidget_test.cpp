// The plan view over a scenario file written and opened again: two audience
// areas, a listener position and three loudspeaker systems of the
// speaker-system fixture's library. An offscreen view of fixed size gets
// mouse, wheel and key events at plot points; checked through axis ranges,
// item state, signals and the values the change scheduler wrote. Its hover
// labels are checked with the other views' in viewhoverlabels_test.cpp.

#include "rectanglearea.h"
#include "scenarioviewfixture.h"

#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/positionplotitem.h"
#include "zuv/dadui/topviewmodes.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"

#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cmath>
#include <functional>

using Tebil::Dad::UiMode;
using Zuv::Dad::ScenarioPlotItem;
using Zuv::Dad::TopViewPlotControl;
using Zuv::Dad::TopViewWidget;

namespace {

const QString kLsPosX = QStringLiteral("ls.pos_x");
const QString kLsPosY = QStringLiteral("ls.pos_y");

class TopViewTest : public DaduiTest::ScenarioViewTest, public DaduiTest::PlotEvents
{
protected:
    ~TopViewTest() override { view.reset(); }

    void makeView()
    {
        view = std::make_unique<TopViewWidget>(manager.get(), simulation);
        view->resize(640, 560);
        view->show();
        view->setAttribute(Qt::WA_UnderMouse, true);
        plot = view.get();
    }

    Tebil::ListenerPosition *seat() const { return qobject_cast<Tebil::ListenerPosition *>(listener("Seat")); }
    //! The plan x of the pixel column nearest to x.
    double onPixel(double x) const
    {
        const QwtScaleMap map = view->canvasMap(QwtPlot::xBottom);
        return map.invTransform(qRound(map.transform(x)));
    }
    static QPointF xy(const QVector3D &v) { return QPointF(v.x(), v.y()); }

    std::unique_ptr<TopViewWidget> view;
};

//! The test's scenario, opened before the view is made.
class PlanViewTest : public TopViewTest
{
protected:
    PlanViewTest()
    {
        buildScenario();
        makeView();
    }
};

const QString kPosXSql = QStringLiteral("SELECT pos_x FROM listener_object WHERE id=?");
const QString kPosYSql = QStringLiteral("SELECT pos_y FROM listener_object WHERE id=?");
const QString kLsPosXSql = QStringLiteral("SELECT pos_x FROM device_loudspeaker_system WHERE device_id=?");
const QString kLsPosYSql = QStringLiteral("SELECT pos_y FROM device_loudspeaker_system WHERE device_id=?");
const QString kLsPhiSql = QStringLiteral("SELECT dir_phi FROM device_loudspeaker_system WHERE device_id=?");

} // namespace

TEST(PlanAngle, GrowsClockwiseFromTheXAxisWithinAFullTurn)
{
    struct Case
    {
        QPointF to;
        double degrees;
    };
    const Case cases[] = {
        {QPointF(2, 0), 0.0}, {QPointF(1, -1), 45.0}, {QPointF(0, -3), 90.0},
        {QPointF(-1, 0), 180.0}, {QPointF(0, 2), 270.0}, {QPointF(1, 1e-18), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(Zuv::Dad::planAngleTo(QPointF(0, 0), c.to), c.degrees, 1e-9) << c.to.x() << ", " << c.to.y();
    EXPECT_NEAR(Zuv::Dad::planAngleTo(QPointF(3, 4), QPointF(3, 5)), 270.0, 1e-9) << "straight above";
}

TEST_F(PlanViewTest, HoldsAnItemPerObjectAndOrdersThemForHitTests)
{
    ASSERT_EQ(view->speakerMap().all().size(), 3u);
    ASSERT_EQ(view->positionMap().all().size(), 1u);
    ASSERT_EQ(view->areaMap().all().size(), 2u);
    const auto items = view->allItems();
    ASSERT_EQ(items.size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(qobject_cast<Tebil::LoudspeakerSystemObject *>(items.at(i)->object())) << i;
    EXPECT_TRUE(qobject_cast<Tebil::ListenerPosition *>(items.at(3)->object()));
    EXPECT_TRUE(qobject_cast<Tebil::ListenerAreaObject *>(items.at(4)->object()));
    EXPECT_EQ(view->itemForObject(seat())->object(), seat());
    EXPECT_EQ(view->itemForObject(area("Back"))->object(), area("Back"));
    EXPECT_EQ(view->itemForObject(system("Left"))->object(), system("Left"));
    EXPECT_EQ(view->itemForObject(manager->scenario()), nullptr);
    EXPECT_EQ(view->itemForObject(nullptr), nullptr);

    // The position stands on the front edge of "Front": the higher item wins.
    seat()->setValue(QStringLiteral("pos_y"), 4.0);
    const auto onEdge = view->itemAt(QPointF(5, 4));
    ASSERT_TRUE(onEdge);
    EXPECT_EQ(onEdge->object(), seat());
    EXPECT_GT(onEdge->z(), view->itemForObject(area("Front"))->z());
    EXPECT_EQ(view->itemAt(QPointF(5, 0)), nullptr) << "deep inside an area is no hit";

    // Two loudspeakers on one spot share their z: the first in item order wins.
    system("Centre")->setValue(kLsPosY, 0.0);
    const auto first = view->allItems().at(0);
    const auto second = view->allItems().at(1);
    ASSERT_EQ(first->z(), second->z());
    const QVector3D at = qobject_cast<Tebil::LoudspeakerSystemObject *>(second->object())->position();
    qobject_cast<Tebil::LoudspeakerSystemObject *>(first->object())->setValue(kLsPosX, double(at.x()));
    qobject_cast<Tebil::LoudspeakerSystemObject *>(first->object())->setValue(kLsPosY, double(at.y()));
    EXPECT_EQ(view->itemAt(xy(at)), first);

    // An object that goes takes its item along.
    area("Back")->remove();
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return view->areaMap().all().size() == 1u; }, 3000));
    EXPECT_EQ(view->allItems().size(), 5);
}

TEST_F(PlanViewTest, TheMapsFollowOnlyTheirRelevantColumns)
{
    struct Case
    {
        const char *column;
        bool position;
        bool speaker;
    };
    const Case cases[] = {
        {"pos_x", true, false},      {"pos_z", true, false},         {"name", true, true},
        {"dir_phi", true, false},    {"colour", true, false},        {"calc.spl_total", true, false},
        {"ls.pos_x", false, true},   {"ls.pos_y", false, true},      {"ls.dir_phi", false, true},
        {"calc.is_eff_mute", false, true}, {"ls.pos_z", false, true},  {"mapping_resolution", false, false},
        {"ls.gain", false, false},   {"xpos_x", false, false},
    };
    TopViewWidget::ListenerPosMap positions(view.get());
    TopViewWidget::SpeakerMap speakers(view.get());
    TopViewWidget::ListenerAreaMap areas(view.get());
    for (const Case &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        EXPECT_EQ(positions.isRelevantChange(column), c.position) << c.column;
        EXPECT_EQ(speakers.isRelevantChange(column), c.speaker) << c.column;
        EXPECT_TRUE(areas.isRelevantChange(column)) << c.column;
    }

    // A relevant change moves the item at once.
    seat()->setValue(QStringLiteral("pos_x"), 7.5);
    auto *pin = static_cast<Zuv::Dad::PositionTopPlotItem *>(view->itemForObject(seat()).get());
    EXPECT_EQ(pin->marker()->value(), QPointF(7.5, 10));
}

TEST_F(PlanViewTest, ALoudspeakersLabelReadsTheHeightJustSet)
{
    // The height moves nothing in plan, yet the hover label reads it.
    Tebil::LoudspeakerSystemObject *left = system("Left");
    auto *item = static_cast<Zuv::Dad::LoudspeakerPlotItem *>(view->itemForObject(left).get());
    ASSERT_TRUE(item);
    left->setValue(QStringLiteral("ls.pos_z"), 6.0);
    ASSERT_FLOAT_EQ(left->position().z(), 6.0f);
    EXPECT_EQ(item->label()->text().text(), QStringLiteral("<b>Left</b><br/>x = -10.00 m | y = 0.00 m | z = 6.00 m"));
}

TEST_F(PlanViewTest, ZoomStaysWithinItsLimitsAndTheWheelKeepsThePointUnderThePointer)
{
    const struct
    {
        double factor;
        double scale;
    } limits[] = {{1e9, 1000.0}, {1e-12, 0.02}};
    for (const auto &c : limits) {
        view->zoomBy(c.factor);
        EXPECT_NEAR(view->scale(), c.scale, 1e-6);
        view->zoomBy(c.factor);
        EXPECT_NEAR(view->scale(), c.scale, 1e-6);
        // The axes were set for the canvas before the new labels changed its width a little.
        const QwtInterval xs = view->axisInterval(QwtPlot::xBottom);
        EXPECT_NEAR(xs.width(), view->canvas()->width() / c.scale, 0.03 * xs.width());
    }
    view->fitToScenario();
    view->applyView();

    const double before = view->scale();
    const QPointF target(3.0, -2.0);
    const QPoint pos = canvasPos(target);
    const QPointF under = QPointF(view->canvasMap(QwtPlot::xBottom).invTransform(pos.x()),
                                  view->canvasMap(QwtPlot::yLeft).invTransform(pos.y()));
    for (const int delta : {120, -240}) {
        const double old = view->scale();
        const QPoint onView = pos + view->canvas()->pos();
        QWheelEvent wheel(QPointF(onView), QPointF(view->mapToGlobal(onView)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The canvas passes the window system's wheel on to the view; a synthesised one would stop there.
        QApplication::sendEvent(view.get(), &wheel);
        EXPECT_NEAR(view->scale(), old * std::pow(2.0, delta / 480.0), 1e-4 * old) << delta;
        EXPECT_NEAR(view->canvasMap(QwtPlot::xBottom).invTransform(pos.x()), under.x(), 0.05) << delta;
        EXPECT_NEAR(view->canvasMap(QwtPlot::yLeft).invTransform(pos.y()), under.y(), 0.05) << delta;
    }
    EXPECT_NEAR(view->scale(), before * std::pow(2.0, -0.25), 1e-4 * before);

    // At the smallest scale a further turn leaves the view where it is.
    view->zoomBy(1e-12);
    const QPointF centre = view->centre();
    const QPoint onView = pos + view->canvas()->pos();
    QWheelEvent out(QPointF(onView), QPointF(view->mapToGlobal(onView)), QPoint(), QPoint(0, -1200), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &out);
    EXPECT_NEAR(view->scale(), 0.02, 1e-6);
    EXPECT_EQ(view->centre(), centre);
}

//! The region the view shows, in metres.
QRectF shownRegion(const QwtPlot *view)
{
    const QwtInterval xs = view->axisInterval(QwtPlot::xBottom).normalized();
    const QwtInterval ys = view->axisInterval(QwtPlot::yLeft).normalized();
    return QRectF(xs.minValue(), ys.minValue(), xs.width(), ys.width());
}

//! Whether the view shows all of the region, to a tolerance in metres.
::testing::AssertionResult showsAllOf(const QwtPlot *view, const QRectF &region, double tolerance = 1e-3)
{
    const QRectF shown = shownRegion(view);
    if (shown.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(region))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows x " << shown.left() << " .. " << shown.right() << ", y "
                                         << shown.top() << " .. " << shown.bottom() << " of x " << region.left()
                                         << " .. " << region.right() << ", y " << region.top() << " .. "
                                         << region.bottom() << " on a canvas of " << view->canvas()->width() << "x"
                                         << view->canvas()->height();
}

//! One metre as long in x as in y.
void expectOneScale(const QwtPlot *view)
{
    const QRectF shown = shownRegion(view);
    EXPECT_NEAR(shown.width() / view->canvas()->width(), shown.height() / view->canvas()->height(),
                1e-3 * shown.width() / view->canvas()->width());
}

/*!
 * Whether the region lies whole in the part of the canvas below the control
 * strip (to half a pixel), centred there and filling it in its tighter
 * dimension.
 */
::testing::AssertionResult fillsTheRoomBelowTheStrip(const TopViewWidget *view, const QRectF &region)
{
    const QwtScaleMap xMap = view->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = view->canvasMap(QwtPlot::yLeft);
    const QRectF pixels = QRectF(QPointF(xMap.transform(region.left()), yMap.transform(region.top())),
                                 QPointF(xMap.transform(region.right()), yMap.transform(region.bottom())))
                              .normalized();
    // The scales span the canvas inside its frame.
    const QRectF room(QPointF(std::min(xMap.p1(), xMap.p2()), view->plotControl()->geometry().bottom() + 1.0),
                      QPointF(std::max(xMap.p1(), xMap.p2()), std::max(yMap.p1(), yMap.p2())));
    const bool inside = room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pixels);
    // The view scales by the canvas's outer size: the frame's few pixels of slack.
    const bool filled =
        std::abs(pixels.width() - room.width()) <= 3.0 || std::abs(pixels.height() - room.height()) <= 3.0;
    const QPointF off = pixels.center() - room.center();
    const bool centred = std::abs(off.x()) <= 3.0 && std::abs(off.y()) <= 3.0;
    if (inside && filled && centred)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the region lies at " << pixels.left() << ", " << pixels.top() << " .. "
                                         << pixels.right() << ", " << pixels.bottom() << " px of the room "
                                         << room.left() << ", " << room.top() << " .. " << room.right() << ", "
                                         << room.bottom() << " below the strip" << (inside ? "" : ", not inside")
                                         << (filled ? "" : ", not filling it") << (centred ? "" : ", off its centre");
}

TEST_F(PlanViewTest, TheFirstResizeFitsAndTheStripsFitButtonFitsAgain)
{
    // The scene from -10 .. 26 by -6 .. 10 with its systems' 0.1 m squares; the margin is 1.8 m.
    const QRectF bound = Tebil::Dad::sceneBoundingRect(manager.get());
    const QRectF shown = bound.adjusted(-bound.width() / 20, -bound.width() / 20, bound.width() / 20, bound.width() / 20);
    EXPECT_TRUE(fillsTheRoomBelowTheStrip(view.get(), shown));
    EXPECT_EQ(view->fittedContent(), shown);
    const QPointF centre = view->centre();
    const double scale = view->scale();

    view->zoomBy(2.0);
    view->setCentre(view->centre() + QPointF(3, 1));
    view->applyView();
    ASSERT_FALSE(showsAllOf(view.get(), shown));
    EXPECT_TRUE(view->fittedContent().isNull()) << "a zoomed view still claims to show its fit";
    view->plotControl()->findChild<QAbstractButton *>(QStringLiteral("fitToScenarioButton"))->click();
    EXPECT_EQ(view->centre(), centre);
    EXPECT_NEAR(view->scale(), scale, 1e-4);
    EXPECT_EQ(view->fittedContent(), shown);
}

/*!
 * The strip over the canvas's top folds into two or three rows on a narrow
 * canvas: the fit, the first one and the Fit button's, lays the scenario
 * wholly below it, however many rows it takes, on a low canvas too.
 */
TEST_F(PlanViewTest, TheFitLiesBelowTheStripHoweverItFolds)
{
    const QRectF region = view->fittedContent();
    ASSERT_TRUE(region.isValid());
    using Fold = TopViewPlotControl::Fold;
    const struct
    {
        const char *name;
        Fold fold;
        int height;
    } sizes[] = {
        {"one row", Fold::OneRow, 560},
        {"low, one row", Fold::OneRow, 260},
        {"mode buttons below", Fold::ModeButtonsBelow, 560},
        {"buttons below", Fold::ButtonsBelow, 560},
        {"buttons below, low", Fold::ButtonsBelow, 240},
    };
    const TopViewPlotControl *strip = view->plotControl();
    for (const auto &c : sizes) {
        SCOPED_TRACE(c.name);
        // Just wide enough for the strip to lie so, with a few pixels for the axis labels' widths at each scale;
        // the narrowest way lies on a canvas narrower than the second way needs.
        const int stripRoom = c.fold == Fold::ButtonsBelow ? strip->widthIn(Fold::ModeButtonsBelow) - 20
                                                           : strip->widthIn(c.fold) + 12;
        view->resize(view->width() - view->canvas()->width() + 2 * strip->x() + stripRoom, c.height);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->plotControl()->fold(), c.fold) << "the strip lies otherwise on a canvas "
                                                       << view->canvas()->width() << " px wide";
        EXPECT_TRUE(fillsTheRoomBelowTheStrip(view.get(), region)) << "followed the canvas";
        view->zoomBy(0.5);
        view->plotControl()->findChild<QAbstractButton *>(QStringLiteral("fitToScenarioButton"))->click();
        EXPECT_TRUE(fillsTheRoomBelowTheStrip(view.get(), region)) << "fitted by the button";
    }
}

//! How the view's canvas changes its size: the view resized, or the colour scale shown beside it.
struct CanvasChange
{
    const char *name;
    QSize viewSize;
    bool colourScale;
};

void PrintTo(const CanvasChange &change, std::ostream *out)
{
    *out << change.name;
}

class PlanViewCanvasChangeTest : public PlanViewTest, public ::testing::WithParamInterface<CanvasChange>
{
protected:
    ~PlanViewCanvasChangeTest() override { simulation->setActive(false); }

    //! The canvas's size before the change and after it.
    std::pair<QSize, QSize> change()
    {
        const QSize before = view->canvas()->size();
        if (GetParam().colourScale) {
            simulation->setActive(true);
            EXPECT_TRUE(Tebik::QwtCompat::isAxisShown(view.get(), QwtPlot::yRight));
        } else {
            view->resize(GetParam().viewSize);
        }
        QCoreApplication::processEvents();
        EXPECT_NE(view->canvas()->size(), before) << "the canvas keeps its size";
        return {before, view->canvas()->size()};
    }
    void undo()
    {
        if (GetParam().colourScale)
            simulation->setActive(false);
        else
            view->resize(640, 560);
        QCoreApplication::processEvents();
    }
    //! The scenario with the fit's margin.
    QRectF fitted() const
    {
        const QRectF bound = Tebil::Dad::sceneBoundingRect(manager.get());
        const double margin = std::max(bound.width() / 20, 1.0);
        return bound.adjusted(-margin, -margin, margin, margin);
    }
};

/*!
 * The window narrows the view when the rigging plot comes beside it: a view
 * that shows the fit then fits the new canvas, the tighter dimension filled,
 * so the whole scenario stays in view.
 */
TEST_P(PlanViewCanvasChangeTest, WhileTheViewShowsItsFitItFitsAgain)
{
    const QRectF region = fitted();
    ASSERT_TRUE(showsAllOf(view.get(), region));
    change();
    EXPECT_TRUE(showsAllOf(view.get(), region));
    EXPECT_TRUE(fillsTheRoomBelowTheStrip(view.get(), region));
    expectOneScale(view.get());
}

/*!
 * A view the user zoomed and moved keeps its centre; what it showed stays in
 * view at the user's scale or, where the canvas became too small for it, at
 * the scale that just holds it. Back at the old size the user's scale is
 * back, and a larger canvas shows more around it instead of zooming in.
 */
TEST_P(PlanViewCanvasChangeTest, AZoomedViewKeepsItsCentreAndWhatItShowed)
{
    view->zoomBy(2.0);
    view->setCentre(view->centre() + QPointF(-4, 2));
    view->applyView();
    const QPointF centre = view->centre();
    const double zoomed = view->scale();
    const QRectF shown = shownRegion(view.get());

    const auto [before, after] = change();
    EXPECT_EQ(view->centre(), centre);
    EXPECT_TRUE(showsAllOf(view.get(), shown, 0.05));
    expectOneScale(view.get());
    if (after.width() >= before.width() && after.height() >= before.height())
        EXPECT_NEAR(view->scale(), zoomed, 1e-6) << "zoomed in";
    else
        EXPECT_NEAR(view->scale(),
                    zoomed * std::min({1.0, double(after.width()) / before.width(),
                                       double(after.height()) / before.height()}),
                    0.01 * zoomed)
            << "more than it needs to keep what it showed";

    undo();
    EXPECT_EQ(view->centre(), centre);
    EXPECT_NEAR(view->scale(), zoomed, 1e-6);
}

std::string canvasChangeName(const ::testing::TestParamInfo<CanvasChange> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, PlanViewCanvasChangeTest,
                         ::testing::Values(CanvasChange{"Narrower", QSize(420, 560), false},
                                           CanvasChange{"Lower", QSize(640, 300), false},
                                           CanvasChange{"Larger", QSize(1000, 700), false},
                                           CanvasChange{"ColourScaleShown", QSize(), true}),
                         canvasChangeName);

/*!
 * An area's rotation handle stands a fixed number of pixels from its anchor:
 * it moves with every change of scale, a fit's and a changed canvas's too.
 */
TEST_F(PlanViewTest, TheRotationHandleKeepsItsDistanceInPixelsAtEveryScale)
{
    auto *item = static_cast<Zuv::Dad::ListenerAreaPlotItem *>(view->itemForObject(area("Front")).get());
    ASSERT_TRUE(item);
    item->setHandlesVisible(true);
    ASSERT_FALSE(item->handles().isEmpty());
    const auto button = [&](const char *name) {
        return [this, name] {
            view->plotControl()->findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
        };
    };
    const struct
    {
        const char *change;
        std::function<void()> make;
    } changes[] = {
        {"zoomed in", button("zoomInButton")},
        {"fitted", button("fitToScenarioButton")},
        {"narrower while fitted", [this] { view->resize(420, 560); }},
        {"zoomed out", button("zoomOutButton")},
        {"lower while zoomed", [this] { view->resize(420, 300); }},
    };
    for (const auto &c : changes) {
        const double before = view->scale();
        c.make();
        QCoreApplication::processEvents();
        ASSERT_NE(view->scale(), before) << c.change << ": the scale stays";
        const QwtScaleMap x = view->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap y = view->canvasMap(QwtPlot::yLeft);
        const QPointF anchor = QwtScaleMap::transform(x, y, area("Front")->handles().first());
        const QPointF handle = QwtScaleMap::transform(x, y, item->handles().first()->value());
        EXPECT_NEAR(QLineF(anchor, handle).length(), Zuv::Dad::ListenerAreaPlotItem::RotationHandleDistance, 0.01)
            << c.change;
    }
}

/*!
 * While the areas compute, the progress bar lies on the canvas beside the
 * strip's controls, never over one, however the strip folds for the width.
 */
TEST_F(PlanViewTest, TheProgressIndicatorHidesNoControlOfTheStrip)
{
    using Fold = Zuv::Dad::TopViewPlotControl::Fold;
    QFutureInterface<double> job;
    job.reportStarted();
    job.setProgressRange(0, 10);
    QFutureWatcher<double> watcher;
    watcher.setFuture(job.future());
    Zuv::Dad::MappingProgressIndicator *indicator = view->progressIndicator();
    indicator->addWatcher(&watcher);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return indicator->isVisible(); }, 5000));

    const Zuv::Dad::TopViewPlotControl *strip = view->plotControl();
    const QWidget *canvas = view->canvas();
    QSet<int> folds;
    for (const int width : {1400, 640, 420, 300}) {
        view->resize(width, 560);
        QCoreApplication::processEvents();
        folds << int(strip->fold());
        const QRect bar = indicator->geometry();
        EXPECT_TRUE(canvas->rect().contains(bar)) << "view " << width;
        for (const QWidget *control : strip->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(canvas) || !(qobject_cast<const QAbstractButton *>(control) ||
                                                   qobject_cast<const QComboBox *>(control)))
                continue;
            const QRect place(control->mapTo(canvas, QPoint(0, 0)), control->size());
            EXPECT_FALSE(bar.intersects(place))
                << control->objectName().toStdString() << " at " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height() << " under the bar at " << bar.x() << "," << bar.y()
                << " " << bar.width() << "x" << bar.height() << "; view " << width << ", fold "
                << int(strip->fold());
        }
    }
    EXPECT_EQ(folds, (QSet<int>{int(Fold::OneRow), int(Fold::ModeButtonsBelow), int(Fold::ButtonsBelow)}))
        << "the widths no longer lay the strip each way";
    job.reportFinished();
}

TEST_F(TopViewTest, FittingKeepsAMarginOfAtLeastOneMetreOrATwentiethOfTheWidth)
{
    struct Case
    {
        const char *name;
        double depth; // 0: an empty scenario
        double width;
        QRectF mustShow;
    };
    const Case cases[] = {
        {"Empty", 0, 0, QRectF(-11, -11, 22, 22)},
        {"WideAndShallow", 200, 10, QRectF(-10, -15, 220, 30)},
        {"Small", 4, 2, QRectF(-1, -2, 6, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tebil::ListenerAreaObject *added = nullptr;
        if (c.depth > 0)
            added = ScenarioDbTest::addRectangle(model, 0, 0, 0, c.depth, c.width);
        makeView();
        const QwtInterval xs = view->axisInterval(QwtPlot::xBottom);
        const QwtInterval ys = view->axisInterval(QwtPlot::yLeft);
        EXPECT_LE(xs.minValue(), c.mustShow.left() + 1e-3);
        EXPECT_GE(xs.maxValue(), c.mustShow.right() - 1e-3);
        EXPECT_LE(ys.minValue(), c.mustShow.top() + 1e-3);
        EXPECT_GE(ys.maxValue(), c.mustShow.bottom() - 1e-3);
        // The tighter dimension of the room below the strip is filled, to a pixel.
        EXPECT_TRUE(fillsTheRoomBelowTheStrip(view.get(), c.mustShow));
        view.reset();
        if (added)
            added->remove();
    }
}

TEST_F(TopViewTest, TheColourRangeIsReadFromTheScenarioAndWrittenOncePerEdit)
{
    buildScenario();
    manager->scenario()->setValues(
        {{QStringLiteral("mapping_splrange_lo"), 55.0}, {QStringLiteral("mapping_splrange_hi"), 95.0}});
    reopen();
    QSignalSpy scenarioChanges(manager->scenario(), &Tebik::SqlSingeltonTable::somethingChanged);
    simulation->setActive(true);
    makeView();
    EXPECT_EQ(view->splLimits(), QwtInterval(55, 95));
    for (const auto &entry : view->areaMap().all())
        EXPECT_TRUE(entry.second->isMapPending() || entry.second->isRasterVisible());
    EXPECT_EQ(view->axisInterval(QwtPlot::yRight), QwtInterval(55, 95));
    EXPECT_EQ(view->axisAdjuster()->lowerBox()->value(), 55.0);
    EXPECT_EQ(scenarioChanges.count(), 0) << "loading the range writes nothing back";

    QSignalSpy limits(view.get(), &TopViewWidget::splLimitsChanged);
    view->axisAdjuster()->upperBox()->setValue(110.0);
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits.first().first().value<QwtInterval>(), QwtInterval(55, 110));
    ASSERT_EQ(scenarioChanges.count(), 1) << "one write; the unchanged lower limit is not announced";
    EXPECT_EQ(scenarioChanges.first().first().toString(), QStringLiteral("mapping_splrange_hi"));
    EXPECT_EQ(ScenarioDbTest::scalarOf(manager->database(), QStringLiteral("SELECT mapping_splrange_lo FROM scenario"))
                  .toDouble(),
              55.0);
    EXPECT_EQ(ScenarioDbTest::scalarOf(manager->database(), QStringLiteral("SELECT mapping_splrange_hi FROM scenario"))
                  .toDouble(),
              110.0);
    EXPECT_EQ(view->axisInterval(QwtPlot::yRight), QwtInterval(55, 110));

    // Opening a file takes its range without writing it.
    const QString other = projectDir.filePath(QStringLiteral("other.tvp"));
    manager->scenario()->setValues(
        {{QStringLiteral("mapping_splrange_lo"), 40.0}, {QStringLiteral("mapping_splrange_hi"), 80.0}});
    ASSERT_TRUE(manager->writeProject(other));
    manager->scenario()->setValues(
        {{QStringLiteral("mapping_splrange_lo"), 60.0}, {QStringLiteral("mapping_splrange_hi"), 70.0}});
    limits.clear();
    scenarioChanges.clear();
    ASSERT_TRUE(manager->loadFrom(other));
    EXPECT_EQ(view->splLimits(), QwtInterval(40, 80));
    EXPECT_EQ(limits.count(), 1);
    for (const auto &change : scenarioChanges)
        EXPECT_FALSE(change.first().toString().startsWith(QLatin1String("mapping_splrange"))) << "written on load";
    simulation->setActive(false);
}

TEST_F(PlanViewTest, TheColourBarShowsOnlyWithTheSimulationOnAndAnArea)
{
    const auto shown = [&] { return Tebik::QwtCompat::isAxisShown(view.get(), QwtPlot::yRight); };
    EXPECT_FALSE(shown()) << "simulation off";
    simulation->setActive(true);
    EXPECT_TRUE(shown());
    area("Front")->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->areaMap().all().size() == 1u; }, 3000));
    EXPECT_TRUE(shown());
    area("Back")->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->areaMap().all().empty(); }, 3000));
    EXPECT_FALSE(shown()) << "no area left";
    simulation->setActive(false);
}

/*!
 * Without an audience area there is no map to show: the canvas says so, and
 * what to do, below the control strip, the simulation on or off. With the
 * simulation off the areas show no levels (a field of the lowest one would
 * read as a result), and while areas are there it says nothing.
 */
TEST_F(PlanViewTest, WithoutAnAreaTheCanvasSaysOneIsNeededAndSwitchedOffItMapsNothing)
{
    auto *hint = view->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the empty map says nothing";
    const auto says = [&](const char *state, bool expected) {
        SCOPED_TRACE(state);
        if (!expected) {
            EXPECT_TRUE(hint->textRect().isNull()) << hint->text().toStdString();
            return;
        }
        ASSERT_FALSE(hint->textRect().isNull());
        EXPECT_TRUE(hint->text().contains(QStringLiteral("audience area"))) << hint->text().toStdString();
        EXPECT_TRUE(hint->text().contains(QStringLiteral("Audience tab"))) << hint->text().toStdString();
        EXPECT_GT(hint->textRect().top(), view->plotControl()->geometry().bottom()) << "under the control strip";
        EXPECT_TRUE(view->canvas()->rect().contains(hint->textRect()));
    };
    says("simulation off", false);
    for (const auto &entry : view->areaMap().all())
        EXPECT_FALSE(entry.second->isRasterVisible() || entry.second->isMapPending())
            << "a map of the switched-off simulation";
    simulation->setActive(true);
    says("areas mapped", false);
    area("Front")->remove();
    area("Back")->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->areaMap().all().empty(); }, 3000));
    says("no area left", true);
    simulation->setActive(false);
    says("no area, simulation off", true);
}

/*!
 * The sentence of the empty map lies where the plan view goes on drawing its
 * loudspeakers, grid and axis lines: on a ground of its own, none of them
 * shows through it.
 */
TEST_F(PlanViewTest, TheNoAreaSentenceHidesWhatThePlanDrawsUnderIt)
{
    auto *hint = view->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint);
    simulation->setActive(true);
    area("Front")->remove();
    area("Back")->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->areaMap().all().empty(); }, 3000));
    const QRect where = hint->textRect();
    ASSERT_FALSE(where.isNull());
    // A loudspeaker in the sentence's middle, where the y=0 line and the grid cross it too.
    system("Centre")->setValue(kLsPosX, view->invTransform(QwtPlot::xBottom, where.center().x()));
    system("Centre")->setValue(kLsPosY, view->invTransform(QwtPlot::yLeft, where.center().y()));
    const auto canvasWith = [&](bool items, bool sentence) {
        for (QwtPlotItem *item : view->itemList())
            item->setVisible(items);
        hint->setVisible(sentence);
        view->replot();
        return view->canvas()->grab().toImage().copy(where);
    };
    const auto differing = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        }
        return count;
    };
    ASSERT_GT(differing(canvasWith(true, false), canvasWith(false, false)), 0)
        << "nothing of the plan lies under the sentence";
    EXPECT_EQ(differing(canvasWith(true, true), canvasWith(false, true)), 0)
        << "pixels of the sentence's place where the plan shows through it";
}

/*!
 * The minimum width the window gives the view, said so by the window,
 * counts the colour scale whether it shows or not, the same as the
 * simulation goes on and off, and always what the shown scale needs; a
 * minimum set by anyone else stays as it was set.
 */
TEST_F(PlanViewTest, TheWindowsMinimumWidthCountsTheColourScaleShownOrNot)
{
    view->setMinimumWidth(300);
    simulation->setActive(true);
    ASSERT_TRUE(Tebik::QwtCompat::isAxisShown(view.get(), QwtPlot::yRight));
    EXPECT_EQ(view->minimumWidth(), 300) << "not the window's minimum";
    simulation->setActive(false);

    const int without = view->minimumSizeHint().width();
    view->setMinimumWidth(without);
    view->setMinimumCountsTheColourScale(true);
    const int least = view->minimumWidth();
    EXPECT_GT(least, without) << "the hidden scale's room";
    for (const bool active : {true, false, true, false}) {
        simulation->setActive(active);
        ASSERT_EQ(Tebik::QwtCompat::isAxisShown(view.get(), QwtPlot::yRight), active);
        EXPECT_EQ(view->minimumWidth(), least) << "simulation " << (active ? "on" : "off");
        EXPECT_GE(view->minimumWidth(), view->minimumSizeHint().width()) << "simulation " << (active ? "on" : "off");
    }
}

TEST_F(TopViewTest, TheColourBarTakesItsFinalSizeWhenItAppearsSoTheFirstLevelsDoNotShrinkTheCanvas)
{
    buildScenario();
    // Labels much narrower than those of an axis that was never scaled.
    manager->scenario()->setValues(
        {{QStringLiteral("mapping_splrange_lo"), 5.0}, {QStringLiteral("mapping_splrange_hi"), 9.0}});
    reopen();
    makeView();
    QCoreApplication::processEvents();
    simulation->setActive(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->axisWidget(QwtPlot::yRight)->scaleDraw()->scaleDiv().interval().normalized(), QwtInterval(5, 9))
        << "the bar shows the range at once";
    const QSize canvas = view->canvas()->size();
    // What the first levels to arrive do.
    view->replot();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->canvas()->size(), canvas) << "every raster would be rendered again for the new size";
    simulation->setActive(false);
}

TEST_F(PlanViewTest, TheTrackerShowsCoordinatesOverCanvasAndAreasOnly)
{
    const QLocale locale;
    const auto coordinates = [&](const QPointF &p) {
        return QStringLiteral("x = %1 m | y = %2 m").arg(locale.toString(p.x(), 'f', 2), locale.toString(p.y(), 'f', 2));
    };
    struct Case
    {
        const char *name;
        QPointF at;
        bool shown;
    };
    const Case cases[] = {
        {"EmptyCanvas", QPointF(15, 8), true},
        {"AreaEdge", QPointF(10, 1), true},
        {"Loudspeaker", QPointF(-10, 6), false},
        {"Position", QPointF(5, 10.5), false},
    };
    for (const Case &c : cases) {
        moveTo(c.at);
        EXPECT_EQ(view->picker()->trackerString(c.at), c.shown ? coordinates(c.at) : QString()) << c.name;
    }
}

TEST_F(PlanViewTest, ModifierKeysSwitchModesOnlyOverTheViewAndWhileNotBusy)
{
    struct Case
    {
        Qt::Key key;
        UiMode mode;
    };
    const Case cases[] = {{Qt::Key_Control, UiMode::Move}, {Qt::Key_Alt, UiMode::Modify}, {Qt::Key_Shift, UiMode::Select}};
    for (const Case &c : cases) {
        key(QEvent::KeyPress, c.key);
        EXPECT_EQ(view->uiMode(), c.mode);
        EXPECT_EQ(view->plotControl()->mode(), c.mode);
        key(QEvent::KeyRelease, c.key);
        EXPECT_EQ(view->uiMode(), UiMode::Default);
        EXPECT_EQ(view->plotControl()->mode(), UiMode::Default);
    }

    view->setAttribute(Qt::WA_UnderMouse, false);
    key(QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(view->uiMode(), UiMode::Default) << "the pointer is elsewhere";
    view->setAttribute(Qt::WA_UnderMouse, true);

    // During a Move drag Shift switches nothing, and its release ends the mode only after the drag.
    const QPointF at = xy(seat()->position()) + QPointF(0, 0.3);
    key(QEvent::KeyPress, Qt::Key_Control);
    moveTo(at);
    press(at);
    ASSERT_TRUE(view->mode()->isBusy());
    key(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(view->uiMode(), UiMode::Move);
    key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(view->uiMode(), UiMode::Move);
    release(at);
    key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(view->uiMode(), UiMode::Default);

    // A value that is no mode only sets the strip.
    view->setMode(UiMode::Modify);
    view->setMode(static_cast<UiMode>(7));
    EXPECT_EQ(view->uiMode(), UiMode::Modify);
    EXPECT_EQ(view->plotControl()->mode(), UiMode::Default);
}

TEST_F(PlanViewTest, DoubleClickChoosesTheObjectUnderThePointer)
{
    QSignalSpy listeners(view.get(), &TopViewWidget::listenerSelected);
    QSignalSpy devices(view.get(), &TopViewWidget::deviceSelected);
    mouse(QEvent::MouseButtonDblClick, QPointF(15, 8), Qt::LeftButton);
    release(QPointF(15, 8));
    EXPECT_EQ(listeners.count() + devices.count(), 0) << "empty canvas";

    mouse(QEvent::MouseButtonDblClick, QPointF(5, 10.5), Qt::LeftButton);
    release(QPointF(5, 10.5));
    ASSERT_EQ(listeners.count(), 1);
    EXPECT_EQ(listeners.first().first().value<Tebil::ListenerObject *>(), seat());

    mouse(QEvent::MouseButtonDblClick, QPointF(-10, -6), Qt::LeftButton);
    release(QPointF(-10, -6));
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(devices.first().first().value<Tebil::DeviceObject *>(), system("Right"));
}

TEST_F(PlanViewTest, DefaultModePansWithThePointer)
{
    const QPointF centre = view->centre();
    press(QPointF(0, 0));
    EXPECT_TRUE(view->mode()->isBusy());
    mouse(QEvent::MouseMove, QPointF(2, 1));
    release(QPointF(2, 1));
    EXPECT_FALSE(view->mode()->isBusy());
    EXPECT_NEAR(view->centre().x(), centre.x() - 2, 0.2);
    EXPECT_NEAR(view->centre().y(), centre.y() - 1, 0.2);
}

TEST_F(PlanViewTest, TheCurrentObjectIsSelectedAndAGroupMarksItsMembers)
{
    view->setCurrentObject(system("Left"));
    EXPECT_TRUE(view->itemForObject(system("Left"))->isSelected());
    view->setCurrentObject(seat());
    EXPECT_FALSE(view->itemForObject(system("Left"))->isSelected());
    EXPECT_TRUE(view->itemForObject(seat())->isSelected());

    Tebil::SpeakerGroupObject *group = manager->devicesModel()->selectionGroup();
    ASSERT_TRUE(group);
    group->addMember(system("Centre"));
    view->setCurrentObject(group);
    const auto marked = [&](const char *name) {
        return static_cast<Zuv::Dad::LoudspeakerPlotItem *>(view->itemForObject(system(name)).get())
            ->isGroupMarkerVisible();
    };
    EXPECT_TRUE(marked("Centre"));
    EXPECT_FALSE(marked("Left"));
    group->addMember(system("Left"));
    EXPECT_TRUE(marked("Left")) << "follows the group's members";
    view->setCurrentObject(nullptr);
    EXPECT_FALSE(marked("Centre"));
}

TEST_F(PlanViewTest, MoveDragsByTheDisplacementAndEscapePutsBack)
{
    view->setMode(UiMode::Move);
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::OpenHandCursor);
    Tebil::ListenerPosition *position = seat();
    const int id = position->id();
    // A point 1 m right of the position, still on its pin at this scale.
    view->zoomBy(5.0 / view->scale());
    const QPointF grip(6.0, 11.0);
    moveTo(grip);
    ASSERT_EQ(view->hoveredObject(), position);
    press(grip);
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::ClosedHandCursor);
    moveTo(grip + QPointF(3, -2));
    EXPECT_NEAR(position->value(QStringLiteral("pos_x")).toDouble(), 8.0, 0.3);
    EXPECT_NEAR(position->value(QStringLiteral("pos_y")).toDouble(), 8.0, 0.3);
    const double movedX = position->value(QStringLiteral("pos_x")).toDouble();
    EXPECT_TRUE(storedBecomes(kPosXSql, id, movedX)) << "the intermediate values are written";

    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(view->mode()->isBusy());
    EXPECT_EQ(position->value(QStringLiteral("pos_x")).toDouble(), 5.0);
    EXPECT_EQ(position->value(QStringLiteral("pos_y")).toDouble(), 10.0);
    EXPECT_TRUE(storedBecomes(kPosXSql, id, 5.0));
    EXPECT_TRUE(storedBecomes(kPosYSql, id, 10.0));
    release(grip + QPointF(3, -2));
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::OpenHandCursor);

    // A loudspeaker drag ends at the release and stays.
    Tebil::LoudspeakerSystemObject *left = system("Left");
    moveTo(QPointF(-10, 0));
    ASSERT_EQ(view->hoveredObject(), left);
    press(QPointF(-10, 0));
    moveTo(QPointF(-8, 1));
    release(QPointF(-8, 1));
    EXPECT_TRUE(storedBecomes(kLsPosXSql, left->id(), left->position().x()));
    EXPECT_NEAR(left->position().x(), -8.0, 0.3);
    EXPECT_NEAR(left->position().y(), 1.0, 0.3);
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_NEAR(left->position().x(), -8.0, 0.3) << "Escape after the release reverts nothing";

    // Over empty canvas a press starts nothing.
    moveTo(QPointF(15, 8));
    press(QPointF(15, 8));
    EXPECT_FALSE(view->mode()->isBusy());
    release(QPointF(15, 8));
}

TEST_F(PlanViewTest, LeavingTheViewDuringADragEndsTheModeWithoutReverting)
{
    view->setMode(UiMode::Move);
    Tebil::LoudspeakerSystemObject *right = system("Right");
    moveTo(QPointF(-10, -6));
    ASSERT_EQ(view->hoveredObject(), right);
    press(QPointF(-10, -6));
    ASSERT_TRUE(view->mode()->isBusy());
    moveTo(QPointF(-11, -7));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(view->uiMode(), UiMode::Default);
    EXPECT_EQ(view->plotControl()->mode(), UiMode::Default);
    EXPECT_EQ(view->canvas()->cursor().shape(), view->savedCursor().shape());
    EXPECT_NEAR(right->position().x(), -11.0, 0.3);
    EXPECT_NEAR(right->position().y(), -7.0, 0.3);
    EXPECT_TRUE(storedBecomes(kLsPosXSql, right->id(), right->position().x()));
}

TEST_F(PlanViewTest, ModifyPrefersAudienceHandlesAndTurnsLoudspeakers)
{
    view->setMode(UiMode::Modify);
    DaduiTest::saveForALook(view.get(), QStringLiteral("planview.png"));
    auto *front = static_cast<Zuv::Dad::ListenerAreaPlotItem *>(view->itemForObject(area("Front")).get());
    ASSERT_GE(front->handles().size(), 2);
    EXPECT_TRUE(front->handles().at(1)->isVisible()) << "handles show in Modify";

    // The aim line of "Left" (along +x from (-10, 0)) passes the front-left handle once it stands on y = handle.y.
    const QPointF handle = front->handles().at(1)->value();
    Tebil::LoudspeakerSystemObject *left = system("Left");
    left->setValue(kLsPosY, handle.y());
    auto *leftItem = static_cast<Zuv::Dad::LoudspeakerPlotItem *>(view->itemForObject(left).get());
    ASSERT_TRUE(leftItem->handleAt(handle).isHandle());
    moveTo(handle);
    auto *modify = static_cast<Zuv::Dad::TopViewModeModify *>(view->mode());
    ASSERT_TRUE(modify->handleItem.lock());
    EXPECT_EQ(modify->handleItem.lock()->object(), area("Front"));
    EXPECT_EQ(leftItem->activeHandle(), -1);

    // Dragging the handle reshapes the area; Escape puts the handle back.
    const QList<QPointF> before = area("Front")->handles();
    press(handle);
    ASSERT_TRUE(modify->isBusy());
    moveTo(handle + QPointF(-2, -1));
    EXPECT_NE(area("Front")->handles(), before);
    key(QEvent::KeyPress, Qt::Key_Escape);
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(area("Front")->handles().at(i).x(), before.at(i).x(), 1e-6) << i;
        EXPECT_NEAR(area("Front")->handles().at(i).y(), before.at(i).y(), 1e-6) << i;
    }
    release(handle);

    // On the aim line alone the loudspeaker turns: the pointer straight below gives 90 degrees.
    // The system stands on a pixel column, so that the pointer can be exactly below it.
    left->setValue(kLsPosX, onPixel(-10.0));
    const QPointF onAim(-6, handle.y());
    moveTo(onAim);
    EXPECT_EQ(leftItem->activeHandle(), 0);
    press(onAim);
    const double leftX = left->value(kLsPosX).toDouble();
    moveTo(QPointF(leftX, handle.y() - 3));
    release(QPointF(leftX, handle.y() - 3));
    EXPECT_DOUBLE_EQ(left->dirPhi(), 90.0);
    EXPECT_TRUE(storedBecomes(kLsPhiSql, left->id(), 90.0));

    // The position's aim line turns the position.
    Tebil::ListenerPosition *position = seat();
    position->setValue(QStringLiteral("pos_x"), onPixel(5.0));
    const QPointF alongSeat(8, 10);
    moveTo(alongSeat);
    press(alongSeat);
    const double seatX = position->value(QStringLiteral("pos_x")).toDouble();
    moveTo(QPointF(seatX, 14));
    release(QPointF(seatX, 14));
    EXPECT_DOUBLE_EQ(position->dirPhi(), 270.0);

    view->setMode(UiMode::Default);
    EXPECT_FALSE(front->handles().at(1)->isVisible()) << "leaving Modify hides the handles";
}

TEST_F(PlanViewTest, SelectTogglesClickedLoudspeakersAndAddsThoseInTheRubberBand)
{
    view->setMode(UiMode::Select);
    QSignalSpy selected(view.get(), &TopViewWidget::deviceSelected);
    Tebil::DevicesModel *devices = manager->devicesModel();

    // Press on one, release on another: nothing.
    moveTo(QPointF(-10, 0));
    press(QPointF(-10, 0));
    moveTo(QPointF(-10, 6));
    release(QPointF(-10, 6));
    EXPECT_TRUE(devices->speakerGroups().isEmpty());
    EXPECT_EQ(selected.count(), 0);

    click(QPointF(-10, 0));
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->memberSystems(), QList<Tebil::LoudspeakerSystemObject *>{system("Left")});
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().value<Tebil::DeviceObject *>(), group);
    click(QPointF(-10, 0));
    EXPECT_TRUE(group->isEmpty());
    EXPECT_EQ(selected.count(), 1) << "an emptied group is not announced";

    // The current loudspeaker stays in the group after its toggle.
    view->setCurrentObject(system("Centre"));
    click(QPointF(-10, 6));
    click(QPointF(-10, 6));
    EXPECT_EQ(group->memberSystems(), QList<Tebil::LoudspeakerSystemObject *>{system("Centre")});
    EXPECT_EQ(selected.count(), 3);
    view->setCurrentObject(nullptr);
    group->removeMember(system("Centre"));

    // A rubber band around "Left" and "Right", from empty canvas, with Shift held.
    selected.clear();
    mouse(QEvent::MouseMove, QPointF(-13, 3), Qt::NoButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonPress, QPointF(-13, 3), Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, QPointF(-7, -8), Qt::NoButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, QPointF(-7, -8), Qt::LeftButton, Qt::ShiftModifier);
    QList<Tebil::LoudspeakerSystemObject *> members = group->memberSystems();
    std::sort(members.begin(), members.end());
    QList<Tebil::LoudspeakerSystemObject *> expected{system("Left"), system("Right")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    EXPECT_EQ(selected.count(), 1);

    view->setMode(UiMode::Default);
    EXPECT_EQ(view->picker()->stateMachine(), nullptr) << "the rubber band ends with the mode";
}

/*!
 * A click that makes the group shows a panel beside the plan in the window,
 * which takes the view from under the pointer: the view is left while the
 * Select mode still handles the click, and that mode ends then. The click
 * still makes the group and announces it.
 */
TEST_F(PlanViewTest, SelectEndedByTheClickItHandlesStillMakesTheGroup)
{
    Tebil::SpeakerGroupObject *group = manager->devicesModel()->selectionGroup();
    ASSERT_TRUE(group && group->isEmpty());
    QObject::connect(group, &Tebil::SpeakerGroupObject::mayBeDisplayedInPlotChanged, view.get(), [this] {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view.get(), &leave);
    });
    view->setMode(UiMode::Select);
    QSignalSpy selected(view.get(), &TopViewWidget::deviceSelected);
    click(QPointF(-10, 0));
    EXPECT_EQ(view->uiMode(), UiMode::Default);
    EXPECT_EQ(group->memberSystems(), QList<Tebil::LoudspeakerSystemObject *>{system("Left")});
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().value<Tebil::DeviceObject *>(), group);
}

TEST_F(PlanViewTest, StylePropertiesReachTheItems)
{
    auto *left = static_cast<Zuv::Dad::LoudspeakerPlotItem *>(view->itemForObject(system("Left")).get());
    auto *pin = static_cast<Zuv::Dad::PositionTopPlotItem *>(view->itemForObject(seat()).get());
    view->setProperty("aimLineBaseColor", QColor(Qt::green));
    EXPECT_EQ(left->aimCurve()->pen().color().rgb(), QColor(Qt::green).rgb());
    EXPECT_EQ(pin->aimCurve()->pen().color().rgb(), QColor(Qt::green).rgb());
    view->setProperty("groupMarkerColor", QColor(Qt::magenta));
    EXPECT_EQ(left->groupMarker()->symbol()->pen().color(), QColor(Qt::magenta));
    view->setProperty("gridColor", QColor(Qt::darkCyan));
    EXPECT_EQ(view->property("gridColor").value<QColor>(), QColor(Qt::darkCyan));
    view->setProperty("rubberBandWidth", 3);
    view->setProperty("rubberBandColor", QColor(Qt::yellow));
    EXPECT_EQ(view->picker()->rubberBandPen().width(), 3);
    EXPECT_EQ(view->picker()->rubberBandPen().color(), QColor(Qt::yellow));
    view->setProperty("fontColor", QColor(Qt::red));
    EXPECT_EQ(view->picker()->textColor(), QColor(Qt::red));
    // The handle style is read by the area items when they draw.
    view->setProperty("handleBrushHighlight", QBrush(Qt::cyan));
    EXPECT_EQ(Zuv::Dad::plotStyleColour(view.get(), "handleBorderColor"), QColor(Qt::black));
    EXPECT_EQ(view->property("handleBrushHighlight").value<QBrush>().color(), QColor(Qt::cyan));
}
