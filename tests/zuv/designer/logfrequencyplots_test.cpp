// The plot group's plots on the log-frequency base: items per curve id, the
// tracker texts, the SPL and group-delay ranges kept in a real project's
// settings row, and the phase plot's delay offset. Plots are read back
// through their items, axes and scale divisions.
#include "zuv/designer/plots/curveplotpicker.h"
#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/phaseplot.h"
#include "zuv/designer/plots/storedaxisrange.h"

#include "tests/tebil/designer/presetmanagerfixture.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"

#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include "plotsamples.h"
#include "testutil.h"
#include "waituntil.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_scale_div.h>
#include <qwt_text.h>

using DesignerTest::xOf;
using DesignerTest::yOf;
using Tebil::FullCurveId;

namespace {

const FullCurveId totalIn0{FullCurveId::Net, FullCurveId::Input, 0};
const FullCurveId sumIn0{FullCurveId::Sum, FullCurveId::Input, 0};
const FullCurveId measurementOut1{FullCurveId::Measurement, FullCurveId::Output, 1};
const FullCurveId iirOut1{FullCurveId::Iir, FullCurveId::Output, 1};
const FullCurveId firOut1{FullCurveId::Fir, FullCurveId::Output, 1};
const FullCurveId totalOut1{FullCurveId::Net, FullCurveId::Output, 1};
const FullCurveId masterEqIn0{FullCurveId::MasterEq, FullCurveId::Input, 0};

QPair<double, double> axisRange(const QwtPlot &plot, int axis)
{
    const QwtScaleDiv &div = plot.axisScaleDiv(axis);
    return {div.lowerBound(), div.upperBound()};
}

//! Records the visibility reports and counts replots.
class RecordingPlot : public PlotGroupPlot
{
public:
    using PlotGroupPlot::PlotGroupPlot;

    void replot() override
    {
        ++replots;
        PlotGroupPlot::replot();
    }

    QList<QPair<FullCurveId, bool>> reports;
    int replots = 0;

protected:
    void curveVisibilityChanged(const FullCurveId &id, bool visible) override { reports << qMakePair(id, visible); }
};

} // namespace

TEST(CurvePlotPicker, FormatsEachPlotsValuesInTheTrackerColours)
{
    QTemporaryDir dir;
    EqPlot amplitude(nullptr);
    GroupDelayPlot groupDelay(nullptr);
    PhasePlot phase;
    FirCoeffPlot fir;
    const struct
    {
        const char *plot;
        CurvePlotPicker *picker;
        QPointF at;
        QString text;
    } cases[] = {
        {"FIR coefficients", fir.picker(), {12.34, 0.5678}, "12.3 ms\n0.57"},
        // A frequency as the EQ tables write it: whole hertz, kilohertz from 1 kHz, no group separator.
        {"amplitude", amplitude.picker(), {1234.6, 87.66}, "1.235 kHz\n87.7 dB"},
        {"amplitude", amplitude.picker(), {471.2, -3.0}, "471 Hz\n-3.0 dB"},
        {"group delay", groupDelay.picker(), {99.5, 2.46}, "100 Hz\n2.5 ms"},
        {"group delay", groupDelay.picker(), {1034.4, 4.1}, "1.034 kHz\n4.1 ms"},
        {"phase", phase.picker(), {20000.2, -179.6}, QString::fromUtf8("20 kHz\n-180°")},
    };
    for (const auto &c : cases) {
        const QwtText text = c.picker->trackerTextF(c.at);
        EXPECT_EQ(text.text().toStdString(), c.text.toStdString()) << c.plot;
        EXPECT_EQ(text.color(), QColor::fromHsv(217, 25, 245)) << c.plot;
        // Opaque: no curve crossing the readout shows through its ground.
        EXPECT_EQ(text.backgroundBrush().style(), Qt::SolidPattern) << c.plot;
        EXPECT_EQ(text.backgroundBrush().color().name(QColor::HexArgb).toStdString(),
                  QColor::fromHsv(217, 79, 43).name(QColor::HexArgb).toStdString())
            << c.plot;
        EXPECT_EQ(text.borderRadius(), 2.0) << c.plot;
        EXPECT_EQ(c.picker->trackerMode(), QwtPicker::AlwaysOn) << c.plot;
    }
}

