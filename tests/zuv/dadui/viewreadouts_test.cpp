// The readouts of the array designer's views (the picker's text beside the
// pointer): the plan view, the spectrum, the delay alignment and the rigging
// plot over the plan view tests' scenario, the beam-steering dialog's
// directivity and area distribution plots over the beam views' world. Each
// view lies on a tab widget's page with the pointer moved over the window as
// the window system moves it: the readout goes however the pointer, or the
// view, goes away, follows the canvas as it changes under a still pointer,
// and never lies under a control over the canvas or over a hover label.

#include "beamsteering/beamviewfixture.h"
#include "hoverrig.h"
#include "scenarioviewfixture.h"

#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"
#include "zuv/dadui/beamsteering/directivityplot.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/topviewwidget.h"

#include <QApplication>
#include <QWheelEvent>

#include <memory>
#include <tuple>

using ZuvTest::Away;
using ZuvTest::CanvasChange;

namespace {

enum class Readout { Plan, Spectrum, DelayAlignment, Rigging, Directivity, AreaDistribution };

const char *nameOf(Readout view)
{
    const char *const names[] = {"Plan", "Spectrum", "DelayAlignment", "Rigging", "Directivity", "AreaDistribution"};
    return names[int(view)];
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Readout, Away>> &info)
{
    return std::string(nameOf(std::get<0>(info.param))) + ZuvTest::nameOf(std::get<1>(info.param));
}

std::string changeCaseName(const ::testing::TestParamInfo<std::tuple<Readout, CanvasChange>> &info)
{
    return std::string(nameOf(std::get<0>(info.param))) + ZuvTest::nameOf(std::get<1>(info.param));
}

// The views over the plan view tests' scenario.

class ScenarioReadoutTest : public DaduiTest::ScenarioViewTest
{
protected:
    void makeView(Readout which)
    {
        buildScenario();
        switch (which) {
        case Readout::Plan:
            plan = std::make_unique<Zuv::Dad::TopViewWidget>(manager.get(), simulation);
            plot = plan.get();
            // Off the items: over a loudspeaker or a position their labels say more than a readout.
            isFree = [this](const QPoint &pixel) {
                for (int dy = -20; dy <= 20; dy += 5)
                    for (int dx = -20; dx <= 20; dx += 5)
                        if (plan->itemAt(plotPoint(pixel + QPoint(dx, dy))))
                            return false;
                return true;
            };
            break;
        case Readout::Spectrum:
            spectrum = std::make_unique<Zuv::Dad::Spectrum>(manager.get(), simulation, false);
            plot = spectrum.get();
            break;
        case Readout::DelayAlignment:
            delay = std::make_unique<Zuv::Dad::DelayAlignmentWidget>(manager.get());
            plot = delay->plot();
            break;
        case Readout::Rigging:
            rigging = std::make_unique<Zuv::Dad::RiggingPlot>();
            // The strip the array designer's window lays over it.
            new Zuv::Dad::RiggingPlotControl(rigging.get());
            plot = rigging.get();
            break;
        default:
            FAIL() << "not a view of the scenario";
        }
        // The delay alignment's table takes half of its width.
        ASSERT_TRUE(delay ? rig.show(delay.get(), QSize(1200, 620)) : rig.show(plot));
        if (delay) {
            ASSERT_TRUE(ZuvTest::waitUntil([this] { return !delay->overlay()->isVisible(); }, 5000));
        }
        if (plan) {
            // The areas' maps drawn (none while the simulation is off), so that nothing but the readout changes
            // on the canvas.
            ASSERT_TRUE(ZuvTest::waitUntil(
                [this] {
                    for (const auto &entry : plan->areaMap().all())
                        if (!DaduiTest::mapSettled(*entry.second))
                            return false;
                    return true;
                },
                30000));
        }
        plot->replot();
        // Away from the canvas, so that the first move onto it is one.
        rig.pointerTo(rig.besideTheView());
    }

    QPointF plotPoint(const QPoint &canvasPixel) const
    {
        return QPointF(plot->canvasMap(QwtPlot::xBottom).invTransform(canvasPixel.x()),
                       plot->canvasMap(QwtPlot::yLeft).invTransform(canvasPixel.y()));
    }

