// The signal-flow window over the real signal-flow simulation of embedded
// developer presets: one diagram per input, the active component shared
// between the diagrams and the Designer, and the pictures the computed
// curves and the limiter modes give the boxes.

#include "zuv/tools/signalflow/signalflowdiagram1xn.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowpictures.h"
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/dsp/curveseries.h"
#include "tebik/preset/tree/dpreset.h"

#include "curvefixture.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTest>

using namespace CurveTest;
using namespace SignalFlow;
using Tebil::FullCurveId;

namespace {

// A picture has no comparison of its own, so two of them count as equal here when their recorded
// paint commands match byte for byte.
QByteArray bytes(const QPicture &picture)
{
    return QByteArray(picture.data(), int(picture.size()));
}

class SignalFlowWindowTest : public CurvePresets
{
protected:
    void SetUp() override
    {
        // The row goes in before the model over "measurements" is built. The extra list gets no
        // row here.
        project.insert("measurements", 3, 1.0f, 0.0);
        measurements = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("measurements"), project.db);
        extra = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("extra_measurements"), project.db);
    }
    // Users go before what they use: the window holds plain pointers to the simulation and the
    // preset, and the simulation holds plain pointers to the preset and both models. Another order
    // would leave one of them pointing at a deleted object for a while.
    void TearDown() override
    {
        window.reset();
        sim.reset();
        preset.reset();
        measurements.reset();
        extra.reset();
    }
    // Builds the chain from preset to simulation to window. The return type has to stay void,
    // because ASSERT_TRUE leaves the function with a plain return when the file doesn't load.
    void open(const char *file)
    {
        preset = load(file);
        ASSERT_TRUE(preset);
        sim = std::make_unique<Tebil::SignalFlowSim>(preset.get(), measurements.get(), extra.get());
        window = std::make_unique<SignalFlowWindow>(sim.get(), preset.get());
    }
    // Searches one diagram and gives nullptr when it has no box for the id. An id carries the
    // output number of the device, not a position within the diagram.
    SignalFlowElement *box(SignalFlowDiagram1xn *diagram, ComponentId id) const
    {
        for (SignalFlowElement *element : diagram->allElements()) {
            if (element->componentId() == id)
                return element;
        }
        return nullptr;
    }
    // A missing box yields the text "no box" instead of a crash, so a comparison fails readably
    // and can't be confused with a box whose picture is still empty.
    QByteArray pictureOf(int diagram, ComponentId id) const
    {
        const SignalFlowElement *element = box(window->diagrams().value(diagram), id);
        return element ? bytes(element->picture()) : QByteArray("no box");
    }
    // Repacks the simulation's present result, values first and then frequencies, as the picture
    // functions take it. Called before the curve is complete, it holds whatever the simulation has
    // at that moment.
    Tebik::SampledResponse curve(const FullCurveId &id) const
    {
        const Tebil::CurveData data = sim->curveResult(id);
        return Tebik::SampledResponse{data.values, data.frequencies};
    }
    static FullCurveId crossover(int output) { return {FullCurveId::Crossover, FullCurveId::Output, output}; }

    // Declared in order of dependence. Both models work on this project's database, so it has to
    // outlive them.
    ProjectFile project;
    std::unique_ptr<Tebil::MeasurementListModel> measurements;
    std::unique_ptr<Tebil::MeasurementListModel> extra;
    std::unique_ptr<Tebik::DPreset> preset;
    std::unique_ptr<Tebil::SignalFlowSim> sim;
    std::unique_ptr<SignalFlowWindow> window;
};

} // namespace