TEST(PlotGroupPlot, OneItemPerIdWithGainCurvesOnTheRightAxisOfTheAmplitudePlot)
{
    const QList<FullCurveId> ids{sumIn0, masterEqIn0, totalIn0, measurementOut1, iirOut1, firOut1, totalOut1};
    EqPlot amplitude(nullptr);
    GroupDelayPlot groupDelay(nullptr);
    amplitude.createCurves(ids);
    groupDelay.createCurves(ids);

    EXPECT_TRUE(amplitude.hasRightAxis());
    EXPECT_FALSE(groupDelay.hasRightAxis());
    EXPECT_EQ(amplitude.axisTitle(QwtPlot::yRight).text(), "gain [dB]");
    EXPECT_EQ(amplitude.axisTitle(QwtPlot::yRight).usedFont(amplitude.font()),
              amplitude.axisTitle(QwtPlot::yLeft).usedFont(amplitude.font()))
        << "both gain and level titles in one font";
    EXPECT_EQ(amplitude.axisTitle(QwtPlot::yLeft).text(), "SPL [dB]");
    EXPECT_EQ(groupDelay.axisTitle(QwtPlot::yLeft).text(), "group delay [ms]");
    EXPECT_EQ(amplitude.axisTitle(QwtPlot::xBottom).text(), "frequency [Hz]");
    EXPECT_EQ(amplitude.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(amplitude.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(axisRange(amplitude, QwtPlot::xBottom), qMakePair(20.0, 20000.0));

    for (const FullCurveId &id : ids) {
        const bool gain = id.isTransferFunction();
        Tebik::CurvePlotCurve *item = amplitude.curveItem(id);
        ASSERT_TRUE(item) << id.toString().toStdString();
        EXPECT_EQ(amplitude.itemsOf(id), QList<Tebik::CurvePlotCurve *>{item});
        EXPECT_EQ(item->title().text(), Tebil::curveDisplayName(id));
        EXPECT_EQ(item->pen(), Tebil::curvePen(id));
        EXPECT_EQ(item->yAxis(), gain ? QwtPlot::yRight : QwtPlot::yLeft) << id.toString().toStdString();
        EXPECT_EQ(item->brush(), gain ? Tebil::curveBrush(id) : QBrush()) << id.toString().toStdString();
        EXPECT_TRUE(item->isVisible());

        Tebik::CurvePlotCurve *plain = groupDelay.curveItem(id);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->yAxis(), QwtPlot::yLeft);
        EXPECT_EQ(plain->brush(), QBrush());
    }
    EXPECT_EQ(amplitude.curveItem(FullCurveId{FullCurveId::Net, FullCurveId::Output, 5}), nullptr);
}

TEST(PlotGroupPlot, EmptySamplesHideAnItemAndNewOnesShowIt)
{
    EqPlot plot(nullptr);
    plot.createCurves({totalIn0, firOut1});
    Tebik::CurvePlotCurve *item = plot.curveItem(totalIn0);

    plot.setCurveSamples(totalIn0, {20, 1000, 20000}, {80, 90, 70});
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(xOf(item), (QList<double>{20, 1000, 20000}));
    EXPECT_EQ(yOf(item), (QList<double>{80, 90, 70}));

    plot.setCurveSamples(totalIn0, {}, {});
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(plot.curveItem(firOut1)->isVisible());
    // The hidden item keeps its last samples.
    EXPECT_EQ(yOf(item), (QList<double>{80, 90, 70}));

    plot.setCurveSamples(totalIn0, {100, 200}, {1, 2});
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(yOf(item), (QList<double>{1, 2}));

    // Samples and icons for an id without an item are ignored.
    const FullCurveId unknown{FullCurveId::Net, FullCurveId::Output, 4};
    plot.setCurveSamples(unknown, {1}, {1});
    EXPECT_EQ(plot.curveIcon(unknown).size(), QSize(16, 16));
}

TEST(PlotGroupPlot, VisibilityReportsOnlyChangedIdsAndReplotsOnce)
{
    RecordingPlot plot(QStringLiteral("SPL [dB]"), true);
    plot.createCurves({totalIn0, sumIn0, totalOut1, firOut1});

    plot.replots = 0;
    plot.setVisibleCurves({totalIn0, sumIn0, totalOut1, firOut1});
    EXPECT_TRUE(plot.reports.isEmpty());
    EXPECT_EQ(plot.replots, 1);

    plot.replots = 0;
    plot.setVisibleCurves({totalIn0, firOut1});
    EXPECT_EQ(plot.reports, (QList<QPair<FullCurveId, bool>>{{sumIn0, false}, {totalOut1, false}}));
    EXPECT_EQ(plot.replots, 1);
    EXPECT_FALSE(plot.curveItem(sumIn0)->isVisible());
    EXPECT_TRUE(plot.curveItem(firOut1)->isVisible());

    plot.reports.clear();
    plot.replots = 0;
    plot.setVisibleCurves({totalIn0, sumIn0});
    EXPECT_EQ(plot.reports, (QList<QPair<FullCurveId, bool>>{{sumIn0, true}, {firOut1, false}}));
    EXPECT_EQ(plot.replots, 1);
}

TEST(PlotGroupPlot, FrequencyRangeEndsWithAMajorTickAtTheUpperFrequency)
{
    PhasePlot plot;
    plot.setFrequencyRange(24000);
    const QwtScaleDiv &div = plot.axisScaleDiv(QwtPlot::xBottom);
    EXPECT_EQ(div.lowerBound(), 20.0);
    EXPECT_EQ(div.upperBound(), 24000.0);
    const QList<double> major = div.ticks(QwtScaleDiv::MajorTick);
    EXPECT_TRUE(major.contains(24000.0));
    EXPECT_TRUE(major.contains(20.0));
    EXPECT_TRUE(major.contains(10000.0));
    EXPECT_FALSE(major.contains(20000.0));
}

TEST(EqPlot, CurveIconIsTheLegendIconOnADarkRoundedSquare)
{
    EqPlot plot(nullptr);
    plot.createCurves({totalOut1});
    const QImage icon = plot.curveIcon(totalOut1).toImage();
    ASSERT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixelColor(8, 1).rgba(), QColor::fromHsv(217, 79, 43, 255).rgba());
    // The legend draws the curve's line through the middle in its pen colour.
    EXPECT_EQ(icon.pixelColor(8, 8).rgb(), Tebil::curvePen(totalOut1).color().rgb());
}

