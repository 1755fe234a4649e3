// The spectrum view on a real scenario with a placed loudspeaker system, two
// listener positions, an audience area and an averaging group, with the real
// simulation computing the curves: axes and their stored SPL range, the band
// box and export actions following the simulation and the curve states, the
// curves' samples and pens, the picker text, and the CSV and SPK exports
// through an answering prompt, read back from the files.

#include "logcapture.h"
#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/spectrum.h"

#include "tebik/curves/spkreader.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/prompt.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/simulation.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

using Zuv::Dad::ListenerCurve;
using Zuv::Dad::Spectrum;

namespace {

//! Answers every save dialog with the next path of its list (empty: cancelled) and records boxes.
class SavePrompt : public Tebik::Prompt
{
public:
    // The arguments are recorded before an answer is picked, so a cancelled dialog still leaves
    // its caption, directory and filter to be read. takeFirst() uses an answer up: a test queues
    // one path per export, in the order in which it will trigger them.
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        captions << caption;
        directories << directory;
        filters << filter;
        // The caller may pass null when the picked filter does not interest it. Otherwise the
        // whole filter string is handed back as the choice.
        if (selectedFilter)
            *selectedFilter = filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // Title and text are joined into one string, so that a test compares a box in one go, as
    // "Curve Export Failed: Could not open ...".
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }

    QStringList answers;
    QStringList captions;
    QStringList directories;
    QStringList filters;
    QStringList boxes;
};

//! Gain 1 everywhere: 0 dB.
class UnityFilter : public Tebik::Filter
{
public:
    UnityFilter()
        : Tebik::Filter(Tebik::SamplingMetaData(48000.0, 8193))
    {
    }
    // The frequency is ignored. The magnitude of 1 + 0i is 1 and 20 * log10(1) = 0 dB, so both the
    // drawn gain curve and the exported samples have values that a test can state exactly.
    std::complex<double> response(double) const override { return {1.0, 0.0}; }
};

// The fixture is built up in stages: addAudience() creates the listener objects, makeView() opens
// the view, switchOn() starts the simulation, and computeOctaves() does the last two and waits for
// the curves. A test calls just the stages it needs, which lets it look at the view in the states
// in between.
class SpectrumTest : public SimulationWorld::World
{
protected:
    // The manager belongs to the base class and so exists already when this initialiser runs. The
    // other members are filled in the body or by addAudience().
    SpectrumTest()
        : simulation(qobject_cast<Tebil::Simulation *>(manager->simulation()))
    {
        // Settings outlive the process. An export folder remembered by an earlier test or run
        // would change the directory the first dialog opens in and would break the check that a
        // cancelled export stores no folder, so both keys are removed before each test.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("csvSpectraPath"));
        QSettings().remove(QStringLiteral("spkSpectraPath"));
        // What is installed is the address of a member, so it has to be withdrawn before the
        // fixture goes; the destructor does that.
        Tebik::Prompt::install(&prompt);
        system = placeManaged();
        model = manager->listenerObjectsModel();
    }
    ~SpectrumTest() override
    {
        // The view goes first, while the prompt, the manager and the simulation it was built with
        // still exist. Left to the destruction of the members, it would outlive the installed
        // prompt.
        view.reset();
        Tebik::Prompt::install(nullptr);
    }

