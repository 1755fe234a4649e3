// The crossover point editor on the working preset of a real Designer model:
// its form, the locks and what they enable, the order rules of both sides,
// and how it follows the point to other outputs.
#include "crossovereditorfixture.h"
#include "typeinto.h"

#include "zuv/designer/crossover/crossovercontrol.h"

#include "tebil/designer/filterordermodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/preset/tree/dpreset.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace CrossoverEditorTest;
using DesignerTest::addr;

namespace {

// Holds one editor on crossover point 0 of the base fixture's preset. The tests change either
// side, the preset through set() or the widgets through clicks and setValue(), and then check the
// other side through value() or the widget state.
class CrossoverControls : public CrossoverEditorTest::CrossoverEditorTest
{
protected:
    void SetUp() override
    {
        CrossoverEditorTest::SetUp();
        // Built after the base SetUp because the constructor needs the preset. No refresh()
        // happens here: a test sees the freshly constructed state until it calls refresh() itself,
        // and the first test depends on that.
        control = std::make_unique<CrossoverControl>(&preset(), 0);
    }
    void TearDown() override
    {
        // The editor was given the address of the preset, so it has to go before the base TearDown
        // runs.
        control.reset();
        CrossoverEditorTest::TearDown();
    }

    // Searches only below the fixture's own control. A test that builds a second editor has to
    // search that one directly.
    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(control.get(), name);
    }
    QDoubleSpinBox *frequency() const { return child<QDoubleSpinBox>("frequencyDoubleSpinBox"); }
    QComboBox *order() const { return child<QComboBox>("orderComboBox"); }
    // Reads the item flags from the order model rather than from the combo box. Row 0 stands for
    // order 1, so enabled rows 1 and 3 come back as the orders 2 and 4.
    QList<int> enabledOrders() const
    {
        QList<int> orders;
        const FilterOrderModel *model = control->orderModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->flags(model->index(row)) & Qt::ItemIsEnabled)
                orders << row + 1;
        }
        return orders;
    }

    std::unique_ptr<CrossoverControl> control;
};

} // namespace

// Checks the editor as constructed. The title still has x and y in place of output names, as
// nothing has been read for display before the first refresh().
TEST_F(CrossoverControls, StartsWithEveryEditorDisabledAndEveryLockOpen)
{
    EXPECT_EQ(control->objectName(), "CrossoverControl");
    EXPECT_EQ(control->title(), QString::fromUtf8("Crossover x ↔ y"));
    for (const char *name : {"frequencyDoubleSpinBox", "characteristicComboBox", "orderComboBox", "overlapRatioBox"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"frequencyLockButton", "characteristicLockButton", "orderLockButton"}) {
        QPushButton *button = child<QPushButton>(name);
        EXPECT_TRUE(button->isCheckable()) << name;
        EXPECT_FALSE(button->isChecked()) << name;
        EXPECT_EQ(button->maximumWidth(), 24) << name;
    }
    QStringList characteristics;
    for (int i = 0; i < child<QComboBox>("characteristicComboBox")->count(); ++i)
        characteristics << child<QComboBox>("characteristicComboBox")->itemText(i);
    EXPECT_EQ(characteristics, QStringList({"Critical", "Bessel", "Butterworth", "Linkwitz-Riley"}));
    EXPECT_EQ(child<QLabel>("frequencyLabel")->buddy(), frequency());
    EXPECT_EQ(child<QLabel>("orderLabel")->buddy(), order());
    EXPECT_EQ(child<QFormLayout>("formLayout")->rowCount(), 4);
}