//! The amplitude and group-delay plots over a new project's settings row.
class StoredRangePlots : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        mDb = Tebil::DbManager::createWorkingProject(sRepo, nullptr, path("project"));
        ASSERT_TRUE(mDb);
        settings = mDb->projectSettings();
        ASSERT_TRUE(settings);
    }

    //! The stored value as a fresh query reads it, past the settings' cache.
    double stored(const char *column) const
    {
        QSqlQuery query(settings->database());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT %1 FROM project_settings").arg(QLatin1String(column))));
        EXPECT_TRUE(query.next());
        return query.value(0).toDouble();
    }

    Tebil::ProjectSettings *settings = nullptr;
};

TEST_F(StoredRangePlots, RestoringTakesTheNewProjectsRangesAndWritesNothing)
{
    EqPlot amplitude(settings);
    GroupDelayPlot groupDelay(settings);
    EXPECT_EQ(axisRange(groupDelay, QwtPlot::yLeft), qMakePair(0.0, 14.0));

    QSignalSpy writes(settings, &Tebik::SqlSingeltonTable::somethingChanged);
    amplitude.restoreSplRange();
    groupDelay.restoreRange();
    EXPECT_EQ(axisRange(amplitude, QwtPlot::yLeft), qMakePair(60.0, 120.0));
    EXPECT_EQ(axisRange(amplitude, QwtPlot::yRight), qMakePair(-30.0, 30.0));
    EXPECT_EQ(axisRange(groupDelay, QwtPlot::yLeft), qMakePair(0.0, 10.0));
    EXPECT_FALSE(amplitude.storedRange()->isSavePending());
    EXPECT_FALSE(groupDelay.storedRange()->isSavePending());
    EXPECT_TRUE(writes.isEmpty());
}

TEST_F(StoredRangePlots, AnSplEditSetsTheGainAxisAndIsWrittenAfterTheRangeRests)
{
    EqPlot amplitude(settings);
    amplitude.restoreSplRange();
    QSignalSpy writes(settings, &Tebik::SqlSingeltonTable::somethingChanged);
    Tebik::AxisAdjuster *adjuster = amplitude.axisAdjuster();
    // The user clicks the axis: the editors open on the current range.
    adjuster->setEditorsShown(true);
    EXPECT_EQ(adjuster->lowerBox()->value(), 60.0);

    adjuster->lowerBox()->setValue(40);
    adjuster->upperBox()->setValue(100);
    EXPECT_EQ(axisRange(amplitude, QwtPlot::yLeft), qMakePair(40.0, 100.0));
    EXPECT_EQ(axisRange(amplitude, QwtPlot::yRight), qMakePair(-30.0, 30.0));
    EXPECT_TRUE(writes.isEmpty());

    ASSERT_TRUE(writes.wait(2000));
    QTRY_COMPARE(writes.count(), 2);
    EXPECT_EQ(stored("spl_range_lo"), 40.0);
    EXPECT_EQ(stored("spl_range_hi"), 100.0);

    // A restore cancels an edit that has not been written yet.
    adjuster->upperBox()->setValue(110);
    EXPECT_TRUE(amplitude.storedRange()->isSavePending());
    amplitude.restoreSplRange();
    EXPECT_FALSE(amplitude.storedRange()->isSavePending());
    EXPECT_EQ(axisRange(amplitude, QwtPlot::yLeft), qMakePair(40.0, 100.0));
    EXPECT_EQ(stored("spl_range_hi"), 100.0);
}

