// The channel EQ plot over a real preset, the real EQ table model and a device
// watcher of a simulated amplifier with custom controls: the curves of the
// display modes against responses computed from the band formulas, the
// watcher's changes, the table coupling, the context menu, the tracker (which
// follows the canvas as it changes under a still pointer) and the source
// toggle.
#include "pointerrig.h"
#include "zlineconfixture.h"

#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/eq/eqsourcetoggle.h"
#include "zuv/zlinecon/eq/eqtableview.h"
#include "zuv/zlinecon/eq/yureleqgui.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <qwt_picker.h>

using namespace LineConTest;
using ZlineCon::YurelEqGui;

namespace {

//! Counts what reaches the screen: curve updates and replots.
class CountingEqGui : public YurelEqGui
{
public:
    // Neither counter is ever reset, so a test notes the value before a step and compares it
    // afterwards.
    int curveUpdates = 0;
    int replots = 0;

    void replot() override
    {
        ++replots;
        // The base version still runs, so the counted plot draws just as a plain YurelEqGui does.
        YurelEqGui::replot();
    }

protected:
    void curvesUpdated() override
    {
        ++curveUpdates;
        YurelEqGui::curvesUpdated();
    }
};

// Copies the y values only. Two snapshots compared with == must match exactly, unlike in
// follows(), which allows a tolerance.
QVector<double> samplesOf(const QwtPlotCurve *curve)
{
    QVector<double> y;
    for (size_t k = 0; k < curve->dataSize(); ++k)
        y.append(curve->sample(k).y());
    return y;
}

class EqPlot : public LineConFixture
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        // The fixture's SetUp() has to come first, because the watcher, the repository and the
        // preset used here belong to it.
        model = std::make_unique<ZlineCon::Amp2EqTableModel>(watcher.get(), &repository());
        model->setPreset(preset.get(), inputAddr(0));
        plot = std::make_unique<CountingEqGui>();
        plot->resize(600, 400);
        view = std::make_unique<QTableView>();
        ZlineCon::setupEqTableView(plot.get(), view.get(), model.get());
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
        // The sample rate comes from the model, so own() evaluates the band formulas at the rate
        // the model reports. A missing role would convert to 0, which the assertion below catches
        // before a test body runs.
        ownRate = model->index(0, 0).data(Tebik::SampleRateRole).toDouble();
        ASSERT_GT(ownRate, 0);
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown() has returned, so without these resets the
        // plot, view and model would outlive what the fixture takes down. The plot and view work
        // on the model, and the model was given the fixture's watcher, hence this order.
        plot.reset();
        view.reset();
        model.reset();
        LineConFixture::TearDown();
    }

    //! Whether the curve holds expected(f) on the plot's 1000 frequencies.
    ::testing::AssertionResult follows(const QwtPlotCurve *curve, const std::function<double(double)> &expected)
    {
        const QList<double> &f = Tebik::eqPlotFrequencies();
        // Checked before any sample is read, so a curve with too few points, or none, fails here
        // instead of being indexed past its end.
        if (int(curve->dataSize()) != f.size())
            return ::testing::AssertionFailure() << curve->dataSize() << " samples";
        for (int k = 0; k < f.size(); ++k) {
            const QPointF p = curve->sample(size_t(k));
            // Frequencies must match exactly, while levels may differ by up to 1e-6 to allow for a
            // different order of floating-point operations.
            if (p.x() != f.at(k) || std::abs(p.y() - expected(f.at(k))) > 1e-6)
                return ::testing::AssertionFailure()
                       << "at " << f.at(k) << " Hz: " << p.y() << " instead of " << expected(f.at(k));
        }
        return ::testing::AssertionSuccess();
    }

    // Reads ownBands at the time of the call. A test that edits a band in the preset must make the
    // same edit in ownBands, or the expected curve stays the old one.
    double own(double f) const { return sumDb(ownBands, ownRate, f); }
    // Custom-control bands are evaluated at a fixed 48000 Hz, independent of ownRate.
    double panel(double f) const { return sumDb(panelBands, 48000, f); }
    QList<bool> visibleMarkers() const
    {
        QList<bool> shown;
        // Index 3 lies beyond the three own bands, so the list also tells whether a spare marker
        // stays hidden. The plot must have at least four markers for at(i) to be in range.
        for (int i = 0; i < 4; ++i)
            shown.append(plot->markers().at(i)->isVisible());
        return shown;
    }

    std::unique_ptr<ZlineCon::Amp2EqTableModel> model;
    std::unique_ptr<CountingEqGui> plot;
    std::unique_ptr<QTableView> view;
    double ownRate = 0;
};

} // namespace

