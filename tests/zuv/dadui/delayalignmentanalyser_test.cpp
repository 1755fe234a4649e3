// The delay-alignment analyser offscreen over the simulation tests' scenario:
// the energy curve over a time axis that starts at the source's latency, the
// impulse-start marker, the hidden phase plot, and no curves without source.

#include "simulationworld.h"
#include "logcapture.h"
#include "waituntil.h"

#include "zuv/dadui/delayalignment/delayalignmentanalyser.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/simulation/simulation.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::DelayAlignmentAnalyser;
using Zuv::Dad::DelayAlignmentControls;

// Adds nothing to the shared scenario fixture but a suite name of its own for these tests.
class Analyser : public SimulationWorld::World
{
};

TEST_F(Analyser, NoSourceHidesBothCurves)
{
    DelayAlignmentControls controls(manager.get(), nullptr);
    DelayAlignmentAnalyser analyser(manager.get());
    analyser.setControls(&controls);
    analyser.findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    // A curve's visibility is the plot item's own flag, so it can be read although the analyser
    // was never shown.
    EXPECT_FALSE(analyser.energyCurve()->isVisible());
    EXPECT_FALSE(analyser.phaseCurve()->isVisible());
}

TEST_F(Analyser, TheEnergyStartsAtTheLatencyAndTheMarkerAtTheImpulse)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged(QStringLiteral("main"));
    ASSERT_TRUE(system);
    reloadedDevices();
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int id = listeners->createObject(Tebil::ListenerObject::Position);
    // At about 343 m/s, 17.15 m take 50 ms, which the bounds on the marker below rely on.
    listeners->listenerObjectAt(listeners->rowOfId(id))->setValue(QStringLiteral("pos_x"), 17.15);
    DelayAlignmentControls controls(manager.get(), nullptr);
    ASSERT_EQ(controls.currentSource(), system);
    // If no listener gets selected within the wait, the first entry is chosen by hand and the
    // selection checked again.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return controls.currentListener() != nullptr; }, 2000)
                || (controls.listenerSelector()->setCurrentIndex(0), controls.currentListener() != nullptr));
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    // The spy must exist before the activation, or a signal emitted inside setActive() would be
    // missed.
    QSignalSpy built(simulation, &Tebil::ScenarioSimulation::audioSystemChanged);
    simulation->setActive(true);
    // wait() only notices a new emission, so the count is checked first in case the signal has
    // already come.
    ASSERT_TRUE(built.count() > 0 || built.wait(10000));
    ASSERT_TRUE(simulation->latencyOf(system).has_value());
    const double latency = *simulation->latencyOf(system);

    DelayAlignmentAnalyser analyser(manager.get());
    // Shown so that the hidden phase plot below reflects its own state and not that of an unshown
    // parent.
    analyser.show();
    analyser.setControls(&controls);
    // Capturing has to begin before the click that writes the message.
    ZuvTest::LogCapture log;
    analyser.findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    ASSERT_TRUE(analyser.energyCurve()->isVisible());
    EXPECT_EQ(analyser.energyCurve()->dataSize(), 16384u);
    // 16384 real samples give 16384 / 2 + 1 = 8193 frequency bins.
    EXPECT_EQ(analyser.phaseCurve()->dataSize(), 8193u);
    EXPECT_FALSE(analyser.phasePlot()->isVisible());
    const QwtScaleDiv time = analyser.timeDomainPlot()->axisScaleDiv(QwtPlot::xBottom);
    EXPECT_NEAR(time.lowerBound(), 1000.0 * latency, 1e-9);
    // The latency is in seconds, the axis in milliseconds. At 48 samples per millisecond the last
    // sample, index 16383, lies 341.3125 ms after the first.
    EXPECT_NEAR(time.upperBound(), 1000.0 * latency + 16383.0 / 48.0, 1e-9);
    // The impulse starts after the travel time of about 50 ms.
    const double start = analyser.startMarker()->xValue();
    EXPECT_GT(start, 1000.0 * latency + 40.0);
    EXPECT_LT(start, 1000.0 * latency + 60.0);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Impulse Start @")));
}

} // namespace
