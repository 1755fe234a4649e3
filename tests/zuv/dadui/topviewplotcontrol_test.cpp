// The plan view's button strip over the real simulation of a working
// scenario: the band it hands over, the simulation switch both ways, and the
// mode buttons with the signals they announce.

#include "scenariomodelfixture.h"

#include "zuv/dadui/topviewplotcontrol.h"

#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/din.h"

#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>

#include <limits>

using Tebil::Dad::UiMode;
using Zuv::Dad::TopViewPlotControl;

namespace {

// GoogleTest builds this fixture anew for each test, so a band or switch left changed by one test
// does not reach the next. The tests share no state beyond what the constructor sets up.
class TopViewPlotControlTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    TopViewPlotControlTest()
    {
        manager = workingDbWith(file);
        // The cast gives null if the manager's simulation is of another type; the first test
        // asserts on that before it builds a strip.
        simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    }

    // Finds a control by its object name and type. findChild gives null when no child matches
    // both, and the callers use the result unchecked, so a control renamed in the strip must be
    // renamed here too.
    template <class T>
    static T *child(const QWidget &strip, const char *name)
    {
        return strip.findChild<T *>(QLatin1String(name));
    }
    static int firstIndex(const Tebil::Simulation *simulation) { return simulation->frequencyBand().firstBandIndex; }

    // Declared before the manager so that it is destroyed after it: members go in reverse order,
    // and the manager works on this database.
    const ScenarioDbTest::NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager;
    // Not owned: it is taken from the manager and must not be used after the manager is gone.
    Tebil::Simulation *simulation = nullptr;
    QWidget canvas;
};

TEST_F(TopViewPlotControlTest, StartsOnTheTwelfthOctaveBandAt2kHz)
{
    ASSERT_TRUE(simulation);
    TopViewPlotControl strip(simulation, &canvas);
    EXPECT_EQ(strip.objectName(), QStringLiteral("Zuv__Dad__TopViewPlotControl"));
    const Tebik::OctaveBandSet &band = simulation->frequencyBand();
    EXPECT_EQ(band.omegas.size(), 3u);
    // A 1/12 octave band spans two steps of 1/24 octave, so band 77 starts at 2 * 77 + 2 = 156,
    // and 156 - 132 gives 24. The three omegas are those two steps plus one.
    EXPECT_EQ(band.firstBandIndex, 2 * 77 + 2 - 132);
    EXPECT_EQ(band.bandsPerOctave, 24);
    EXPECT_DOUBLE_EQ(strip.centerFrequency(), Tebik::Din::centerFrequency(5, 77));

    auto *types = child<QComboBox>(strip, "bandTypeBox");
    auto *bands = child<QComboBox>(strip, "bandSelectorBox");
    EXPECT_EQ(types->count(), 7);
    EXPECT_EQ(types->currentIndex(), 5);
    EXPECT_EQ(types->itemText(5), QStringLiteral("1/12 octave"));
    EXPECT_EQ(bands->currentIndex(), 77);
    EXPECT_EQ(bands->toolTip(), QStringLiteral("Input Signal"));
    auto *signal = child<QComboBox>(strip, "signalBox");
    EXPECT_EQ(signal->currentText(), QStringLiteral("Simulation Off"));
    EXPECT_EQ(signal->itemData(1).toInt(), 2);
    EXPECT_EQ(child<QPushButton>(strip, "modifyButton")->toolTip(), QStringLiteral("Modify Object <small>Alt</small>"));
    EXPECT_EQ(child<QPushButton>(strip, "zoomInButton")->property("blockPos").toString(), QStringLiteral("left"));
}

TEST_F(TopViewPlotControlTest, TheBandTableGivesCountAndFirstIndex)
{
    struct Case
    {
        int type;
        int band;
        int count;
        // The first index before 132 is taken off; the row of type 0 thus expects -132.
        int first;
    };
    // The counts are the band's width in 1/24 octave steps plus one: an octave (type 2) has 24 + 1
    // = 25, a third octave (type 3) 8 + 1 = 9. Type 9 does not exist and must give an empty set,
    // whose first index is not checked.
    const Case cases[] = {{0, 0, 241, 0},      {1, 2, 73, 168},     {2, 5, 25, 120}, {3, 10, 9, 80},
                          {4, 7, 5, 32},       {5, 77, 3, 156},     {6, 100, 2, 101}, {9, 4, 0, 4}};
    for (const Case &c : cases) {
        const Tebik::OctaveBandSet band = TopViewPlotControl::bandSetOf(c.type, c.band);
        EXPECT_EQ(int(band.omegas.size()), c.count) << c.type;
        if (c.count > 0) {
            EXPECT_EQ(band.firstBandIndex, c.first - 132) << c.type;
            EXPECT_EQ(band.bandsPerOctave, 24);
        }
    }
}