TEST_F(StoredRangePlots, TwoEditsInABurstAreWrittenOnceAfterTheSecond)
{
    GroupDelayPlot groupDelay(settings);
    groupDelay.restoreRange();
    QSignalSpy writes(settings, &Tebik::SqlSingeltonTable::somethingChanged);
    Tebik::AxisAdjuster *adjuster = groupDelay.axisAdjuster();
    adjuster->setEditorsShown(true);

    adjuster->upperBox()->setValue(12.5);
    // A pause in the user's editing, shorter than the delay, not a wait for an event: nothing is written in it.
    QTest::qWait(StoredAxisRange::saveDelayMs / 2);
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_TRUE(groupDelay.storedRange()->isSavePending());
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    adjuster->lowerBox()->setValue(-0.5);
    EXPECT_EQ(axisRange(groupDelay, QwtPlot::yLeft), qMakePair(-0.5, 12.5));

    ASSERT_TRUE(writes.wait(2000));
    EXPECT_GE(sinceSecond.elapsed(), StoredAxisRange::saveDelayMs - 5);
    QTRY_COMPARE(writes.count(), 2);
    EXPECT_EQ(writes.at(0).at(0).toString(), "group_delay_range_lo");
    EXPECT_EQ(writes.at(1).at(0).toString(), "group_delay_range_hi");
    EXPECT_EQ(stored("group_delay_range_lo"), -0.5);
    EXPECT_EQ(stored("group_delay_range_hi"), 12.5);
    EXPECT_EQ(stored("spl_range_lo"), 60.0);
}

namespace {

//! A phase plot with a Total curve of input 0 and the FIR and Total curves of outputs 1 and 3.
class PhasePlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.createCurves({totalIn0, sumIn0, firOut1, totalOut1});
    }

    QDoubleSpinBox *offsetBox() const { return plot.control()->offsetBox(); }
    QCheckBox *automaticBox() const { return plot.control()->automaticBox(); }

    PhasePlot plot;
};

} // namespace

TEST_F(PhasePlotTest, TheOffsetTurnsOnlyTheTotalCurves)
{
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), QString::fromUtf8("phase [°]"));
    EXPECT_EQ(axisRange(plot, QwtPlot::yLeft), qMakePair(-180.0, 180.0));
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick),
              (QList<double>{-180, -90, 0, 90, 180}));

    const QList<double> f{250, 1000, 100};
    const QList<double> phase{0, 0, 170};
    plot.setCurveSamples(totalIn0, f, phase);
    plot.setCurveSamples(sumIn0, f, phase);
    plot.setCurveSamples(firOut1, f, phase);
    EXPECT_EQ(yOf(plot.curveItem(totalIn0)), phase);

    offsetBox()->setValue(1.0);
    EXPECT_EQ(plot.phaseOffset(), 1.0);
    // 1 ms adds 90 degrees at 250 Hz, a whole turn at 1000 Hz; 170 + 36 folds to -154.
    const QList<double> turned{90, 0, -154};
    for (const FullCurveId &id : {totalIn0, sumIn0}) {
        const QList<double> y = yOf(plot.curveItem(id));
        ASSERT_EQ(y.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(y.at(i), turned.at(i), 1e-9) << id.toString().toStdString() << " at " << f.at(i);
        EXPECT_EQ(xOf(plot.curveItem(id)), f);
    }
    EXPECT_EQ(yOf(plot.curveItem(firOut1)), phase);

    // Back to 0 ms every curve shows its raw phase again.
    plot.setPhaseOffset(0);
    EXPECT_EQ(yOf(plot.curveItem(totalIn0)), phase);

    // A total's phase below a half turn, as a model's unwrapped phase runs, folds onto the axis like any other.
    plot.setCurveSamples(totalIn0, f, {-500, -190, 0});
    EXPECT_EQ(yOf(plot.curveItem(totalIn0)), (QList<double>{-140, 170, 0}));

    // A typed offset is held to two decimals.
    offsetBox()->setValue(12.345);
    EXPECT_EQ(plot.phaseOffset(), 12.35);
}