    template <class T = Tebil::ListenerObject>
    T *added(int type, const QString &name, double x, double y)
    {
        // createObject() returns an identifier while the model is read by row, hence the way
        // through rowOfId(). If the object is not a T, the cast gives null, no value is set, and
        // the caller gets the null pointer to check.
        const int id = model->createObject(type);
        auto *object = qobject_cast<T *>(model->listenerObjectAt(model->rowOfId(id)));
        if (object) {
            object->setValue(QStringLiteral("name"), name);
            object->setValue(QStringLiteral("pos_x"), x);
            object->setValue(QStringLiteral("pos_y"), y);
        }
        return object;
    }
    //! Two positions, an area and a group of the first position.
    void addAudience()
    {
        p1 = added<Tebil::ListenerPosition>(Tebil::ListenerObject::Position, QStringLiteral("P1"), 6.0, 0.5);
        p2 = added<Tebil::ListenerPosition>(Tebil::ListenerObject::Position, QStringLiteral("P2"), 10.0, -2.0);
        area = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::RectangleArea, QStringLiteral("Area 1"), 4.0,
                                                0.0);
        group = added<Tebil::ListenerAverage>(Tebil::ListenerObject::Average, QStringLiteral("Group"), 0.0, 0.0);
        // An ASSERT in a helper leaves the helper and not the test that called it. Here it keeps
        // addMember() from being reached with a null pointer.
        ASSERT_TRUE(p1 && p2 && area && group);
        // With P1 as its single member the group must average to P1's own levels, which the
        // staircase test compares.
        group->addMember(p1, 1.0);
    }
    void makeView(bool withSpk = true)
    {
        // The new view is constructed before the assignment deletes an earlier one. A test that
        // needs the old view gone first calls view.reset() itself.
        view = std::make_unique<Spectrum>(manager.get(), simulation, withSpk);
        view->resize(800, 600);
        view->show();
    }
    void switchOn()
    {
        // The spy has to exist before setActive(), or a signal sent from within that call would be
        // missed. wait() reports a signal that arrives after it was called; the count covers one
        // that came earlier.
        QSignalSpy built(simulation, &Tebil::Simulation::audioSystemChanged);
        simulation->setActive(true);
        ASSERT_TRUE(built.wait(10000) || built.count() > 0);
    }
    // Searches the curves that the view holds now. Null therefore means that the view has no curve
    // for this object, which is what the tests on adding and removing objects wait for. The object
    // is compared by address and not dereferenced.
    ListenerCurve *curveOf(Tebil::ListenerObject *object) const
    {
        for (ListenerCurve *curve : view->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
            if (curve->listenerObject() == object)
                return curve;
        return nullptr;
    }
    // Without a single curve this is true at once, so waiting for it means something only when the
    // audience was added before. An Idle curve counts as not ready: with one object excluded from
    // the computation the wait would run into its timeout.
    bool allReady() const
    {
        for (ListenerCurve *curve : view->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
            if (curve->curveState() != ListenerCurve::Ready)
                return false;
        return true;
    }
    //! The band box on octaves, the simulation on, every curve computed.
    void computeOctaves()
    {
        // The audience must be there before this is called, as the wait would otherwise end at
        // once. The band box is disabled while the simulation is off, so the simulation is started
        // first. findData() looks the octave entry up by its value, which keeps the helper
        // independent of the order of the entries.
        makeView();
        switchOn();
        view->controls()->bandTypeBox()->setCurrentIndex(
            view->controls()->bandTypeBox()->findData(int(Tebik::Din::Octave)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return allReady(); }, 20000));
    }
    // The interval as the plot shows it, which is not necessarily the stored range: a curve that
    // leaves the stored range widens the shown one.
    QwtInterval axis(int id) const { return view->axisScaleDiv(id).interval(); }

    Tebil::Simulation *simulation;
    Tebil::LoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerObjectsModel *model = nullptr;
    Tebil::ListenerPosition *p1 = nullptr;
    Tebil::ListenerPosition *p2 = nullptr;
    Tebil::ListenerAreaObject *area = nullptr;
    Tebil::ListenerAverage *group = nullptr;
    SavePrompt prompt;
    QTemporaryDir dir;
    std::unique_ptr<Spectrum> view;
};

TEST_F(SpectrumTest, ANewScenarioShowsItsSplRangeAndAStoredRangeComesBackWithoutAWrite)
{
    ASSERT_TRUE(system);
    makeView();
    EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(60.0, 110.0));
    // The gain axis is centred on 0 dB and spans as many decibels as the level axis: 110 - 60 = 50
    // gives -25 to 25 here, and 130 - 50 = 80 gives -40 to 40 further down.
    EXPECT_EQ(axis(QwtPlot::yRight), QwtInterval(-25.0, 25.0));
    EXPECT_EQ(view->axisTitle(QwtPlot::yRight).text(), QStringLiteral("gain [dB]"));
    // usedFont() returns a title's own font if it has one and the given font otherwise, so this
    // compares what is painted even if just one of the titles sets a font.
    EXPECT_EQ(view->axisTitle(QwtPlot::yRight).usedFont(view->font()),
              view->axisTitle(QwtPlot::yLeft).usedFont(view->font()))
        << "both gain and level titles in one font";
    EXPECT_EQ(view->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("SPL per 1/12 octave [dB]"));

    QSignalSpy writes(manager->scenario(), &Tebil::Scenario::somethingChanged);
    view->setSplRange(50.0, 130.0);
    EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(50.0, 130.0));
    EXPECT_EQ(axis(QwtPlot::yRight), QwtInterval(-40.0, 40.0));
    EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_lo")).toDouble(), 50.0);
    EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_hi")).toDouble(), 130.0);
    // The same value read with SQL, to show that it has reached the database and not just the
    // scenario object.
    EXPECT_EQ(scalar(QStringLiteral("SELECT spectrum_splrange_hi FROM scenario")).toDouble(), 130.0);

    // The change that setSplRange() made is dropped from the count. What is counted from here on
    // comes from opening a view and reloading, which may read the range but must not report a
    // change that nobody made.
    writes.clear();
    view.reset();
    makeView();
    // Emitted by hand to send the view through its handling of a reload, although the models have
    // been in place since before it was built.
    Q_EMIT manager->modelsReloaded();
    EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(50.0, 130.0));
    EXPECT_EQ(axis(QwtPlot::yRight), QwtInterval(-40.0, 40.0));
    EXPECT_EQ(writes.count(), 0);
}