TEST_F(TopViewPlotControlTest, ANewBandTypeKeepsTheLastBandNotAboveTheFrequency)
{
    TopViewPlotControl strip(simulation, &canvas);
    auto *types = child<QComboBox>(strip, "bandTypeBox");
    auto *bands = child<QComboBox>(strip, "bandSelectorBox");
    QSignalSpy bandChanges(simulation, &Tebil::Simulation::frequencyBandChanged);
    // Read before the type changes, because the strip's frequency follows the chosen band.
    const double f = strip.centerFrequency();

    types->setCurrentIndex(Tebik::Din::ThirdOctave);
    // Changing the type also moves the band box to another index; the simulation must hear of the
    // final band alone, not of a step in between.
    EXPECT_EQ(bandChanges.count(), 1) << "one new band for the new type";
    const int third = bands->currentIndex();
    // Together the two checks pin the choice: this band's centre is at or below the old frequency
    // and the next one's is above it.
    EXPECT_LE(Tebik::Din::centerFrequency(3, third), f);
    EXPECT_GT(Tebik::Din::centerFrequency(3, third + 1), f);
    // Third octave bands start eight steps apart, so band 10 would start at 80 - 132 = -52.
    EXPECT_EQ(firstIndex(simulation), 8 * third - 132);
    EXPECT_EQ(simulation->frequencyBand().omegas.size(), 9u);

    bands->setCurrentIndex(third + 2);
    EXPECT_EQ(firstIndex(simulation), 8 * (third + 2) - 132);
    EXPECT_DOUBLE_EQ(strip.centerFrequency(), Tebik::Din::centerFrequency(3, third + 2));

    types->setCurrentIndex(Tebik::Din::Broadband);
    EXPECT_EQ(bands->currentIndex(), 0);
    EXPECT_EQ(simulation->frequencyBand().omegas.size(), 241u);
}

TEST_F(TopViewPlotControlTest, TheSignalBoxSwitchesTheSimulationAndFollowsIt)
{
    TopViewPlotControl strip(simulation, &canvas);
    auto *signal = child<QComboBox>(strip, "signalBox");
    // The box must start at off, or choosing index 1 would be no change and would signal nothing.
    ASSERT_FALSE(simulation->isActive());
    signal->setCurrentIndex(1);
    EXPECT_TRUE(simulation->isActive());
    signal->setCurrentIndex(0);
    EXPECT_FALSE(simulation->isActive());

    simulation->setActive(true);
    // The items carry their own data, 1 for off and 2 for on, which is one more than their index.
    EXPECT_EQ(signal->currentData().toInt(), 2);
    EXPECT_EQ(signal->currentText(), QStringLiteral("Simulation On"));
    simulation->setActive(false);
    EXPECT_EQ(signal->currentData().toInt(), 1);
}