TEST_F(EqPlot, EachModeDrawsItsCurvesFromOwnAndCustomControlBands)
{
    // With the panel installed before the watcher is handed over, the filter has to exist at once,
    // without waiting. DefinitionsChangesRebuildTheCurve covers the opposite order.
    installPanel();
    plot->setDeviceWatcher(watcher.get());
    ASSERT_TRUE(plot->cusConFilter());

    const auto zero = [](double) { return 0.0; };
    const auto ownOnly = [this](double f) { return own(f); };
    const auto cusOnly = [this](double f) { return panel(f); };
    // Filters in series multiply their gains, so their decibel values add: +3 dB from one and -1
    // dB from the other give +2 dB.
    const auto both = [this](double f) { return own(f) + panel(f); };
    const struct
    {
        int mode;
        std::function<double(double)> main;
        bool totalShown;
        std::function<double(double)> total;
        QList<bool> markers;
    } cases[] = {
        {YurelEqGui::Local, ownOnly, false, zero, {true, true, false, false}},
        {YurelEqGui::External, cusOnly, false, zero, {false, false, false, false}},
        {YurelEqGui::Total, both, false, zero, {true, true, false, false}},
        {YurelEqGui::Overlay, ownOnly, true, both, {true, true, false, false}},
    };
    // All cases run on one plot, so each mode starts from whatever the previous one left behind.
    for (const auto &c : cases) {
        plot->setDisplayMode(c.mode);
        EXPECT_EQ(plot->displayMode(), c.mode);
        EXPECT_TRUE(follows(plot->mainCurve(), c.main)) << "mode " << c.mode;
        EXPECT_EQ(plot->totalCurve()->isVisible(), c.totalShown) << "mode " << c.mode;
        // Hiding the total curve is not enough: outside Overlay its samples must also be flat at
        // 0.
        EXPECT_TRUE(follows(plot->totalCurve(), c.total)) << "mode " << c.mode;
        // Band markers go with the own bands, so they disappear only in External, where the main
        // curve holds nothing of them.
        EXPECT_EQ(visibleMarkers(), c.markers) << "mode " << c.mode;
    }
    EXPECT_EQ(plot->totalCurve()->title().text(), "Total");
    EXPECT_EQ(plot->totalCurve()->pen().color(), Tebik::GlobalStyleParams::instance()->devCtlCusConCurveColour());
}

TEST_F(EqPlot, WithoutCustomControlEqTheOwnBandsStandAlone)
{
    // First without a watcher, then with one that follows no EQ of the channel.
    for (const bool withWatcher : {false, true}) {
        if (withWatcher)
            plot->setDeviceWatcher(watcher.get());
        // installPanel() is not called in this test, so even the pass with a watcher has no
        // custom-control EQ to build a filter from.
        EXPECT_FALSE(plot->cusConFilter());
        plot->setDisplayMode(YurelEqGui::Local);
        const QVector<double> local = samplesOf(plot->mainCurve());
        plot->setDisplayMode(YurelEqGui::Total);
        // Compared exactly: with no filter to add, Total must give the very same numbers as Local,
        // not merely close ones.
        EXPECT_EQ(samplesOf(plot->mainCurve()), local) << withWatcher;
        EXPECT_TRUE(follows(plot->mainCurve(), [this](double f) { return own(f); })) << withWatcher;
        plot->setDisplayMode(YurelEqGui::External);
        // External without a filter is a flat line over all frequencies, not an empty curve, since
        // follows() also checks the number of samples.
        EXPECT_TRUE(follows(plot->mainCurve(), [](double) { return 0.0; })) << withWatcher;
        EXPECT_EQ(visibleMarkers(), (QList<bool>{false, false, false, false})) << withWatcher;
        plot->setDisplayMode(YurelEqGui::Overlay);
        EXPECT_FALSE(plot->totalCurve()->isVisible()) << withWatcher;
    }
}