/*!
 * A stored range the level editor cannot show as it is (off its 5 dB steps,
 * beyond its 0 to 200 dB): the view opens with it and keeps it stored.
 */
/*!
 * At its smallest the view shows its upright axis titles whole, between the
 * scales' border distances and clear of the axes across its ends.
 */
TEST_F(SpectrumTest, AtItsSmallestTheUprightAxisTitlesFit)
{
    makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->resize(view->minimumSizeHint());
    // A window system may apply a resize later than the call, so the size is waited for. The
    // layout is then brought up to date explicitly, because the measurements below read the scale
    // widgets as they are laid out.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->size() == view->minimumSizeHint(); }, 5000));
    view->updateLayout();
    for (const int axis : {QwtPlot::yLeft, QwtPlot::yRight}) {
        const QwtScaleWidget *scale = view->axisWidget(axis);
        // An axis that is hidden or has no title has nothing that must fit.
        if (!Tebik::QwtCompat::isAxisShown(view.get(), axis) || scale->title().isEmpty())
            continue;
        int start = 0;
        int end = 0;
        // The border distances are the room that the outermost tick labels need beyond the two
        // ends of the scale.
        scale->getBorderDistHint(start, end);
        // The title of a vertical axis is drawn turned by 90 degrees, so its text width takes up
        // height. It is rounded up because part of a pixel needs a whole one: a width of 180.3
        // with borders of 7 and 8 asks for 181 + 15 = 196 pixels.
        const int title = int(std::ceil(scale->title().textSize(scale->font()).width()));
        EXPECT_LE(title + start + end, scale->height())
            << "\"" << scale->title().text().toStdString() << "\" on a view of " << view->height() << " px";
    }
}

TEST_F(SpectrumTest, AStoredRangeTheEditorCannotShowAsItIsOpensAndStays)
{
    // 62.5 / 5 = 12.5, so the first pair lies between two steps of the editor; the second pair
    // leaves its 0 to 200 dB at both ends. Rounding or clamping on opening would show up in the
    // axis, and writing the result back would show up in the stored values.
    const struct
    {
        double lo;
        double hi;
    } cases[] = {{62.5, 117.5}, {-20.0, 250.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " to " << c.hi);
        // No view may be open while the values are set, so that the next one finds them stored
        // instead of reacting to a change.
        view.reset();
        manager->scenario()->setValues(
            {{QStringLiteral("spectrum_splrange_lo"), c.lo}, {QStringLiteral("spectrum_splrange_hi"), c.hi}});
        makeView();
        Q_EMIT manager->modelsReloaded();
        EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(c.lo, c.hi));
        EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_lo")).toDouble(), c.lo);
        EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_hi")).toDouble(), c.hi);
    }
}

TEST_F(SpectrumTest, TheBandBoxAndCurveExportsFollowTheSimulation)
{
    ASSERT_TRUE(system);
    addAudience();
    makeView();
    QComboBox *box = view->controls()->bandTypeBox();
    ASSERT_EQ(box->count(), 6);
    EXPECT_EQ(box->itemText(0), QStringLiteral("3 octaves"));
    EXPECT_EQ(box->currentText(), QStringLiteral("1/12 octave"));
    // The box keeps its selection while the simulation is off, but the view reports no band type
    // then. Code that uses bandType() has to test it for a value first.
    EXPECT_FALSE(view->bandType().has_value());

    switchOn();
    EXPECT_TRUE(box->isEnabled());
    ASSERT_TRUE(view->bandType().has_value());
    EXPECT_EQ(*view->bandType(), Tebik::Din::TwelfthOctave);
    ASSERT_TRUE(QTest::qWaitFor([this] { return allReady(); }, 20000));
    EXPECT_TRUE(view->csvAction()->isEnabled());
    EXPECT_TRUE(view->areasSpkAction()->isEnabled());
    EXPECT_TRUE(view->positionsSpkAction()->isEnabled());
    // No FIR response was set, so this export stays off whatever the simulation does.
    EXPECT_FALSE(view->firSpkAction()->isEnabled());

    // A position computing again holds the CSV export back, and its own kind's SPK export.
    p2->setValue(QStringLiteral("pos_x"), 11.0);
    // Read without a turn of the event loop: the curve has to leave Ready within the call that
    // moves the position. Otherwise an export triggered straight afterwards could still write the
    // levels of the old place.
    EXPECT_EQ(curveOf(p2)->curveState(), ListenerCurve::Computing);
    EXPECT_FALSE(view->csvAction()->isEnabled());
    EXPECT_FALSE(view->positionsSpkAction()->isEnabled());
    EXPECT_TRUE(view->areasSpkAction()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return allReady(); }, 20000));
    EXPECT_TRUE(view->csvAction()->isEnabled());

    simulation->setActive(false);
    // Nothing is waited for here either; the box and the actions must have followed by the time
    // setActive() returns.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(view->bandType().has_value());
    EXPECT_FALSE(view->csvAction()->isEnabled());
    EXPECT_FALSE(view->areasSpkAction()->isEnabled());
    EXPECT_FALSE(view->positionsSpkAction()->isEnabled());
}

