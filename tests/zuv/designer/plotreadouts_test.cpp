// The readouts of the Designer's plots (the picker's text beside the
// pointer): the amplitude, group delay, phase and FIR coefficient plots
// (the EQ and target response editors show none), each on a tab widget's
// page with the pointer
// moved over the window as the window system moves it. The readout goes
// however the pointer, or the plot, goes away, follows the canvas as it
// changes under a still pointer (a modal dialog over the window included),
// and never lies under the phase plot's strip.

#include "pointerrig.h"

#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/phaseplot.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

using ZuvTest::Away;

namespace {

enum class Plot { Amplitude, GroupDelay, Phase, FirCoefficients };

const char *nameOf(Plot plot)
{
    const char *const names[] = {"Amplitude", "GroupDelay", "Phase", "FirCoefficients"};
    return names[int(plot)];
}

void PrintTo(Plot plot, std::ostream *out)
{
    *out << nameOf(plot);
}

std::unique_ptr<QwtPlot> makePlot(Plot which)
{
    switch (which) {
    case Plot::Amplitude:
        return std::make_unique<EqPlot>(nullptr);
    case Plot::GroupDelay:
        return std::make_unique<GroupDelayPlot>(nullptr);
    case Plot::Phase:
        return std::make_unique<PhasePlot>();
    case Plot::FirCoefficients:
        return std::make_unique<FirCoeffPlot>();
    }
    return nullptr;
}

template <class Param>
class PlotReadoutFixture : public ::testing::TestWithParam<Param>
{
protected:
    void show(Plot which)
    {
        plot = makePlot(which);
        ASSERT_TRUE(rig.show(plot.get()));
        plot->replot();
        // Away from the canvas, so that the first move onto it is one.
        rig.pointerTo(rig.besideTheView());
    }

    std::unique_ptr<QwtPlot> plot;
    // Made after the plot and gone before it: it hands the plot back.
    ZuvTest::PointerRig rig;
};

using PlotReadoutTest = PlotReadoutFixture<std::tuple<Plot, Away>>;

TEST_P(PlotReadoutTest, TheReadoutGoesWhenThePointerLeaves)
{
    show(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutGoes(rig, plot.get(), std::get<1>(GetParam()));
}

//! Every way away for every plot; onto a strip only where one lies over the canvas.
std::vector<std::tuple<Plot, Away>> waysAway()
{
    std::vector<std::tuple<Plot, Away>> cases;
    for (const Plot plot : {Plot::Amplitude, Plot::GroupDelay, Plot::Phase, Plot::FirCoefficients})
        for (const Away away : ZuvTest::kWaysAway)
            if (away != Away::OntoTheStrip || plot == Plot::Phase)
                cases.emplace_back(plot, away);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, PlotReadoutTest, ::testing::ValuesIn(waysAway()),
                         [](const ::testing::TestParamInfo<std::tuple<Plot, Away>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    ZuvTest::nameOf(std::get<1>(info.param));
                         });

using PlotReadoutFollowTest = PlotReadoutFixture<std::tuple<Plot, ZuvTest::CanvasChange>>;

TEST_P(PlotReadoutFollowTest, TheReadoutFollowsTheCanvasUnderAStillPointer)
{
    show(std::get<0>(GetParam()));
    ZuvTest::expectTheReadoutFollowsTheCanvas(rig, plot.get(), std::get<1>(GetParam()),
                                              [this] { ZuvTest::widenTheBottomScale(plot.get()); });
}

INSTANTIATE_TEST_SUITE_P(Changes, PlotReadoutFollowTest,
                         ::testing::Combine(::testing::Values(Plot::Amplitude, Plot::GroupDelay, Plot::Phase,
                                                              Plot::FirCoefficients),
                                            ::testing::ValuesIn(ZuvTest::kCanvasChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<Plot, ZuvTest::CanvasChange>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    ZuvTest::nameOf(std::get<1>(info.param));
                         });

using PlotReadoutDialogTest = PlotReadoutFixture<Plot>;

/*!
 * A modal dialog over the window changes what the plot shows while the
 * pointer rests on its canvas, as an import or a crossover, EQ or delay
 * dialog does. Closed, the dialog that lay under the pointer leaves the
 * window entered there, with no move: the readout tells what the plot's
 * current scales give at the pointer, all of it shown.
 */
TEST_P(PlotReadoutDialogTest, AfterADialogTheReadoutTellsTheCurrentScales)
{
    show(GetParam());
    QwtPicker *picker = ZuvTest::readoutPickerOf(plot.get());
    ASSERT_TRUE(picker);
    const QPoint on = ZuvTest::readoutPlace(plot.get());
    ASSERT_NE(on, QPoint(-1, -1)) << "no place on the bare canvas";
    const QPoint inWindow = rig.onWindow(plot->canvas(), on);
    rig.pointerTo(inWindow);
    ASSERT_FALSE(ZuvTest::readoutRect(picker).isEmpty()) << "no readout at the pointer";
    const QString before = picker->trackerText(picker->trackerPosition()).text();

    QDialog dialog(&rig.tabs);
    QTimer::singleShot(0, &dialog, [&] {
        ZuvTest::widenTheBottomScale(plot.get());
        dialog.accept();
    });
    dialog.exec();
    QEnterEvent enter(inWindow, inWindow, rig.tabs.mapToGlobal(inWindow));
    QCoreApplication::sendEvent(rig.tabs.windowHandle(), &enter);
    ZuvTest::deliverPostedEvents();

    const QString expected = picker->trackerText(on).text();
    ASSERT_NE(expected, before) << "nothing changed under the pointer";
    const QRect drawn = ZuvTest::drawnReadoutRect(plot.get());
    ASSERT_FALSE(drawn.isEmpty()) << "no readout at the pointer, where the scales give " << expected.toStdString();
    EXPECT_EQ(picker->trackerText(picker->trackerPosition()).text().toStdString(), expected.toStdString())
        << "the readout tells what the plot showed before the dialog";
    EXPECT_EQ(ZuvTest::overlaysShownOn(plot.get()).boundingRect(), drawn) << "the overlay shows other than the readout";
}

INSTANTIATE_TEST_SUITE_P(Plots, PlotReadoutDialogTest,
                         ::testing::Values(Plot::Amplitude, Plot::GroupDelay, Plot::Phase, Plot::FirCoefficients),
                         [](const ::testing::TestParamInfo<Plot> &info) { return std::string(nameOf(info.param)); });

TEST(PhasePlotReadout, TheReadoutLiesClearOfTheStrip)
{
    PhasePlot plot;
    ZuvTest::PointerRig rig;
    ASSERT_TRUE(rig.show(&plot));
    ZuvTest::expectTheReadoutClearOfTheControls(rig, &plot);
}

} // namespace