TEST_F(SignalFlowWindowTest, DrawsOneDiagramPerInputWithTheOutputsItFeeds)
{
    open("default-mfdw.xml");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Divode Ridareri - Signal Flow"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    const QList<SignalFlowDiagram1xn *> diagrams = window->diagrams();
    ASSERT_EQ(diagrams.size(), 2);
    // Outputs 0 to 2 belong to the first diagram and 3 to 5 to the second, so output 4 is expected
    // in diagram 1 only.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(diagrams.at(0)->hasComponent({Crossover, k}), k < 3) << k;
        EXPECT_EQ(diagrams.at(1)->hasComponent({Crossover, k}), k >= 3) << k;
    }
    EXPECT_TRUE(diagrams.at(1)->hasComponent({InputEq, 1}));
    // Input 0 has a box in the second diagram too, although that diagram shows the equalizer of
    // input 1. The click test below relies on this shared box.
    EXPECT_TRUE(diagrams.at(1)->hasComponent({Input, 0}));
    // The window starts on the first output.
    EXPECT_EQ(window->activeComponent(), ComponentId(Output, 0));
    EXPECT_EQ(box(diagrams.at(0), {Output, 0})->state(), Active);
}

TEST_F(SignalFlowWindowTest, AClickInOneDiagramMarksTheOthersQuietlyAndTheWindowAnnouncesItOnce)
{
    open("default-mfdw.xml");
    window->show();
    // The click needs a window that is really on screen, with its views laid out, or the mapped
    // position could miss the box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    SignalFlowDiagram1xn *upper = window->diagrams().at(0);
    SignalFlowDiagram1xn *lower = window->diagrams().at(1);
    QSignalSpy announced(window.get(), &SignalFlowWindow::activeComponentChanged);
    QSignalSpy upperChanges(upper, &AbstractSignalFlowDiagram::activeComponentChanged);

    // A graphics view takes its mouse events on the viewport, so the box's scene position is
    // mapped to view coordinates and the click is sent there.
    QTest::mouseClick(lower->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lower->mapFromScene(box(lower, {Input, 0})->scenePos()));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<ComponentId>(), ComponentId(Input, 0));
    EXPECT_EQ(upperChanges.count(), 0) << "the other diagram is told with its signals blocked";
    EXPECT_EQ(upper->activeComponent(), ComponentId(Input, 0));
    EXPECT_EQ(box(upper, {Input, 0})->state(), Active);
    EXPECT_EQ(window->activeComponent(), ComponentId(Input, 0));
    // The block has to be lifted again, or later clicks in the upper diagram would go unannounced.
    EXPECT_FALSE(upper->signalsBlocked());
}

TEST_F(SignalFlowWindowTest, TheDesignersNewComponentIsAnnouncedOncePerDiagramAndTheCurrentOneNotAtAll)
{
    open("default-mfdw.xml");
    QSignalSpy announced(window.get(), &SignalFlowWindow::activeComponentChanged);
    window->setActiveComponent({Output, 0});
    // Output 0 is already active from the start, so setting it again changes nothing.
    EXPECT_EQ(announced.count(), 0);
    window->setActiveComponent({Limiter, 4});
    // Unlike a click, this call lets both diagrams signal their change, and the window passes each
    // one on: two diagrams, two announcements.
    EXPECT_EQ(announced.count(), 2);
    for (SignalFlowDiagram1xn *diagram : window->diagrams())
        EXPECT_EQ(diagram->activeComponent(), ComponentId(Limiter, 4));
    EXPECT_EQ(box(window->diagrams().at(1), {Limiter, 4})->state(), Active);
}