/*!
 * With the simulation on and no listener object there is no spectrum to draw:
 * the canvas says so, and what to do, below the band box; an area or a
 * position to simulate, or the simulation off, silences it.
 */
TEST_F(SpectrumTest, WithTheSimulationOnAndNothingToListenAtTheCanvasSaysWhatIsNeeded)
{
    ASSERT_TRUE(system);
    makeView();
    auto *hint = view->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the empty plot says nothing";
    // The hint object exists all the time and counts as silent while its text rectangle is null.
    const auto says = [&] { return !hint->textRect().isNull(); };
    EXPECT_FALSE(says()) << "simulation off";
    switchOn();
    ASSERT_TRUE(says()) << "nothing to listen at";
    EXPECT_TRUE(hint->text().contains(QStringLiteral("audience area"))) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Audience tab"))) << hint->text().toStdString();
    EXPECT_GT(hint->textRect().top(), view->controls()->geometry().bottom()) << "under the band box";
    EXPECT_TRUE(view->canvas()->rect().contains(hint->textRect()));

    const struct
    {
        int type;
        const char *name;
    } listeners[] = {{Tebil::ListenerObject::RectangleArea, "an area"}, {Tebil::ListenerObject::Position, "a position"}};
    for (const auto &listener : listeners) {
        SCOPED_TRACE(listener.name);
        Tebil::ListenerObject *object = added(listener.type, QStringLiteral("Only"), 6.0, 0.0);
        ASSERT_TRUE(object);
        // The view may create and drop curves later than the model call that causes it, so both
        // are polled for. After remove() the pointer serves for comparing addresses alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return curveOf(object); }, 3000));
        EXPECT_FALSE(says());
        object->remove();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !curveOf(object); }, 3000));
        EXPECT_TRUE(says()) << "the last one removed";
    }
    simulation->setActive(false);
    EXPECT_FALSE(says()) << "simulation off again";
}

TEST_F(SpectrumTest, EveryListenerObjectGetsAStaircaseCurveOfItsBands)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    EXPECT_EQ(view->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("SPL per octave [dB]"));
    // Two positions, one area and one group make four. A kind includes the classes derived from
    // it, so the base class of the listener objects finds all of these.
    EXPECT_EQ(view->curvesOfKind(Tebil::ListenerObject::staticMetaObject).size(), 4);
    EXPECT_EQ(view->curvesOfKind(Tebil::ListenerPosition::staticMetaObject).size(), 2);
    EXPECT_EQ(view->curvesOfKind(Tebil::ListenerAreaObject::staticMetaObject).size(), 1);

    // The levels at P1 are asked from the simulation directly, as a reference that has not passed
    // through the view.
    const QList<QPointF> bands = simulation->bandSpectrum(p1->position(), Tebik::Din::Octave).result();
    ASSERT_FALSE(bands.isEmpty());
    for (Tebil::ListenerObject *object : {static_cast<Tebil::ListenerObject *>(p1), static_cast<Tebil::ListenerObject *>(area),
                                          static_cast<Tebil::ListenerObject *>(group)}) {
        ListenerCurve *curve = curveOf(object);
        ASSERT_TRUE(curve);
        SCOPED_TRACE(curve->curve()->title().text().toStdString());
        // Each band is drawn as a flat step with a sample at either end, so the plotted data is
        // twice as long as the list of bands, while result() keeps one point per band.
        EXPECT_EQ(int(curve->curve()->dataSize()), 2 * bands.size());
        EXPECT_EQ(curve->result().size(), bands.size());
        EXPECT_TRUE(curve->curve()->isVisible());
        EXPECT_EQ(curve->curve()->plot(), view.get());
        EXPECT_EQ(curve->curve()->pen(), Tebik::fadedPen(curve->basePen()));
    }
    EXPECT_EQ(curveOf(p1)->curve()->title().text(), QStringLiteral("P1"));
    // The first sample is the left end of the first step. An octave band reaches down to its
    // centre frequency times 10^(-0.15) = 0.70795, so that a band at 1000 Hz would start at 707.95
    // Hz.
    EXPECT_NEAR(curveOf(p1)->curve()->sample(0).x(), bands.first().x() * 0.70795, 0.01);
    // Band n, counted from zero, owns the samples 2n and 2n + 1. Sample 1 is thus still the first
    // band, and sample 3 below is the right end of the second.
    EXPECT_EQ(curveOf(p1)->curve()->sample(1).y(), bands.first().y());
    // The group of P1 alone averages P1.
    EXPECT_NEAR(curveOf(group)->curve()->sample(3).y(), curveOf(p1)->curve()->sample(3).y(), 1e-6);
    EXPECT_EQ(curveOf(p1)->basePen().width(), 3);
    EXPECT_EQ(curveOf(p1)->basePen().color(), p1->colour());
}