TEST_F(PhasePlotTest, TheLatencyBoxFollowsTheSmallestLatencyOfTheFedOutputs)
{
    EXPECT_EQ(offsetBox()->suffix(), " ms");
    EXPECT_EQ(offsetBox()->maximum(), 999.0);
    EXPECT_TRUE(offsetBox()->isEnabled());

    plot.setOutputs({1, 3});
    plot.setOutputLatency(1, 2.5);
    plot.setOutputLatency(3, 1.25);
    EXPECT_EQ(plot.phaseOffset(), 0.0);

    automaticBox()->setChecked(true);
    EXPECT_TRUE(plot.control()->isAutomatic());
    EXPECT_FALSE(offsetBox()->isEnabled());
    EXPECT_EQ(plot.phaseOffset(), 1.25);

    plot.setOutputLatency(3, 0.8);
    EXPECT_EQ(plot.phaseOffset(), 0.8);
    // An output the current input does not feed changes nothing.
    plot.setOutputLatency(2, 0.1);
    EXPECT_EQ(plot.phaseOffset(), 0.8);

    // An output without an announced latency counts 0 ms.
    plot.setOutputs({1, 4});
    EXPECT_EQ(plot.phaseOffset(), 0.0);

    // Unchecking keeps the offset; later latencies no longer move it.
    plot.setOutputs({1});
    EXPECT_EQ(plot.phaseOffset(), 2.5);
    automaticBox()->setChecked(false);
    EXPECT_TRUE(offsetBox()->isEnabled());
    plot.setOutputLatency(1, 5);
    EXPECT_EQ(plot.phaseOffset(), 2.5);
}

TEST_F(PhasePlotTest, ACurveShownAgainIsDrawnOnlyAfterNewSamples)
{
    plot.setCurveSamples(totalOut1, {250}, {0});
    ASSERT_TRUE(plot.keepsPhaseOf(totalOut1));

    plot.setVisibleCurves({totalIn0, sumIn0, firOut1});
    EXPECT_FALSE(plot.keepsPhaseOf(totalOut1));
    plot.setVisibleCurves({totalIn0, sumIn0, firOut1, totalOut1});
    EXPECT_FALSE(plot.curveItem(totalOut1)->isVisible());
    plot.setPhaseOffset(1);
    EXPECT_FALSE(plot.curveItem(totalOut1)->isVisible());

    plot.setCurveSamples(totalOut1, {250}, {10});
    EXPECT_TRUE(plot.curveItem(totalOut1)->isVisible());
    EXPECT_EQ(yOf(plot.curveItem(totalOut1)), QList<double>{100});

    // Empty samples forget the phase and hide the curve.
    plot.setCurveSamples(totalOut1, {}, {});
    EXPECT_FALSE(plot.keepsPhaseOf(totalOut1));
    EXPECT_FALSE(plot.curveItem(totalOut1)->isVisible());
}

TEST_F(PhasePlotTest, OnANarrowCanvasTheStripFoldsAndStaysOnIt)
{
    PhasePlotControl *strip = plot.control();
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const auto onCanvas = [this, strip] { return plot.canvas()->rect().contains(strip->geometry()); };
    const auto middle = [strip](const QWidget *part) { return part->mapTo(strip, part->rect().center()).y(); };

    // At its minimum the plot has room for the folded strip, the automatic box below the offset.
    plot.resize(plot.minimumSizeHint());
    ASSERT_TRUE(ZuvTest::waitUntil([strip] { return strip->isFolded(); }, 5000));
    EXPECT_TRUE(onCanvas()) << "strip " << strip->width() << "x" << strip->height() << " on a canvas of "
                            << plot.canvas()->width() << "x" << plot.canvas()->height();
    EXPECT_GT(middle(automaticBox()), offsetBox()->geometry().bottom());

    // Wide, it is one row again.
    plot.resize(800, plot.minimumSizeHint().height());
    ASSERT_TRUE(ZuvTest::waitUntil([strip] { return !strip->isFolded(); }, 5000));
    EXPECT_TRUE(onCanvas());
    EXPECT_NEAR(middle(automaticBox()), middle(offsetBox()), 1);
}