TEST_F(SignalFlowWindowTest, DisabledKindsSurviveARoutingChange)
{
    open("default-hmx-2way.xml");
    window->setComponentTypeEnabled(Crossover, false, QStringLiteral("No crossover here."));
    window->setComponentTypeEnabled(Limiter, false, QStringLiteral("No limiter here."));
    // Enabling without a text also removes the tooltip that the call before it had set.
    window->setComponentTypeEnabled(Limiter, true);
    SignalFlowDiagram1xn *before = window->diagrams().at(0);
    EXPECT_FALSE(box(before, {Crossover, 0})->isEnabled());
    EXPECT_EQ(box(before, {Crossover, 0})->toolTip(), QStringLiteral("No crossover here."));
    EXPECT_TRUE(box(before, {Limiter, 0})->toolTip().isEmpty());

    // Taking output 1 off the input rebuilds the diagrams.
    ZuvTest::LogCapture log;
    window->show();
    set(*preset, "/device/output[1]/inputtype", 16);
    // Output 0 still feeds from the input, so one diagram remains. From here on the old pointer is
    // only compared, not followed, because the rebuild replaced its diagram.
    ASSERT_EQ(window->diagrams().size(), 1);
    SignalFlowDiagram1xn *after = window->diagrams().at(0);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after->hasComponent({Crossover, 1}));
    // The boxes are new, so the window must have kept the disabled kind and its text itself and
    // applied them again.
    EXPECT_FALSE(box(after, {Crossover, 0})->isEnabled());
    EXPECT_EQ(box(after, {Crossover, 0})->toolTip(), QStringLiteral("No crossover here."));
    EXPECT_TRUE(box(after, {Limiter, 0})->isEnabled());
    EXPECT_TRUE(box(after, {Output, 0})->isEnabled());
    // The unrouted output has no curve yet: only a debug line.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Output 1 not found, routing incomplete... expecting further updates.")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SignalFlowWindowTest, CrossoverBadgesFollowTheActiveFiltersOfEachOutput)
{
    open("default-hmx-2way.xml");
    struct Case
    {
        bool iir;
        bool fir;
        int kind;
    };
    // The expected kind adds 3 for an active IIR filter and 1 for an active FIR filter: both on
    // gives 4, both off gives 0.
    const Case cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 3}, {true, true, 4}};
    for (const Case &c : cases) {
        set(*preset, "/device/output[0]/filter[1]/active", c.iir);
        set(*preset, "/device/output[0]/crossover-fir/active", c.fir);
        window->show();
        // The curve is computed in the background, so the picture can't be checked right after
        // showing.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                // Completeness alone isn't enough, since the box may still show an earlier
                // picture. The expected picture is drawn anew from the present curve at each poll.
                return sim->isCurveComplete(crossover(0))
                       && pictureOf(0, {Crossover, 0}) == bytes(crossoverPicture(c.kind, curve(crossover(0))));
            },
            20000))
            << "kind " << c.kind;
        // Hiding makes the next round change its filters while the window is out of sight and then
        // depend on the show to catch up.
        window->hide();
    }
}

TEST_F(SignalFlowWindowTest, InputEqAndLimiterPicturesAppearOnShowAndLimiterChangesAtOnce)
{
    open("default-mfdw.xml");
    // Building the window doesn't draw this picture yet; the box is still empty before the first
    // show.
    EXPECT_TRUE(window->diagrams().at(0)->standaloneElements().at(1)->picture().isNull());
    QSignalSpy visibility(window.get(), &SignalFlowWindow::visibilityChanged);
    window->show();
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_TRUE(visibility.at(0).at(0).toBool());
    // Every limiter of the preset is "Off".
    for (int output = 0; output < 6; ++output)
        EXPECT_EQ(pictureOf(output / 3, {Limiter, output}), bytes(limiterModePicture(3))) << output;

    // The input equalizer's box shows the IIR curve of its input, which needs a wait. The limiter
    // pictures above depend on the mode alone and are there at once.
    const FullCurveId eq0{FullCurveId::Iir, FullCurveId::Input, 0};
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return sim->isCurveComplete(eq0) && pictureOf(0, {InputEq, 0}) == bytes(curvePicture(curve(eq0))); },
        20000));

    // Closing reports through the same signal as showing, this time with false.
    window->close();
    ASSERT_EQ(visibility.count(), 2);
    EXPECT_FALSE(visibility.at(1).at(0).toBool());
    set(*preset, "/device/output[2]/limiter-type", 2);
    EXPECT_EQ(pictureOf(0, {Limiter, 2}), bytes(limiterModePicture(2))) << "also while hidden";
    // The neighbouring output keeps its mode picture, so the change reached only the box of output
    // 2.
    EXPECT_EQ(pictureOf(0, {Limiter, 1}), bytes(limiterModePicture(3)));
}
