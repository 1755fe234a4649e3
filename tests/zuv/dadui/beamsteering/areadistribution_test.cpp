// The area distribution plot and its control strip over the beam system of
// a working scenario: sampling and curve points as tables, the passes
// checked through curve samples against the array's own levels, axis
// ranges and titles, and the strip through its boxes and signals.

#include "beamviewfixture.h"

#include "zuv/dad/relativespl.h"
#include "zuv/dadui/beamsteering/areadistributionplotcontrol.h"
#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/planegeometry.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QComboBox>
#include <QLocale>
#include <QSignalSpy>

#include <qwt_plot_canvas.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

using Zuv::Dad::AreaDistributionPlotControl;
using Zuv::Dad::BsdAreaDistributionPlot;

namespace {

// The count is the length times four, rounded and limited to 2 to 1000: 2.5 m gives 10, 0.1 m
// rounds to 0 and becomes 2, and 300 m would give 1200 and is cut to 1000.
TEST(BsdAreaDistributionSamplingTest, FourSamplesAMetreBothEndsIncludedWithinTwoTo1000)
{
    struct Case
    {
        double length;
        int samples;
    };
    for (const Case &c : {Case{1.0, 4}, Case{0.1, 2}, Case{300.0, 1000}, Case{2.5, 10}, Case{0.0, 2}}) {
        const auto set = BsdAreaDistributionPlot::sampleSegments({{{1, 2, 0}, {1 + c.length, 2, 0}}});
        ASSERT_EQ(set.points.size(), c.samples) << c.length;
        EXPECT_TRUE(set.gaps.isEmpty());
        // QVector3D stores floats, so the expected values are compared in single precision.
        EXPECT_FLOAT_EQ(set.points.front().x(), 1.0f);
        EXPECT_FLOAT_EQ(set.points.back().x(), float(1 + c.length));
    }
    const auto third = BsdAreaDistributionPlot::sampleSegments({{{0, 0, 0}, {0, 0, 1}}});
    // Both ends are samples, so four of them on one metre leave three steps of 1/3 m and not four
    // of 1/4 m.
    EXPECT_FLOAT_EQ(third.points.at(1).z(), float(1.0 / 3));

    // Two segments: one gap, at the first point of the second.
    const auto two = BsdAreaDistributionPlot::sampleSegments({{{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {5, 0, 1}}});
    // The first segment fills indexes 0 to 3, so the second begins at 4. It is sqrt(5) = 2.24 m
    // long, and 8.94 rounds to 9 samples.
    EXPECT_EQ(two.gaps, QList<int>{4});
    EXPECT_EQ(two.points.size(), 4 + 9);
}

TEST(BsdAreaDistributionSamplingTest, CurvePointsAreRelativeWithANaNBeforeEachGap)
{
    const QList<double> distances{1, 2, 3, 7, 8};
    const QList<double> values{-10, -4, -6, -20, -5};
    const QVector<QPointF> points = BsdAreaDistributionPlot::relativeCurvePoints(distances, values, {3});
    // Five values and one NaN for the single gap. The indexes after the gap are therefore one
    // higher than in the input.
    ASSERT_EQ(points.size(), 6);
    EXPECT_EQ(points.at(1), QPointF(2, 0)) << "the maximum is the reference";
    // The NaN is placed at the distance of the point after the gap, so the curve breaks between 3
    // and 7 rather than bridging the two areas.
    EXPECT_EQ(points.at(3).x(), 7.0);
    EXPECT_TRUE(std::isnan(points.at(3).y()));
    // Relative to the maximum of -4: -20 - (-4) = -16.
    EXPECT_EQ(points.at(4), QPointF(7, -16));
    // A reference passed in replaces the curve's own maximum. With 0 the values come out
    // unchanged, which is how several curves can share one zero.
    const double reference = 0.0;
    EXPECT_EQ(BsdAreaDistributionPlot::relativeCurvePoints(distances, values, {}, &reference).at(0), QPointF(1, -10));
    EXPECT_TRUE(BsdAreaDistributionPlot::relativeCurvePoints(distances, values.mid(0, 3), {}).isEmpty())
        << "too few values: nothing drawn";
    EXPECT_TRUE(BsdAreaDistributionPlot::relativeCurvePoints({}, {}, {}).isEmpty());
}

class AreaDistributionTest : public BeamViews::World
{
protected:
    void SetUp() override
    {
        // The base builds the world that addArea() adds to, so it must run first.
        BeamViews::World::SetUp();
        farAhead = addArea(31.0, -28.0);
        ASSERT_TRUE(farAhead);
    }

    Tebil::ListenerAreaObject *farAhead = nullptr;
};

// Covers the control without a plot: the start state, the area choice that hides the band boxes,
// and the band type switch that keeps the frequency.
TEST_F(AreaDistributionTest, AFreshControlShowsAllAreasAndThe1kHzOctaveAndEmitsNothing)
{
    QWidget canvas;
    AreaDistributionPlotControl control(inSight.get(), &canvas);
    EXPECT_EQ(control.areaBox()->currentText(), QStringLiteral("All Areas"));
    // "All Areas" and the two areas the line aims at; the area beside the aim is not listed.
    EXPECT_EQ(control.areaBox()->count(), 3);
    EXPECT_EQ(control.bandTypeBox()->currentText(), QStringLiteral("octave"));
    EXPECT_EQ(control.bandBox()->currentText(), QStringLiteral("1 kHz"));
    EXPECT_EQ(control.centreFrequency(), 1000.0);
    // A null area stands for "All Areas", here and in the areaChanged signal.
    EXPECT_EQ(control.currentArea(), nullptr);
    // The control is never shown, so isVisible() would be false in any case. isHidden() tells
    // whether the box itself was hidden.
    EXPECT_FALSE(control.bandBox()->isHidden());

    QList<Tebil::ListenerAreaObject *> areas;
    QObject::connect(&control, &AreaDistributionPlotControl::areaChanged,
                     [&areas](Tebil::ListenerAreaObject *area) { areas.append(area); });
    QSignalSpy bands(&control, &AreaDistributionPlotControl::bandChanged);
    control.setCurrentArea(ahead->id());
    ASSERT_EQ(areas.count(), 1);
    EXPECT_EQ(areas.at(0), ahead);
    EXPECT_EQ(control.currentArea(), ahead);
    // With one area chosen there is no band to pick, so both band boxes disappear; they return
    // with "All Areas".
    EXPECT_TRUE(control.bandBox()->isHidden());
    EXPECT_TRUE(control.bandTypeBox()->isHidden());
    control.setCurrentArea(aside->id());
    EXPECT_EQ(control.areaBox()->currentIndex(), 0) << "an unlisted id ends on All Areas";
    EXPECT_EQ(control.currentArea(), nullptr);
    EXPECT_EQ(areas.last(), nullptr);
    EXPECT_FALSE(control.bandBox()->isHidden());

    control.bandTypeBox()->setCurrentIndex(control.bandTypeBox()->findText(QStringLiteral("third")));
    ASSERT_EQ(bands.count(), 2) << "band 0 as the labels arrive, then the kept frequency";
    // Listeners see a passing band 0 while the box is refilled, so only the last signal of a
    // switch carries the band that stays.
    EXPECT_EQ(bands.at(0).at(1).toInt(), 0);
    EXPECT_EQ(control.bandBox()->currentText(), QStringLiteral("1 kHz"));
    EXPECT_EQ(bands.at(1).at(1).toInt(), control.bandIndex());

    control.bandTypeBox()->setCurrentIndex(0);
    // Entry 0 of the type box is broadband, which has no band of its own; the control still
    // reports a centre, and the next switch starts from it.
    EXPECT_EQ(control.centreFrequency(), 2000.0);
    control.bandTypeBox()->setCurrentIndex(2);
    EXPECT_EQ(control.bandBox()->currentText(), QStringLiteral("2 kHz")) << "broadband counts as 2 kHz";
}

class AreaDistributionPlotTest : public AreaDistributionTest
{
protected:
    void SetUp() override
    {
        AreaDistributionTest::SetUp();
        plot = std::make_unique<BsdAreaDistributionPlot>();
        plot->resize(800, 400);
        plot->setAudienceModel(inSight.get());
        plot->setArray(array);
    }

    void TearDown() override
    {
        // The plot points to the audience model and the array, so it has to go before the base
        // tears them down.
        plot.reset();
        AreaDistributionTest::TearDown();
    }

    // The watcher finishing is not enough: the busy indicator is cleared afterwards, when the plot
    // has handled the result. Waiting for both means the curves are ready to be read.
    bool passDone() const
    {
        return ZuvTest::waitUntil([&] { return plot->watcher().isFinished() && !plot->busy()->isBusy(); }, 30000);
    }

    static QList<double> ys(const QwtPlotCurve *curve)
    {
        QList<double> values;
        for (size_t i = 0; i < curve->dataSize(); ++i)
            values.append(curve->sample(int(i)).y());
        return values;
    }

    std::unique_ptr<BsdAreaDistributionPlot> plot;
};

// Checks the pass for all areas against levels computed directly from the array, then what starts
// a new pass, what only restyles and what cancels.
TEST_F(AreaDistributionPlotTest, AllAreasShareOneReferenceSoTheLoudestTouchesZero)
{
    EXPECT_FALSE(plot->watcher().isRunning()) << "inactive: nothing computed";
    EXPECT_EQ(plot->axisInterval(QwtPlot::yLeft), QwtInterval(-30.0, 5.0));
    plot->setActive(true);
    ASSERT_TRUE(passDone());
    const QwtPlotCurve *near = plot->areaCurve(ahead);
    const QwtPlotCurve *far = plot->areaCurve(farAhead);
    ASSERT_TRUE(near && far);
    EXPECT_TRUE(near->isVisible());
    EXPECT_EQ(near->title().text(), ahead->valueAt(2).toString());
    // The maxima below are read through iterators, which an empty list would make invalid.
    ASSERT_GT(near->dataSize(), 2u);
    ASSERT_GT(far->dataSize(), 2u);
    const QList<double> nearLevels = ys(near);
    const QList<double> farLevels = ys(far);
    const double top = std::max(*std::max_element(nearLevels.begin(), nearLevels.end()),
                                *std::max_element(farLevels.begin(), farLevels.end()));
    // The maximum over both curves is zero, not that of each: a reference per curve would hide
    // that one area is louder than the other.
    EXPECT_NEAR(top, 0.0, 1e-12);
    EXPECT_LT(*std::max_element(farLevels.begin(), farLevels.end()), -1.0) << "the far area is quieter";
    for (int k = 0; k < BsdAreaDistributionPlot::BandCurveCount; ++k)
        EXPECT_FALSE(plot->bandCurve(k)->isVisible());

    // The samples: along the aim inside the near area, in the control's band.
    const auto pieces = Tebil::Dad::clipLineToArea(ahead, inSight->aimLine());
    ASSERT_EQ(pieces.size(), 1u);
    const double length = QLineF(pieces.front().start, pieces.front().end).length();
    // The same rule of four samples a metre within 2 to 1000, applied to the part of the aim line
    // inside the area.
    EXPECT_EQ(near->dataSize(), size_t(std::clamp<long>(std::lround(length * 4.0), 2, 1000)));
    // Type 2 and band 5 are the 1 kHz octave the control starts with.
    const QList<double> band = Tebik::Din::bandGridFrequencies(2, 5);
    const QPointF a = pieces.front().start;
    const QPointF b = pieces.front().end;
    const QVector3D first(float(a.x()), float(a.y()), float(pieces.front().startHeight));
    const QVector3D last(float(b.x()), float(b.y()), float(pieces.front().endHeight));
    // The curve holds relative levels. Subtracting two points of it cancels the unknown reference,
    // so the difference can be held against the array's own levels.
    EXPECT_NEAR(nearLevels.last() - nearLevels.first(), ownLevel(*array, band, last) - ownLevel(*array, band, first),
                1e-9);
    const Tebik::PlaneProjection plane = inSight->speakerPlaneProjection();
    EXPECT_NEAR(near->sample(0).x(), plane.project(first).x(), 1e-9);
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("d [m]"));

    // Renaming restyles without a pass; moving starts one.
    ahead->setValue(QStringLiteral("name"), QStringLiteral("Stalls"));
    // Read through the pointer fetched earlier, so renaming keeps the curve object and changes its
    // title in place.
    EXPECT_EQ(near->title().text(), QStringLiteral("Stalls"));
    EXPECT_FALSE(plot->watcher().isRunning());
    farAhead->setValue(QStringLiteral("pos_x"), 32.0);
    // Asked right after the move, before any event is handled, so the indicator has to start
    // together with the request.
    EXPECT_TRUE(plot->busy()->isBusy());
    ASSERT_TRUE(passDone());

    // Leaving the page cancels and hides.
    plot->recompute();
    // A pass was requested just before, so there is work to cancel when the plot becomes inactive.
    plot->setActive(false);
    EXPECT_TRUE(plot->watcher().isCanceled());
    EXPECT_FALSE(near->isVisible());
}

TEST_F(AreaDistributionPlotTest, OneAreaShowsBroadbandAndEightOctavesEachPeakingAtZero)
{
    plot->setActive(true);
    plot->selectArea(ahead);
    EXPECT_EQ(plot->selectedArea(), ahead);
    EXPECT_FALSE(plot->selectedSegments().empty());
    ASSERT_TRUE(passDone());
    EXPECT_EQ(plot->bandCurve(0)->title().text(), QStringLiteral("broadband"));
    EXPECT_EQ(plot->bandCurve(1)->title().text(), QStringLiteral("63 Hz"));
    EXPECT_EQ(plot->bandCurve(8)->title().text(), QStringLiteral("8 kHz"));
    // Unlike the areas above, each band curve is referred to its own maximum, so all of them reach
    // zero and show the shape over distance, not which band is louder.
    for (int k = 0; k < BsdAreaDistributionPlot::BandCurveCount; ++k) {
        const QwtPlotCurve *curve = plot->bandCurve(k);
        EXPECT_TRUE(curve->isVisible()) << k;
        ASSERT_GT(curve->dataSize(), 2u) << k;
        const QList<double> levels = ys(curve);
        EXPECT_NEAR(*std::max_element(levels.begin(), levels.end()), 0.0, 1e-12) << k;
    }
    EXPECT_FALSE(plot->areaCurve(ahead)->isVisible());
    // "All Areas" again.
    plot->control()->areaBox()->setCurrentIndex(0);
    // Changed through the control's box this time, so the way from its signal to the plot is
    // covered as well as selectArea().
    EXPECT_EQ(plot->selectedArea(), nullptr);
    EXPECT_TRUE(plot->areaCurve(ahead)->isVisible());
}

TEST_F(AreaDistributionPlotTest, WithASpeakerButNoAreasTheAxisIsZeroToZeroAlongTheAim)
{
    // Both areas go before the plot becomes active, so the first pass already finds none and no
    // old range can remain on the axis.
    ahead->remove();
    farAhead->remove();
    plot->setActive(true);
    ASSERT_TRUE(passDone());
    EXPECT_EQ(plot->axisInterval(QwtPlot::xBottom), QwtInterval(0.0, 0.0));
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("d [m]"));
}

TEST_F(AreaDistributionPlotTest, TheTrackerReadsMetresAndDecibels)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = BsdAreaDistributionPlot::trackerText(QPointF(12.5, -6.27));
    // The default locale applies to the whole process, so it is put back before the comparison and
    // later tests do not inherit it.
    QLocale::setDefault(QLocale::c());
    // Distances get two decimals and levels one: 12.5 is padded to 12.50 and -6.27 is rounded to
    // -6.3.
    EXPECT_EQ(text, QStringLiteral("12.50 m | -6.3 dB"));
}

} // namespace