    std::unique_ptr<Zuv::Dad::TopViewWidget> plan;
    std::unique_ptr<Zuv::Dad::Spectrum> spectrum;
    std::unique_ptr<Zuv::Dad::DelayAlignmentWidget> delay;
    std::unique_ptr<Zuv::Dad::RiggingPlot> rigging;
    QwtPlot *plot = nullptr;
    std::function<bool(const QPoint &)> isFree;
    // Made after the views and gone before them: it hands the page back.
    DaduiTest::HoverRig rig;
};

class ScenarioReadoutLeaveTest : public ScenarioReadoutTest,
                                 public ::testing::WithParamInterface<std::tuple<Readout, Away>>
{
};

TEST_P(ScenarioReadoutLeaveTest, TheReadoutGoesWhenThePointerLeaves)
{
    makeView(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutGoes(rig, plot, std::get<1>(GetParam()), isFree);
}

INSTANTIATE_TEST_SUITE_P(Ways, ScenarioReadoutLeaveTest,
                         ::testing::Combine(::testing::Values(Readout::Plan, Readout::Spectrum,
                                                              Readout::DelayAlignment, Readout::Rigging),
                                            ::testing::ValuesIn(ZuvTest::kWaysAway)),
                         caseName);

class ScenarioReadoutFollowTest : public ScenarioReadoutTest,
                                  public ::testing::WithParamInterface<std::tuple<Readout, CanvasChange>>
{
};

TEST_P(ScenarioReadoutFollowTest, TheReadoutFollowsTheCanvasUnderAStillPointer)
{
    makeView(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutFollowsTheCanvas(rig, plot, std::get<1>(GetParam()),
                                              [this] { ZuvTest::widenTheBottomScale(plot); }, isFree);
}

INSTANTIATE_TEST_SUITE_P(Changes, ScenarioReadoutFollowTest,
                         ::testing::Combine(::testing::Values(Readout::Plan, Readout::Spectrum,
                                                              Readout::DelayAlignment, Readout::Rigging),
                                            ::testing::ValuesIn(ZuvTest::kCanvasChanges)),
                         changeCaseName);

class ScenarioReadoutPlaceTest : public ScenarioReadoutTest, public ::testing::WithParamInterface<Readout>
{
};

TEST_P(ScenarioReadoutPlaceTest, TheReadoutLiesClearOfTheControlsOverTheCanvas)
{
    makeView(GetParam());
    ZuvTest::expectTheReadoutClearOfTheControls(rig, plot);
}

INSTANTIATE_TEST_SUITE_P(Views, ScenarioReadoutPlaceTest,
                         ::testing::Values(Readout::Plan, Readout::Spectrum, Readout::DelayAlignment,
                                           Readout::Rigging),
                         [](const ::testing::TestParamInfo<Readout> &info) { return nameOf(info.param); });

/*!
 * Over an area the plan view shows both the area's label, above the area,
 * and the readout: with the pointer just inside the area's top edge, under
 * the label, the two lie apart.
 */
TEST_F(ScenarioReadoutTest, ThePlanViewsReadoutAndAnAreasLabelNeverOverlap)
{
    makeView(Readout::Plan);
    auto *front = qobject_cast<Tebil::ListenerAreaObject *>(listener(QStringLiteral("Front")));
    ASSERT_TRUE(front);
    auto *item = dynamic_cast<Zuv::Dad::ListenerAreaPlotItem *>(plan->itemForObject(front).get());
    ASSERT_TRUE(item);
    QwtPicker *picker = ZuvTest::readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    const QRectF outline = front->outline().boundingRect();
    const QPoint topMiddle(qRound(plot->canvasMap(QwtPlot::xBottom).transform(outline.center().x())),
                           qRound(plot->canvasMap(QwtPlot::yLeft).transform(outline.bottom())));
    for (const QPoint step : {QPoint(0, 3), QPoint(0, 8), QPoint(-30, 3), QPoint(30, 3)}) {
        const QPoint at = topMiddle + step;
        SCOPED_TRACE(testing::Message() << "pointer at " << at.x() << "," << at.y());
        rig.pointerTo(rig.onWindow(plot->canvas(), at));
        ASSERT_EQ(plan->hoveredObject(), front);
        ASSERT_TRUE(item->label()->isVisible());
        const QRectF label = DaduiTest::HoverRig::boxOf(plot, item->label());
        const QRect readout = ZuvTest::readoutRect(picker);
        ASSERT_FALSE(readout.isEmpty()) << "no readout over the area";
        EXPECT_FALSE(label.intersects(QRectF(readout)))
            << "the readout " << readout.width() << "x" << readout.height() << " at " << readout.x() << ","
            << readout.y() << " lies on the label " << label.width() << "x" << label.height() << " at " << label.x()
            << "," << label.y();
    }
}

/*!
 * Under a still pointer the plan view zooms with the wheel, and the spectrum
 * follows a new level range: the readout tells the new values, in a wider
 * text, and all of it shows.
 */
TEST_F(ScenarioReadoutTest, ThePlanViewsReadoutShowsWholeAfterAZoomUnderThePointer)
{
    makeView(Readout::Plan);
    const QPoint on = ZuvTest::readoutPlace(plot, isFree);
    ASSERT_NE(on, QPoint(-1, -1));
    ZuvTest::expectTheReadoutWholeWhenTheScalesChange(rig, plot, on, [&] {
        // Out, about a point far from the pointer: the coordinates under it grow.
        const QPoint at = plot->canvas()->mapTo(plot, plot->canvas()->contentsRect().bottomRight());
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(plot, &wheel);
        }
    });
}

TEST_F(ScenarioReadoutTest, TheSpectrumsReadoutShowsWholeAfterANewLevelRange)
{
    makeView(Readout::Spectrum);
    const QPoint on = ZuvTest::readoutPlace(plot);
    ASSERT_NE(on, QPoint(-1, -1));
    ZuvTest::expectTheReadoutWholeWhenTheScalesChange(rig, plot, on, [&] { spectrum->setSplRange(100.0, 200.0); });
}

//! What the readouts show: two decimals where the view shows metres, and no sign on a value shown as zero.
TEST_F(ScenarioReadoutTest, ThePlanViewsReadoutShowsNoNegativeZero)
{
    makeView(Readout::Plan);
    const struct
    {
        QPointF at;
        const char *text;
    } cases[] = {
        {{1.404, -5.864}, "x = 1.40 m | y = -5.86 m"},
        {{-0.004, -0.0}, "x = 0.00 m | y = 0.00 m"},
        {{-0.005001, 0.004999}, "x = -0.01 m | y = 0.00 m"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plan->picker()->trackerString(c.at).toStdString(), c.text) << c.at.x() << ", " << c.at.y();
}

/*!
 * Beside the plan view on a small screen the rigging plot's canvas is
 * narrower than its readout's line: the readout shows its values on lines
 * of their own, and wherever the pointer is it lies whole on the canvas or
 * is not shown, never cut at the canvas's edge.
 */
TEST_F(ScenarioReadoutTest, TheRiggingPlotsReadoutOnACanvasNarrowerThanItsLineShowsWholeOnLinesOfTheirOwn)
{
    rigging = std::make_unique<Zuv::Dad::RiggingPlot>();
    new Zuv::Dad::RiggingPlotControl(rigging.get());
    plot = rigging.get();
    ASSERT_TRUE(rig.show(plot, QSize(rigging->minimumSizeHint().width(), 500)));
    plot->replot();
    rig.pointerTo(rig.besideTheView());
    QwtPicker *picker = ZuvTest::readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    const QRect canvas = plot->canvas()->contentsRect();
    const QString lines = picker->trackerText(canvas.center()).text();
    const QwtText line(QString(lines).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
    ASSERT_GT(int(line.textSize(picker->trackerFont()).width()), canvas.width()) << "a canvas narrower than the line";
    EXPECT_EQ(lines.count(QLatin1Char('\n')), 1) << lines.toStdString();
    int shown = 0;
    for (int y = canvas.top() + 60; y < canvas.bottom(); y += 80)
        for (int x = canvas.left() + 5; x < canvas.right(); x += 20) {
            if (!ZuvTest::isBareCanvas(plot, QRect(x, y, 1, 1)))
                continue;
            rig.pointerTo(rig.onWindow(plot->canvas(), QPoint(x, y)));
            const QRect readout = ZuvTest::readoutRect(picker);
            shown += readout.isEmpty() ? 0 : 1;
            EXPECT_TRUE(readout.isEmpty() || canvas.contains(readout))
                << "pointer at " << x << "," << y << ": the readout " << readout.width() << "x" << readout.height()
                << " at " << readout.x() << "," << readout.y() << " is cut by the canvas " << canvas.width() << "x"
                << canvas.height();
        }
    EXPECT_GT(shown, 0) << "the readout shows nowhere on a canvas " << canvas.width() << " px wide";
}

// The beam-steering dialog's plots over the beam views' world.

class BeamReadoutTest : public BeamViews::World
{
protected:
    void TearDown() override
    {
        // Before the world they show.
        directivity.reset();
        distribution.reset();
        BeamViews::World::TearDown();
    }

    void makeView(Readout which)
    {
        if (which == Readout::Directivity) {
            directivity = std::make_unique<Zuv::Dad::DirectivityPlot>();
            directivity->setArray(array);
            plot = directivity.get();
        } else {
            distribution = std::make_unique<Zuv::Dad::BsdAreaDistributionPlot>();
            distribution->setAudienceModel(inSight.get());
            distribution->setArray(array);
            plot = distribution.get();
        }
        ASSERT_TRUE(rig.show(plot, QSize(900, 620)));
        plot->replot();
        rig.pointerTo(rig.besideTheView());
    }

    std::unique_ptr<Zuv::Dad::DirectivityPlot> directivity;
    std::unique_ptr<Zuv::Dad::BsdAreaDistributionPlot> distribution;
    QwtPlot *plot = nullptr;
    DaduiTest::HoverRig rig;
};

class BeamReadoutLeaveTest : public BeamReadoutTest, public ::testing::WithParamInterface<std::tuple<Readout, Away>>
{
};

TEST_P(BeamReadoutLeaveTest, TheReadoutGoesWhenThePointerLeaves)
{
    makeView(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutGoes(rig, plot, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ways, BeamReadoutLeaveTest,
                         ::testing::Combine(::testing::Values(Readout::Directivity, Readout::AreaDistribution),
                                            ::testing::ValuesIn(ZuvTest::kWaysAway)),
                         caseName);

class BeamReadoutFollowTest : public BeamReadoutTest,
                              public ::testing::WithParamInterface<std::tuple<Readout, CanvasChange>>
{
};

TEST_P(BeamReadoutFollowTest, TheReadoutFollowsTheCanvasUnderAStillPointer)
{
    makeView(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutFollowsTheCanvas(rig, plot, std::get<1>(GetParam()),
                                              [this] { ZuvTest::widenTheBottomScale(plot); });
}

INSTANTIATE_TEST_SUITE_P(Changes, BeamReadoutFollowTest,
                         ::testing::Combine(::testing::Values(Readout::Directivity, Readout::AreaDistribution),
                                            ::testing::ValuesIn(ZuvTest::kCanvasChanges)),
                         changeCaseName);

class BeamReadoutPlaceTest : public BeamReadoutTest, public ::testing::WithParamInterface<Readout>
{
};

TEST_P(BeamReadoutPlaceTest, TheReadoutLiesClearOfTheControlsOverTheCanvas)
{
    makeView(GetParam());
    ZuvTest::expectTheReadoutClearOfTheControls(rig, plot);
}

INSTANTIATE_TEST_SUITE_P(Views, BeamReadoutPlaceTest,
                         ::testing::Values(Readout::Directivity, Readout::AreaDistribution),
                         [](const ::testing::TestParamInfo<Readout> &info) { return nameOf(info.param); });

} // namespace