TEST_F(CrossoverControls, ShowsThePointBetweenItsOutputsAfterARefresh)
{
    set("/device/output[0]/crossover-fir/frequency[1]", 1800.0);
    control->refresh();
    EXPECT_EQ(control->title(), QString::fromUtf8("Crossover Out 1↔Out 2"));
    // Output indices count from 0 while the title counts from 1: index 0 is shown as Out 1.
    EXPECT_EQ(control->outputIndex(0), 0);
    EXPECT_EQ(control->outputIndex(1), 1);
    EXPECT_EQ(control->outputAddr(1), DesignerTest::addr("/device/output[1]"));
    // The default locks all three values: the editors open.
    EXPECT_TRUE(child<QPushButton>("frequencyLockButton")->isChecked());
    EXPECT_TRUE(frequency()->isEnabled());
    EXPECT_TRUE(order()->isEnabled());
    EXPECT_EQ(frequency()->value(), 1800.0);
}

// The point lies between two outputs, so its frequency is stored twice: as frequency[1] of output
// 0 and as frequency[0] of output 1. The lock decides whether these two may differ.
TEST_F(CrossoverControls, LockingTheFrequencyEnablesItsBoxAndJoinsBothCutOffs)
{
    control->refresh();
    // The lock is closed after the refresh, so this first click opens it and the second one
    // further down closes it again.
    child<QPushButton>("frequencyLockButton")->click();
    EXPECT_FALSE(value("/device/xover-lock[0]/frequency-locked").toBool());
    EXPECT_FALSE(frequency()->isEnabled());

    set("/device/output[0]/crossover-fir/frequency[1]", 1500.0);
    set("/device/output[1]/crossover-fir/frequency[0]", 2500.0);
    // Makes sure that the open lock really lets the sides differ, here 1500 against 2500. If they
    // were still joined, the equality check after locking would pass without proving anything.
    ASSERT_EQ(value("/device/output[1]/crossover-fir/frequency[0]").toDouble(), 2500.0);

    child<QPushButton>("frequencyLockButton")->click();
    EXPECT_TRUE(value("/device/xover-lock[0]/frequency-locked").toBool());
    EXPECT_TRUE(frequency()->isEnabled());
    // Compares the two sides only with each other, so the test does not fix which of the two
    // frequencies wins when the lock closes.
    EXPECT_EQ(value("/device/output[0]/crossover-fir/frequency[1]"),
              value("/device/output[1]/crossover-fir/frequency[0]"));

    // While locked, the editor sets both outputs.
    frequency()->setValue(3000.0);
    EXPECT_EQ(value("/device/output[0]/crossover-fir/frequency[1]").toDouble(), 3000.0);
    EXPECT_EQ(value("/device/output[1]/crossover-fir/frequency[0]").toDouble(), 3000.0);
}

TEST_F(CrossoverControls, KeepsItsFrequencyBetween50HzAnd20kHz)
{
    control->refresh();
    EXPECT_EQ(frequency()->minimum(), 50.0);
    EXPECT_EQ(frequency()->maximum(), 20000.0);
    EXPECT_EQ(frequency()->singleStep(), 10.0);
    // One decimal for the half hertz the preset keeps a crossover frequency in.
    EXPECT_EQ(frequency()->decimals(), 1);
    // The spin box limits the value to its range before it reaches the preset: 25000 is stored as
    // 20000, and 20 below is stored as 50.
    frequency()->setValue(25000.0);
    EXPECT_EQ(value("/device/output[0]/crossover-fir/frequency[1]").toDouble(), 20000.0);
    frequency()->setValue(20.0);
    EXPECT_EQ(value("/device/output[0]/crossover-fir/frequency[1]").toDouble(), 50.0);
}