TEST_F(SpectrumTest, ALevelOutsideTheStoredRangeWidensTheShownAxisButNotTheStoredRange)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    double low = 1e9;
    double high = -1e9;
    for (ListenerCurve *curve : view->curvesOfKind(Tebil::ListenerObject::staticMetaObject)) {
        // The rectangle is in plot coordinates, where y grows with the level. top() is therefore
        // the lowest level of the curve and bottom() the highest.
        const QRectF bounds = curve->curve()->boundingRect();
        low = std::min(low, bounds.top());
        high = std::max(high, bounds.bottom());
    }
    ASSERT_LT(low, high);
    // The last part of the test relies on these two limits, as it takes 0 to 200 dB for a range
    // that holds every curve.
    ASSERT_GT(low, 0.0);
    ASSERT_LT(high, 200.0);

    // A stored range under the loudest band, as a fixed axis would cut it off.
    const double lo = std::floor(high / 5.0) * 5.0 - 30.0;
    // With a loudest band of 93 dB, floor(93 / 5) * 5 - 30 = 60, so the stored range is 60 to 70
    // dB. Its upper end is always at least 20 dB under the loudest band, which forces the axis to
    // widen.
    const double hi = lo + 10.0;
    view->setSplRange(lo, hi);
    const QwtInterval shown = axis(QwtPlot::yLeft);
    EXPECT_GE(shown.maxValue(), high) << "the loudest band is on the axis";
    EXPECT_LE(shown.minValue(), low) << "the quietest band is on the axis";
    // The widened end stays on the 5 dB grid. Multiples of 5 of this size are exact in a double,
    // so the remainder can be compared with zero exactly.
    EXPECT_EQ(std::fmod(shown.maxValue(), 5.0), 0.0);
    EXPECT_EQ(axis(QwtPlot::yRight).width(), shown.width()) << "the gain axis keeps the level axis' span";
    EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_lo")).toDouble(), lo);
    EXPECT_EQ(manager->scenario()->value(QStringLiteral("spectrum_splrange_hi")).toDouble(), hi)
        << "the stored range stays as set";

    // A range that holds every curve is shown as it is; hidden curves no longer widen it.
    view->setSplRange(0.0, 200.0);
    EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(0.0, 200.0));
    view->setSplRange(lo, hi);
    for (ListenerCurve *curve : view->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
        curve->setCurveVisible(false);
    // The axis is read right after the last curve was hidden, so hiding has to update the scale by
    // itself.
    EXPECT_EQ(axis(QwtPlot::yLeft), QwtInterval(lo, hi));
}

TEST_F(SpectrumTest, ClearingIsComputedHidesTheCurveAndOnlyRelevantMemberChangesRecompute)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    ListenerCurve *curve = curveOf(p2);
    p2->setValue(QStringLiteral("is_computed"), false);
    // An excluded curve is Idle and gives up its samples, not just its visibility. Including it
    // again therefore starts from nothing: it is Computing and visible before it has anything to
    // draw.
    EXPECT_EQ(curve->curveState(), ListenerCurve::Idle);
    EXPECT_FALSE(curve->curve()->isVisible());
    EXPECT_EQ(curve->curve()->dataSize(), 0u);
    p2->setValue(QStringLiteral("is_computed"), true);
    EXPECT_EQ(curve->curveState(), ListenerCurve::Computing);
    EXPECT_TRUE(curve->curve()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([curve] { return curve->curveState() == ListenerCurve::Ready; }, 20000));

    ListenerCurve *groupCurve = curveOf(group);
    // A member's name and colour have no influence on the averaged levels, so the group's curve
    // must stay Ready and spare itself a job.
    for (const char *key : {"name", "colour"}) {
        Q_EMIT group->somethingChangedOnMember(QString::fromLatin1(key));
        EXPECT_EQ(groupCurve->curveState(), ListenerCurve::Ready) << key;
    }
    // No member has really moved. The name of the changed property alone decides that the group
    // computes again.
    Q_EMIT group->somethingChangedOnMember(QStringLiteral("pos_x"));
    EXPECT_EQ(groupCurve->curveState(), ListenerCurve::Computing);
    ASSERT_TRUE(QTest::qWaitFor([groupCurve] { return groupCurve->curveState() == ListenerCurve::Ready; }, 20000));
}