TEST_F(EqPlot, ReselectingTheActiveModeDoesNothingAndSwitchingRedrawsAtOnce)
{
    plot->setDisplayMode(YurelEqGui::Local);
    // Counted after the first call, which may be a real switch; only the repeated call has to
    // leave both counters alone.
    const int updates = plot->curveUpdates;
    const int replots = plot->replots;
    plot->setDisplayMode(YurelEqGui::Local);
    EXPECT_EQ(plot->curveUpdates, updates);
    EXPECT_EQ(plot->replots, replots);

    // Switching back after an edit shows the current bands without another edit.
    plot->setDisplayMode(YurelEqGui::External);
    // The edit happens while External is shown, when the main curve does not draw the own bands.
    // The mode switch that follows must therefore compute them afresh instead of bringing back old
    // samples.
    preset->setValue(eqAddr(0, 0).child(QStringLiteral("gain")), 9.0);
    ownBands[0].gain = 9;
    plot->setDisplayMode(YurelEqGui::Local);
    EXPECT_TRUE(follows(plot->mainCurve(), [this](double f) { return own(f); }));
}

TEST_F(EqPlot, OnlyEqChangesOfThisChannelRebuildTheCustomControlCurve)
{
    installPanel();
    plot->setDeviceWatcher(watcher.get());
    plot->setDisplayMode(YurelEqGui::Total);
    plot->setDisplayMode(YurelEqGui::Overlay);
    // Kept only for comparing addresses. After the EqIn0 change it may point to a destroyed
    // filter, so it must not be dereferenced.
    const Tebik::Filter *cached = plot->cusConFilter();
    ASSERT_TRUE(cached);

    // A gain on this channel and an EQ on another channel. A rebuilt filter
    // is made while the old one lives, so its address differs.
    const QVector<double> total = samplesOf(plot->totalCurve());
    setValue("panel", LevelIn0, gainValue(4.5));
    setValue("panel", EqIn1, eqValue({{300, 5, 1}}));
    EXPECT_EQ(plot->cusConFilter(), cached);
    EXPECT_EQ(samplesOf(plot->totalCurve()), total);

    const QList<Band> changed = {{2000, -6, 3}, {8000, -3, 1}};
    const int replots = plot->replots;
    setValue("panel", EqIn0, eqValue(changed));
    EXPECT_NE(plot->cusConFilter(), cached);
    // Asks for more replots, not for exactly one, so a single change may redraw the plot several
    // times.
    EXPECT_GT(plot->replots, replots);
    // The sum uses the two new bands in place of panel(), so a band left over from the old value
    // would show up as a difference.
    EXPECT_TRUE(follows(plot->totalCurve(), [&](double f) { return own(f) + sumDb(changed, 48000, f); }));
    EXPECT_TRUE(plot->totalCurve()->isVisible());
    // The table model follows the same watcher; through it the main curve of Total is redrawn.
    plot->setDisplayMode(YurelEqGui::Total);
    EXPECT_TRUE(follows(plot->mainCurve(), [&](double f) { return own(f) + sumDb(changed, 48000, f); }));
}

TEST_F(EqPlot, DefinitionsChangesRebuildTheCurve)
{
    plot->setDeviceWatcher(watcher.get());
    // No display mode is set in this test. The total curve later appears by itself, so a new plot
    // already behaves as in Overlay.
    EXPECT_FALSE(plot->totalCurve()->isVisible());
    installPanel();
    // Polled for up to 3000 ms, because the plot may learn of the new definitions only after
    // installPanel() returns.
    EXPECT_TRUE(waitUntil([&] { return plot->totalCurve()->isVisible(); }, 3000));
    EXPECT_TRUE(follows(plot->totalCurve(), [this](double f) { return own(f) + panel(f); }));
}

TEST_F(EqPlot, TheTableHighlightsTheBandOfItsColumnUntilLeft)
{
    QAbstractItemModel *shown = view->model();
    // The view shows bands as columns, whereas Amp2EqTableModel has them as rows.
    ASSERT_EQ(shown->columnCount(), 3);
    // Emitting the signal directly avoids moving a real pointer. Only the column selects the band:
    // row 3, column 1 highlights marker 1, and row 0, column 0 moves the highlight to marker 0.
    Q_EMIT view->entered(shown->index(3, 1));
    EXPECT_TRUE(plot->markers().at(1)->isHighlighted());
    EXPECT_FALSE(plot->markers().at(0)->isHighlighted());
    Q_EMIT view->entered(shown->index(0, 0));
    EXPECT_TRUE(plot->markers().at(0)->isHighlighted());
    EXPECT_FALSE(plot->markers().at(1)->isHighlighted());

    QEvent leave(QEvent::Leave);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the result can be checked on the next line.
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(plot->markers().at(0)->isHighlighted());
    // Qt emits entered() only while mouse tracking is on, so without it the highlight would never
    // follow a real pointer.
    EXPECT_TRUE(view->hasMouseTracking());
}