TEST_F(CrossoverControls, ItsFrequencyTakesKilohertzAsTyped)
{
    control->refresh();
    ASSERT_TRUE(frequency()->isEnabled());
    struct Case
    {
        const char *typed;
        double value;
        const char *shown;
    };
    // Taken to the half hertz the preset keeps.
    for (const Case &c : {Case{"2.2695 kHz", 2269.5, "2269.5 Hz"}, Case{"1.5k", 1500, "1500 Hz"},
                          Case{"900 Hz", 900, "900 Hz"}, Case{"1250", 1250, "1250 Hz"},
                          Case{"2269.5", 2269.5, "2269.5 Hz"}, Case{"2269.7", 2269.5, "2269.5 Hz"}}) {
        SCOPED_TRACE(c.typed);
        // Moves the box away from the last result, to a value that no case expects. The last two
        // cases both expect 2269.5, so without this step the final one would pass even if typing
        // did nothing.
        frequency()->setValue(2500.0);
        ZuvTest::typeInto(frequency(), QString::fromLatin1(c.typed));
        EXPECT_EQ(value("/device/output[0]/crossover-fir/frequency[1]").toDouble(), c.value);
        // The text is always given back in Hz, whatever unit was typed, and a whole number loses
        // its decimal: "1.5k" is shown as "1500 Hz".
        EXPECT_EQ(frequency()->text().toStdString(), c.shown);
    }
}

TEST_F(CrossoverControls, StoresTheOrderOneAboveItsRow)
{
    set("/device/output[0]/crossover-fir/order[1]", 4);
    control->refresh();
    // Order 4 sits in row 3, and at 6 dB per octave for each order it reads 24 dB/Oct. The other
    // way round, choosing row 5 below stores order 6.
    EXPECT_EQ(order()->currentIndex(), 3);
    EXPECT_EQ(order()->currentText(), "24 dB/Oct");
    order()->setCurrentIndex(5);
    EXPECT_EQ(value("/device/output[0]/crossover-fir/order[1]").toInt(), 6);
}