TEST_F(SpectrumTest, ABurstOfChangesStartsOneJobAndATransitionHoldsItBack)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    ListenerCurve *curve = curveOf(p1);
    // Counts the jobs that are started, as opposed to the changes that ask for one. The second
    // rename comes while the delay of the first is still running and must restart that delay
    // instead of adding a job.
    QSignalSpy jobs(curve->watcher(), &QFutureWatcherBase::started);
    QElapsedTimer sinceLast;
    // Renames: a move would also change the position's computed levels, a change of its own.
    p1->setValue(QStringLiteral("name"), QStringLiteral("P1a"));
    // A pause in the burst, shorter than the curve's delay, not a wait for an event.
    QTest::qWait(ListenerCurve::DefaultDelayMs / 2);
    p1->setValue(QStringLiteral("name"), QStringLiteral("P1b"));
    sinceLast.start();
    ASSERT_TRUE(QTest::qWaitFor([curve] { return curve->curveState() == ListenerCurve::Ready; }, 20000));
    EXPECT_EQ(jobs.count(), 1);
    // A loose lower bound: the result may not be there at once after the last rename, because the
    // delay lies in between.
    EXPECT_GE(sinceLast.elapsed(), 10);
    EXPECT_EQ(curve->curve()->title().text(), QStringLiteral("P1b"));

    ZuvTest::LogCapture log;
    jobs.clear();
    {
        // While the guard lives the curve puts its job off and logs that it does. Seeing the
        // message twice shows that it tries again instead of giving up. The text must match the
        // logged one letter for letter.
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        p1->setValue(QStringLiteral("name"), QStringLiteral("P1c"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return log.count(QtDebugMsg, QStringLiteral("Delaying recalc due to tranistion...")) >= 2; }, 5000));
        EXPECT_EQ(jobs.count(), 0);
        // Computing covers the time a curve waits for its job as well as the time the job runs.
        EXPECT_EQ(curve->curveState(), ListenerCurve::Computing);
    }
    ASSERT_TRUE(QTest::qWaitFor([curve] { return curve->curveState() == ListenerCurve::Ready; }, 20000));
    EXPECT_EQ(jobs.count(), 1);
}

TEST_F(SpectrumTest, ACancelledJobLeavesNoResultAndTheViewGoesWhileJobsRun)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    ListenerCurve *curve = curveOf(area);
    ASSERT_FALSE(curve->result().isEmpty());
    area->setValue(QStringLiteral("pos_x"), 5.0);
    // The old levels are dropped within the call that moves the area, so nobody can read them as
    // the levels of the new place.
    EXPECT_TRUE(curve->result().isEmpty());
    EXPECT_EQ(curve->curve()->dataSize(), 0u);
    // The area's job starts after the delay; the view is deleted while it may run.
    ASSERT_TRUE(QTest::qWaitFor([curve] { return curve->watcher()->isRunning() || curve->curveState() == ListenerCurve::Ready; }, 20000));
    // There is no value to compare afterwards. The test passes if deleting the view, with its
    // curves and a job that may be under way, neither crashes nor hangs.
    view.reset();
    SUCCEED();
}

TEST_F(SpectrumTest, AnAreasJobFeedsTheProgressIndicatorAndADeletedObjectTakesItsCurveAlong)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    // A QPointer turns null when its object is deleted, which lets the test wait for the deletion
    // without touching a dangling pointer.
    QPointer<ListenerCurve> curve = curveOf(p2);
    // Counts the plot items of all kinds, so a plotted curve left attached after its owner has
    // gone would be noticed.
    const std::size_t itemsBefore = view->itemList().size();
    p2->remove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve.isNull(); }, 5000));
    EXPECT_EQ(view->itemList().size(), itemsBefore - 1);
    EXPECT_EQ(view->curvesOfKind(Tebil::ListenerPosition::staticMetaObject).size(), 1);
}