TEST_F(TopViewPlotControlTest, TheModeButtonsAreExclusiveAndAnnounceOnce)
{
    TopViewPlotControl strip(simulation, &canvas);
    auto *move = child<QPushButton>(strip, "moveButton");
    auto *modify = child<QPushButton>(strip, "modifyButton");
    auto *select = child<QPushButton>(strip, "selectButton");
    QSignalSpy modes(&strip, &TopViewPlotControl::modeChanged);
    // Returns the modes announced since the last call and empties the spy, so each expectation
    // sees just the signals of the step before it.
    const auto announced = [&] {
        QList<int> list;
        for (const auto &args : modes)
            list.append(args.first().value<UiMode>());
        modes.clear();
        return list;
    };

    move->setChecked(true);
    EXPECT_EQ(announced(), QList<int>{1});
    // Checking this button unchecks the move button, which toggles as well; that must not slip in
    // a 0 before the 2.
    modify->setChecked(true);
    EXPECT_EQ(announced(), QList<int>{2}) << "once, with the new mode";
    EXPECT_FALSE(move->isChecked());
    // The checked button can be released, which leaves no mode button down and means Default. An
    // exclusive QButtonGroup would refuse this.
    modify->setChecked(false);
    EXPECT_EQ(announced(), QList<int>{0});

    // A mode set from code takes the same path outward as a button: one announcement, and the
    // buttons follow. Default has no button of its own, so setting it releases the select button.
    strip.setMode(Tebil::Dad::Select);
    EXPECT_EQ(announced(), QList<int>{3});
    EXPECT_TRUE(select->isChecked());
    EXPECT_FALSE(move->isChecked() || modify->isChecked());
    EXPECT_EQ(strip.mode(), Tebil::Dad::Select);
    strip.setMode(Tebil::Dad::Default);
    EXPECT_EQ(announced(), QList<int>{0});
    EXPECT_FALSE(select->isChecked());

    QSignalSpy fit(&strip, &TopViewPlotControl::fitToScenarioRequested);
    QSignalSpy zoomIn(&strip, &TopViewPlotControl::zoomInRequested);
    QSignalSpy zoomOut(&strip, &TopViewPlotControl::zoomOutRequested);
    child<QPushButton>(strip, "fitToScenarioButton")->click();
    child<QPushButton>(strip, "zoomInButton")->click();
    child<QPushButton>(strip, "zoomOutButton")->click();
    EXPECT_EQ(fit.count() + zoomIn.count() + zoomOut.count(), 3);
    EXPECT_EQ(zoomIn.count(), 1);
}

/*!
 * Each way the strip lies is as wide as it says, each narrower than the one
 * before, and the strip takes the first that fits the room it is given:
 * folded twice, the three boxes lie above the zoom buttons and the mode
 * buttons beside them.
 */
TEST_F(TopViewPlotControlTest, TheStripFoldsIntoTheRoomItIsGiven)
{
    using Fold = TopViewPlotControl::Fold;
    TopViewPlotControl strip(simulation, &canvas);
    canvas.show();
    const QList<Fold> folds{Fold::OneRow, Fold::ModeButtonsBelow, Fold::ButtonsBelow};
    // Starts at the largest int so that the first fold passes the comparison; after that it holds
    // the width of the fold before.
    int wider = std::numeric_limits<int>::max();
    for (Fold fold : folds) {
        strip.setFold(fold);
        EXPECT_EQ(strip.fold(), fold);
        EXPECT_EQ(strip.width(), strip.widthIn(fold)) << int(fold);
        EXPECT_LT(strip.width(), wider) << int(fold);
        wider = strip.width();
        // A room of exactly the fold's width is enough. As the widths shrink from fold to fold,
        // the earlier ones do not fit there, so this one is the first that does.
        EXPECT_EQ(strip.foldFor(strip.widthIn(fold)), fold);
    }
    EXPECT_EQ(strip.foldFor(strip.widthIn(Fold::ButtonsBelow) - 1), Fold::ButtonsBelow) << "the narrowest where none fits";

    strip.setFold(Fold::ButtonsBelow);
    // Gives a control's rectangle in the strip's coordinates, so that controls with different
    // parents can be compared. mapTo needs the strip to be an ancestor of the control.
    const auto place = [&strip](const char *name) {
        const QWidget *widget = child<QWidget>(strip, name);
        return QRect(widget->mapTo(&strip, QPoint(0, 0)), widget->size());
    };
    EXPECT_LT(place("signalBox").bottom(), place("zoomInButton").top());
    EXPECT_EQ(place("moveButton").top(), place("zoomInButton").top());
    EXPECT_GT(place("moveButton").left(), place("fitToScenarioButton").right());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: with a spacing of 6, a
    // button ending at pixel 99 has its neighbour at 106, a difference of 7.
    EXPECT_LE(place("moveButton").left() - place("fitToScenarioButton").right(),
              strip.layout()->spacing() + 1)
        << "the mode buttons keep to the zoom buttons";
    EXPECT_EQ(place("zoomInButton").left(), place("signalBox").left());
}

} // namespace