TEST_F(EqPlot, AShownTableDestroyedBeforeThePlotIsLetGo)
{
    // The view's own destructor hides it (and takes its focus away) while the
    // plot still watches it; then the plot goes on without it.
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Asks for the focus, so that the destructor has focus to give up as well as a visible window
    // to hide.
    view->setFocus();
    // This leaves the pointer null, which makes the later reset in TearDown() harmless.
    view.reset();
    plot->setDisplayMode(YurelEqGui::Local);
    EXPECT_TRUE(plot->isVisible());
}

TEST_F(EqPlot, ContextMenuJoinsTheBandActionsAndTheOwnActions)
{
    installPanel();
    model->setPreset(preset.get(), inputAddr(0));
    // Five rows are the three own bands plus two custom-control bands; the menu below must offer
    // only the first three.
    ASSERT_EQ(model->rowCount(), 5);
    {
        // The menu is created without a parent, so the caller owns it and has to delete it.
        std::unique_ptr<QMenu> menu(plot->createContextMenu(nullptr));
        const QList<QAction *> actions = menu->actions();
        // The own bands only: the custom-control rows have no item to switch.
        ASSERT_EQ(actions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(actions.at(i)->isSeparator());
            EXPECT_EQ(actions.at(i)->isChecked(), ownBands.at(i).active) << i;
        }
    }
    // Declared before the menus that list it, so those menus are destroyed first.
    QAction addEq(QStringLiteral("Add EQ"));
    plot->addAction(&addEq);
    std::unique_ptr<QMenu> menu(plot->createContextMenu(nullptr));
    const QList<QAction *> actions = menu->actions();
    // Three band actions, one separator and the added action make five.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions.at(3)->isSeparator());
    // Compares pointers: the menu holds the plot's own action itself, not a copy of it.
    EXPECT_EQ(actions.at(4), &addEq);

    // Without bands the plot's own actions stand alone.
    setOwnBands({});
    std::unique_ptr<QMenu> alone(plot->createContextMenu(nullptr));
    // A size of 1 also rules out a separator with nothing above it.
    ASSERT_EQ(alone->actions().size(), 1);
    EXPECT_EQ(alone->actions().at(0), &addEq);
}

TEST_F(EqPlot, TrackerShowsPositionInTheStyledColours)
{
    plot->setFontColor(Qt::white);
    plot->setFontBackground(QBrush(QColor(3, 21, 27, 178)));
    // Read back through the property system, so the names fontColor and fontBackground are part of
    // what is tested.
    EXPECT_EQ(plot->property("fontColor").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(plot->property("fontBackground").value<QBrush>().color(), QColor(3, 21, 27, 178));

    const QPoint at(200, 100);
    // The expected text is derived from the plot's current scales, so the test does not depend on
    // the axis ranges or on the canvas size.
    const double f = plot->invTransform(QwtPlot::xBottom, at.x());
    const double g = plot->invTransform(QwtPlot::yLeft, at.y());
    // The cast selects the QwtPicker declaration of trackerText(). The call is virtual, so the
    // plot's own picker still produces the text.
    const QwtText text = static_cast<QwtPicker *>(plot->picker())->trackerText(at);
    EXPECT_EQ(text.text(), Tebik::eqPositionText(f, g));
    EXPECT_EQ(text.color(), QColor(Qt::white));
    // Drawn opaque whatever the style's alpha: a curve through a translucent readout made it unreadable.
    EXPECT_EQ(text.backgroundBrush().color(), QColor(3, 21, 27));
}

//! The plot over the same preset on a tab widget's page, with the pointer moved over the window.
class EqPlotReadout : public LineConFixture, public ::testing::WithParamInterface<ZuvTest::CanvasChange>
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        model = std::make_unique<ZlineCon::Amp2EqTableModel>(watcher.get(), &repository());
        model->setPreset(preset.get(), inputAddr(0));
        plot = std::make_unique<YurelEqGui>();
        view = std::make_unique<QTableView>();
        ZlineCon::setupEqTableView(plot.get(), view.get(), model.get());
        rig = std::make_unique<ZuvTest::PointerRig>();
        ASSERT_TRUE(rig->show(plot.get()));
        // Brings the plot up to date before the pointer is placed.
        plot->replot();
        rig->pointerTo(rig->besideTheView());
    }
    void TearDown() override
    {
        // It hands the plot back.
        rig.reset();
        plot.reset();
        view.reset();
        model.reset();
        LineConFixture::TearDown();
    }

    std::unique_ptr<ZlineCon::Amp2EqTableModel> model;
    std::unique_ptr<YurelEqGui> plot;
    std::unique_ptr<QTableView> view;
    // Hosts the plot while the unique_ptr above keeps ownership. Qt deletes children together with
    // their parent, so the rig has to go first and return the plot, or it would be deleted twice.
    std::unique_ptr<ZuvTest::PointerRig> rig;
};