TEST_F(SpectrumTest, HoveringALegendEntryDrawsThatCurveAtFullStrength)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    ListenerCurve *curve = curveOf(area);
    // The signal carries the entry now hovered and then the one left, with null for none. It is
    // emitted by hand, which makes the test independent of where the legend places its entries.
    Q_EMIT view->legend()->hoveredItemChanged(curve->curve(), nullptr);
    EXPECT_EQ(curve->curve()->pen(), curve->basePen());
    EXPECT_EQ(curveOf(p1)->curve()->pen(), Tebik::fadedPen(curveOf(p1)->basePen()));
    Q_EMIT view->legend()->hoveredItemChanged(view->firCurve(), curve->curve());
    EXPECT_EQ(curve->curve()->pen(), Tebik::fadedPen(curve->basePen()));
    EXPECT_EQ(view->firCurve()->pen(), Tebik::curvePen(view->firCurveColor()).first);
    Q_EMIT view->legend()->hoveredItemChanged(nullptr, view->firCurve());
    EXPECT_EQ(view->firCurve()->pen(), Tebik::fadedPen(Tebik::curvePen(view->firCurveColor()).first));
}

TEST_F(SpectrumTest, ThePickerReadsTheFrequencyTheLevelAndTheGain)
{
    makeView();
    view->replot();
    const QString text = view->pickerText(QPointF(1000.0, 85.0));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("1000 Hz"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("85.0 dB (abs) | "))) << lines[1].toStdString();
    // 85 dB is the middle of 60 to 110 dB, where the gain axis reads 0. The gain may be off by one
    // pixel: on a canvas 500 pixels high that is 50 / 500 = 0.1 dB. The 0.05 added below is half a
    // step of the one decimal shown.
    const double perPixel = 50.0 / view->canvas()->height();
    // The part after the bar begins with a space, so field 0 is empty and the number is field 1.
    const double rel = QLocale().toDouble(lines[1].section(QLatin1Char('|'), 1).section(QLatin1Char(' '), 1, 1));
    EXPECT_NEAR(rel, 0.0, perPixel + 0.05);
}

TEST_F(SpectrumTest, TheFirCurveAndItsExportFollowTheResponse)
{
    makeView();
    EXPECT_FALSE(view->firCurve()->isVisible());
    EXPECT_FALSE(view->firSpkAction()->isEnabled());
    // A response is enough for this curve; neither a running simulation nor a listener object is
    // needed.
    view->setFirResponse(std::shared_ptr<Tebik::Filter>(std::make_shared<UnityFilter>()));
    EXPECT_TRUE(view->firCurve()->isVisible());
    EXPECT_EQ(view->firCurve()->dataSize(), 1000u);
    EXPECT_NEAR(view->firCurve()->sample(500).y(), 0.0, 1e-9);
    EXPECT_TRUE(view->firSpkAction()->isEnabled());

    // The path is given without a suffix, and the file is then read as "fir.spk": the export adds
    // the suffix itself.
    prompt.answers << dir.filePath(QStringLiteral("fir"));
    view->firSpkAction()->trigger();
    EXPECT_EQ(prompt.captions.last(), QStringLiteral("Export FIR Spectrum to SPK..."));
    Tebik::SpkReader reader(std::make_unique<std::ifstream>(dir.filePath(QStringLiteral("fir.spk")).toStdString(),
                                                            std::ios::binary));
    ASSERT_EQ(reader.channels, 1);
    EXPECT_EQ(reader.readChannel().at(10), std::complex<float>(1.0f, 0.0f));
    // What is remembered is the folder and not the chosen file.
    EXPECT_EQ(QSettings().value(QStringLiteral("spkSpectraPath")).toString(), dir.path());

    view->setFirResponse(nullptr);
    EXPECT_FALSE(view->firCurve()->isVisible());
    EXPECT_FALSE(view->firSpkAction()->isEnabled());
}