TEST_F(CrossoverControls, OffersTheOrdersThatTheCharacteristicsOfBothSidesAllow)
{
    // Unlocked, so that the two sides can differ.
    set("/device/xover-lock[0]/characteristic-locked", false);
    control->refresh();
    set("/device/output[0]/crossover-fir/characteristic[1]", 2);
    set("/device/output[1]/crossover-fir/characteristic[0]", 3);
    QList<int> even;
    for (int o = 2; o <= 16; o += 2)
        even << o;
    // Only orders that suit both sides stay enabled. Characteristic 2 on one side and 3 on the
    // other leave the even orders from 2 to 16. Both values were set after the refresh, so the
    // model has to follow the preset by itself.
    EXPECT_EQ(enabledOrders(), even);

    set("/device/output[1]/crossover-fir/characteristic[0]", 2);
    set("/device/output[0]/crossover-fir/characteristic[1]", 1);
    // With 2 and 1 the odd orders return, but the list now ends at 10.
    EXPECT_EQ(enabledOrders(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(CrossoverControls, EnablesTheOverlapRatioOnlyWhileCompensationIsActive)
{
    set("/device/xover-lock[0]/overlap-active", false);
    control->refresh();
    QDoubleSpinBox *ratio = child<QDoubleSpinBox>("overlapRatioBox");
    EXPECT_FALSE(ratio->isEnabled());
    EXPECT_EQ(ratio->minimum(), 0.0);
    EXPECT_EQ(ratio->maximum(), 1.0);
    EXPECT_DOUBLE_EQ(ratio->singleStep(), 0.1);

    // The click must reach the preset as well as the widget: it stores the active flag and opens
    // the ratio box, which then writes its own value.
    child<QPushButton>("overlapActiveButton")->click();
    EXPECT_TRUE(value("/device/xover-lock[0]/overlap-active").toBool());
    EXPECT_TRUE(ratio->isEnabled());
    ratio->setValue(0.7);
    EXPECT_DOUBLE_EQ(value("/device/xover-lock[0]/overlap-ratio").toDouble(), 0.7);
}

TEST_F(CrossoverControls, TheGreyedOverlapRatioSaysWhy)
{
    QDoubleSpinBox *ratio = child<QDoubleSpinBox>("overlapRatioBox");
    QPushButton *active = child<QPushButton>("overlapActiveButton");
    // The closing false pass checks that the reason comes back after an active phase, not just
    // that it is there at the start.
    for (const bool on : {false, true, false}) {
        set("/device/xover-lock[0]/overlap-active", on);
        control->refresh();
        SCOPED_TRACE(on ? "active" : "inactive");
        ASSERT_EQ(ratio->isEnabled(), on);
        const QString tip = ratio->toolTip();
        EXPECT_TRUE(tip.contains(QLatin1String("Distribution Ratio"))) << tip.toStdString();
        EXPECT_EQ(tip.contains(QLatin1String("Greyed while")), !on) << tip.toStdString();
        // The reason names the button that ends it.
        if (!on) {
            EXPECT_TRUE(tip.contains(active->toolTip())) << tip.toStdString();
        }
    }
}

TEST_F(CrossoverControls, FollowsItsPointWhenAnOutputIsInsertedInFront)
{
    set("/device/output[0]/crossover-fir/frequency[1]", 1200.0);
    // The second point exists only once there are three outputs.
    CrossoverControl second(&preset(), 1);
    // The second editor is built and refreshed while its point does not exist yet, so it has to
    // pick the point up once the rules create it.
    second.refresh();
    control->refresh();
    ASSERT_EQ(control->title(), QString::fromUtf8("Crossover Out 1↔Out 2"));

    // What the tabs do to add an output: the rules then rebuild the points.
    Tebil::insertPhysicalOutput(preset(), -1);
    Tebil::refreshOutputInputTypes(preset());
    Tebil::updateDerivedPresetValues(preset());
    // Confirms the starting point for the checks below: after the insertion, point 1 joins outputs
    // 1 and 2, counted from 0, which the title shows as Out 2 and Out 3.
    ASSERT_EQ(value("/device/xover-lock[1]/output-map[0]").toInt(), 1);
    ASSERT_EQ(value("/device/xover-lock[1]/output-map[1]").toInt(), 2);

    // At once, through the value watcher, without a refresh by the tab.
    EXPECT_EQ(second.title(), QString::fromUtf8("Crossover Out 2↔Out 3"));
    EXPECT_EQ(second.outputIndex(0), 1);
    auto *shifted = second.findChild<QDoubleSpinBox *>(QStringLiteral("frequencyDoubleSpinBox"));
    // The 1200 Hz was set on output 0. The new output in front moves that output to index 1, and
    // its frequency goes with it.
    EXPECT_EQ(shifted->value(), 1200.0);
    // The editor now writes the shifted output.
    shifted->setValue(1400.0);
    EXPECT_EQ(value("/device/output[1]/crossover-fir/frequency[1]").toDouble(), 1400.0);
}

TEST_F(CrossoverControls, FollowsAMovedOutputMap)
{
    // The map is pointed at output 2 below, so a third output has to exist first.
    Tebil::appendPhysicalOutput(preset());
    set("/device/output[1]/crossover-fir/order[1]", 6);
    control->refresh();
    set("/device/xover-lock[0]/output-map[1]", 2);
    set("/device/xover-lock[0]/output-map[0]", 1);
    EXPECT_EQ(control->title(), QString::fromUtf8("Crossover Out 2↔Out 3"));
    // Order 6 was stored on output 1, which is now the first side of the point, so row 5 shows
    // that the values follow the map along with the title.
    EXPECT_EQ(order()->currentIndex(), 5);
}

TEST_F(CrossoverControls, ReadsAMissingPointAsOutputsZeroAndZero)
{
    // Index 4 lies far beyond the points this preset has. Both map entries then read as 0, so the
    // input type is taken from output 0.
    CrossoverControl missing(&preset(), 4);
    EXPECT_EQ(missing.outputIndex(0), 0);
    EXPECT_EQ(missing.outputIndex(1), 0);
    EXPECT_EQ(missing.inputType(), value("/device/output[0]/inputtype").toInt());
}