TEST_P(EqPlotReadout, TheReadoutFollowsTheCanvasUnderAStillPointer)
{
    // The check itself is shared; this test supplies only the plot, the change and the way to
    // widen this plot's bottom scale.
    ZuvTest::expectTheReadoutFollowsTheCanvas(*rig, plot.get(), GetParam(),
                                              [this] { ZuvTest::widenTheBottomScale(plot.get()); });
}

INSTANTIATE_TEST_SUITE_P(Changes, EqPlotReadout, ::testing::ValuesIn(ZuvTest::kCanvasChanges),
                         [](const ::testing::TestParamInfo<ZuvTest::CanvasChange> &info) {
                             // GoogleTest requires these names to be unique and made of letters,
                             // digits and underscores, so nameOf() has to keep to that for each
                             // change.
                             return ZuvTest::nameOf(info.param);
                         });

TEST(EqSourceToggle, ThreeSegmentsInTheTopRightCornerWithTotalChecked)
{
    QWidget canvas;
    canvas.resize(500, 300);
    // Created before the canvas is shown, so that it appears along with it. Being declared later,
    // it is also destroyed first and leaves its parent before the canvas deletes its children.
    ZlineCon::ToggleEqSrcPlotControl toggle(&canvas);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    EXPECT_EQ(toggle.windowTitle(), "Form");
    EXPECT_EQ(toggle.corner(), Tebik::PlotControl::TopRight);
    // QRect::topRight() is the last pixel inside the rectangle, hence the extra -1: on a canvas
    // 500 wide it is (494, 5), a margin of 5 pixels.
    EXPECT_EQ(toggle.geometry().topRight(), QPoint(canvas.width() - 1 - 5, 5));
    // It hides the plot under all of its rectangle: no ground beside its buttons.
    EXPECT_EQ(toggle.rect(), toggle.childrenRect());

    const struct
    {
        const char *name;
        const char *text;
        const char *blockPos;
        int id;
        bool checked;
    } buttons[] = {{"buttonLocal", "Local", "left", 0, false},
                   {"buttonCusCon", "External", "centre", 1, false},
                   {"buttonTotal", "Total", "right", 2, true}};
    for (const auto &b : buttons) {
        auto *button = toggle.findChild<QPushButton *>(QString::fromLatin1(b.name));
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
        EXPECT_EQ(button->property("blockPos").toString(), QString::fromLatin1(b.blockPos));
        EXPECT_EQ(toggle.buttonGroup()->id(button), b.id);
        EXPECT_EQ(button->isChecked(), b.checked);
    }
    // With an exclusive group, checking one segment unchecks the others, so one mode is selected
    // at a time.
    EXPECT_TRUE(toggle.buttonGroup()->exclusive());
}

TEST(EqSourceToggle, EveryClickReportsTheCheckedMode)
{
    QWidget canvas;
    ZlineCon::ToggleEqSrcPlotControl toggle(&canvas);
    QSignalSpy modes(&toggle, &ZlineCon::ToggleEqSrcPlotControl::modeChanged);
    auto *external = toggle.findChild<QPushButton *>(QStringLiteral("buttonCusCon"));
    auto *local = toggle.findChild<QPushButton *>(QStringLiteral("buttonLocal"));
    external->click();
    // The second click lands on a segment that is already checked and must still be reported: the
    // signal follows clicks, not changes of mode.
    external->click();
    local->click();
    ASSERT_EQ(modes.count(), 3);
    EXPECT_EQ(modes.at(0).at(0).value<ZlineCon::EqMode>(), ZlineCon::EqMode::External);
    EXPECT_EQ(modes.at(1).at(0).value<ZlineCon::EqMode>(), ZlineCon::EqMode::External);
    EXPECT_EQ(modes.at(2).at(0).value<ZlineCon::EqMode>(), ZlineCon::EqMode::Local);
    // Looking up an unregistered name gives the unknown type, so this fails unless the alias
    // "Yurel::EqMode" is registered for the same type.
    EXPECT_EQ(QMetaType::type("Yurel::EqMode"), qMetaTypeId<ZlineCon::EqMode>());
}