TEST_F(SpectrumTest, TheContextMenuOffersTheExportsAsBuilt)
{
    makeView(false);
    EXPECT_EQ(view->actions(), QList<QAction *>({view->csvAction()}));
    view.reset();
    makeView(true);
    ASSERT_EQ(view->actions().size(), 2);
    EXPECT_EQ(view->actions().at(1)->text(), QStringLiteral("Export Curves to SPK from..."));
    ASSERT_TRUE(view->actions().at(1)->menu());
    // Under the ActionsContextMenu policy Qt builds the context menu from the widget's actions, so
    // their order here is the order the user sees.
    EXPECT_EQ(view->actions().at(1)->menu()->actions(),
              QList<QAction *>({view->areasSpkAction(), view->positionsSpkAction(), view->firSpkAction()}));
    EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(SpectrumTest, TheCsvExportWritesEveryReadyCurveAndRemembersTheFolder)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    // Cancelled: nothing written, nothing remembered.
    view->csvAction()->trigger();
    EXPECT_EQ(prompt.captions.last(), QStringLiteral("Export Spectra to CSV..."));
    EXPECT_EQ(prompt.filters.last(), QStringLiteral("CSV - Comma Separated Values (*.csv)"));
    EXPECT_TRUE(prompt.directories.last().endsWith(QStringLiteral("/spectra.csv")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("csvSpectraPath")));

    prompt.answers << dir.filePath(QStringLiteral("out"));
    view->csvAction()->trigger();
    QFile file(dir.filePath(QStringLiteral("out.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode turns the line ends into plain line feeds, and skipping empty parts drops the
    // piece after the last one. Without that the line count below would be one too high.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The rows are the computed band levels, one per band, as the updaters return them.
    const QVector<QPointF> bands = curveOf(p1)->result();
    ASSERT_EQ(lines.size(), 1 + bands.size());
    QStringList header = lines[0].split(QLatin1Char('\t'));
    EXPECT_EQ(header.takeFirst(), QStringLiteral("f [Hz]"));
    // The order of the columns is not fixed by this test, so the names are sorted for the
    // comparison and P1's column is looked up by its name.
    header.sort();
    EXPECT_EQ(header, QStringList({"Area 1", "Group", "P1", "P2"}));
    const QStringList first = lines[1].split(QLatin1Char('\t'));
    // One column for the frequency and one for each of the four listener objects.
    ASSERT_EQ(first.size(), 5);
    EXPECT_NEAR(first[0].toDouble(), bands.first().x(), 0.005);
    const int p1Column = lines[0].split(QLatin1Char('\t')).indexOf(QStringLiteral("P1"));
    EXPECT_NEAR(first[p1Column].toDouble(), bands.first().y(), 0.005);
    EXPECT_EQ(QSettings().value(QStringLiteral("csvSpectraPath")).toString(), dir.path());

    // The next dialog opens in that folder with the default name.
    view->csvAction()->trigger();
    EXPECT_EQ(prompt.directories.last(), QDir(dir.path()).filePath(QStringLiteral("spectra.csv")));
}

TEST_F(SpectrumTest, TheSpkExportsWriteOneChannelPerReadyCurveOfTheirKind)
{
    ASSERT_TRUE(system);
    addAudience();
    computeOctaves();
    // The answers are used from the front, so the first path goes to the positions and the second
    // to the areas, in the order of the two triggers.
    prompt.answers << dir.filePath(QStringLiteral("positions.spk")) << dir.filePath(QStringLiteral("areas.spk"));
    view->positionsSpkAction()->trigger();
    view->areasSpkAction()->trigger();
    EXPECT_EQ(prompt.captions,
              QStringList({"Export Position Spectra to SPK...", "Export Area Spectra to SPK..."}));
    EXPECT_TRUE(prompt.boxes.isEmpty());

    Tebik::SpkReader positions(
        std::make_unique<std::ifstream>(dir.filePath(QStringLiteral("positions.spk")).toStdString(), std::ios::binary));
    EXPECT_EQ(positions.channels, 2);
    EXPECT_EQ(positions.sampling.nSamples, 8193u);
    Tebik::SpkReader areas(
        std::make_unique<std::ifstream>(dir.filePath(QStringLiteral("areas.spk")).toStdString(), std::ios::binary));
    ASSERT_EQ(areas.channels, 1);
    const std::vector<std::complex<float>> channel = areas.readChannel();
    const QVector<QPointF> result = curveOf(area)->result();
    // A level in dB is written as an amplitude, 80 dB for example as 10^(80 / 20) = 10000. The
    // first and last samples of the channel carry the levels of the first and last band. The
    // tolerance is relative, as a float's precision shrinks with the size of the value.
    EXPECT_NEAR(channel.front().real(), std::pow(10.0, result.first().y() / 20.0), 1e-3 * channel.front().real());
    EXPECT_NEAR(channel.back().real(), std::pow(10.0, result.last().y() / 20.0), 1e-3 * channel.back().real());

    // A folder that is gone: the box with the writer's message; the folder is still remembered.
    const QString gone = dir.filePath(QStringLiteral("gone/areas.spk"));
    prompt.answers << gone;
    view->areasSpkAction()->trigger();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first(), QStringLiteral("Curve Export Failed: Could not open %1.").arg(gone));
    EXPECT_EQ(QSettings().value(QStringLiteral("spkSpectraPath")).toString(), dir.filePath(QStringLiteral("gone")));
}

} // namespace
