#include "testutil.h"
#include "typeinto.h"

#include "tebik/widgets/inputs/frequencydoublespinbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using Tebik::FrequencyDoubleSpinBox;

namespace {

struct FrequencyBox
{
    explicit FrequencyBox(bool kilo)
        : box(kilo, &window)
        , other(&window)
    {
        box.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        box.setRange(10, 24000);
        other.move(0, 40);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other.setFocus();
    }
    QWidget window;
    FrequencyDoubleSpinBox box;
    QLineEdit other;
};

//! A frequency typed into a box that showed 1000 Hz, and the text it then shows.
struct TypedCase
{
    bool kilo;
    const char *typed;
    double value;
    const char *shown; // while the box keeps the focus, then once left
    const char *left;
    bool kiloWhileEditing = false;
};

void expectTakenAsTyped(const TypedCase &c, double resolution)
{
    SCOPED_TRACE(c.typed);
    FrequencyBox f(c.kilo);
    f.box.setResolution(resolution);
    f.box.setKiloWhileEditing(c.kiloWhileEditing);
    f.box.setValue(1000);
    ZuvTest::typeInto(&f.box, QString::fromLatin1(c.typed));
    EXPECT_EQ(f.box.value(), c.value);
    EXPECT_EQ(f.box.text(), QString::fromLatin1(c.shown));
    f.other.setFocus();
    EXPECT_EQ(f.box.text(), QString::fromLatin1(c.left));
}

} // namespace

TEST(FrequencyDoubleSpinBox, KiloDisplayWhileUnfocused)
{
    FrequencyBox f(true);
    EXPECT_FALSE(f.box.keyboardTracking());
    EXPECT_EQ(f.box.decimals(), 0);
    struct Case
    {
        double value;
        const char *text;
    };
    for (const Case &c : {Case{999, "999 Hz"}, Case{1000, "1 kHz"}, Case{12500, "12.5 kHz"}, Case{10, "10 Hz"},
                          Case{23456, "23.456 kHz"}}) {
        f.box.setValue(c.value);
        EXPECT_EQ(f.box.text(), QString::fromLatin1(c.text)) << c.value;
    }

    f.box.setValue(12500);
    f.box.setFocus();
    ASSERT_TRUE(f.box.hasFocus());
    EXPECT_EQ(f.box.text(), QStringLiteral("12500 Hz"));
    f.other.setFocus();
    EXPECT_EQ(f.box.text(), QStringLiteral("12.5 kHz"));
}

TEST(FrequencyDoubleSpinBox, HertzAlwaysWithoutKiloDisplay)
{
    FrequencyBox f(false);
    f.box.setValue(12500);
    EXPECT_EQ(f.box.text(), QStringLiteral("12500 Hz"));
}

TEST(FrequencyDoubleSpinBox, StepFollowsTheDecade)
{
    const FrequencyDoubleSpinBox fresh(true);
    EXPECT_EQ(fresh.singleStep(), 1.0);
    FrequencyBox f(true);
    struct Case
    {
        double value;
        double step;
    };
    for (const Case &c : {Case{99, 5}, Case{100, 10}, Case{199, 10}, Case{200, 20}, Case{999, 50}, Case{1000, 100},
                          Case{4999, 200}, Case{9999, 500}, Case{10000, 1000}, Case{24000, 1000}}) {
        f.box.setValue(c.value);
        EXPECT_EQ(f.box.singleStep(), c.step) << c.value;
    }
    // Stepping with the keyboard follows the table too: 95 + 5, then + 10.
    f.box.setValue(95);
    f.box.setFocus();
    QTest::keyClick(&f.box, Qt::Key_Up);
    EXPECT_EQ(f.box.value(), 100.0);
    QTest::keyClick(&f.box, Qt::Key_Up);
    EXPECT_EQ(f.box.value(), 110.0);
}

TEST(FrequencyDoubleSpinBox, TakesHertzAndKilohertzAsTyped)
{
    // Hertz while it is edited: a bare number is in hertz, one with "k" or "kHz" in kilohertz; rounded to the
    // box's whole hertz.
    const TypedCase cases[] = {
        {false, "2.2695 kHz", 2270, "2270 Hz", "2270 Hz"},
        {false, "2.2695k", 2270, "2270 Hz", "2270 Hz"},
        {false, "2.2694 KHZ", 2269, "2269 Hz", "2269 Hz"},
        {false, "2.25khz", 2250, "2250 Hz", "2250 Hz"},
        {false, "0.5 k", 500, "500 Hz", "500 Hz"},
        {false, "2269 Hz", 2269, "2269 Hz", "2269 Hz"},
        {false, "2269hz", 2269, "2269 Hz", "2269 Hz"},
        {false, "2269", 2269, "2269 Hz", "2269 Hz"},
        {false, "440.4", 440, "440 Hz", "440 Hz"},
        {false, "xyz", 1000, "1000 Hz", "1000 Hz"},
        {true, "2.5k", 2500, "2500 Hz", "2.5 kHz"},
        {true, "2500", 2500, "2500 Hz", "2.5 kHz"},
        {true, "12.345 kHz", 12345, "12345 Hz", "12.345 kHz"},
        {true, "999", 999, "999 Hz", "999 Hz"},
    };
    for (const TypedCase &c : cases)
        expectTakenAsTyped(c, 1);
}

TEST(FrequencyDoubleSpinBox, KeepsTheHalfHertzItsResolutionAllows)
{
    // Kept in half hertz: what is typed goes to the nearest half, a whole value shows no ".0".
    const TypedCase cases[] = {
        {false, "2.2695 kHz", 2269.5, "2269.5 Hz", "2269.5 Hz"},
        {false, "2269.5", 2269.5, "2269.5 Hz", "2269.5 Hz"},
        {false, "2269.7 Hz", 2269.5, "2269.5 Hz", "2269.5 Hz"},
        {false, "2269.8", 2270, "2270 Hz", "2270 Hz"},
        {false, "2.2692k", 2269, "2269 Hz", "2269 Hz"},
        {false, "10.5", 10.5, "10.5 Hz", "10.5 Hz"},
        {true, "2.2695k", 2269.5, "2269.5 Hz", "2.2695 kHz"},
        {true, "999.5", 999.5, "999.5 Hz", "999.5 Hz"},
        {true, "23999.5 Hz", 23999.5, "23999.5 Hz", "23.9995 kHz"},
        {false, "2.2695", 2269.5, "2.2695 kHz", "2.2695 kHz", true},
        {false, "12.5", 12500, "12.5 kHz", "12.5 kHz", true},
    };
    for (const TypedCase &c : cases)
        expectTakenAsTyped(c, 0.5);

    // A number confirmed beyond the range takes its nearest end, in the unit the box edits in.
    const TypedCase beyond[] = {
        {false, "30", 24000, "24 kHz", "24 kHz", true},
        {false, "440.5", 24000, "24 kHz", "24 kHz", true},
        {false, "25000", 24000, "24000 Hz", "24000 Hz"},
        {true, "0.005 kHz", 10, "10 Hz", "10 Hz"},
    };
    for (const TypedCase &c : beyond)
        expectTakenAsTyped(c, 0.5);
    {
        // The EQ tables' editors correct to the nearest value, where the spin box alone would give the least.
        FrequencyBox nearest(false);
        nearest.box.setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        nearest.box.setKiloWhileEditing(true);
        nearest.box.setValue(1000);
        ZuvTest::typeInto(&nearest.box, QStringLiteral("30"));
        EXPECT_EQ(nearest.box.value(), 24000);
    }

    // A value given to the box keeps its half too, and a step of none changes nothing.
    FrequencyBox f(false);
    f.box.setResolution(0.5);
    f.box.setResolution(0);
    EXPECT_EQ(f.box.resolution(), 0.5);
    f.box.setValue(440.5);
    EXPECT_EQ(f.box.value(), 440.5);
    EXPECT_EQ(f.box.text(), QStringLiteral("440.5 Hz"));
}

TEST(FrequencyDoubleSpinBox, AsWideAsItsWidestText)
{
    // Of the range's ends "24 kHz" is the short one: a step below, "23.999 kHz" is the widest the box shows.
    for (bool kiloWhileEditing : {false, true}) {
        SCOPED_TRACE(kiloWhileEditing);
        FrequencyBox f(false);
        f.box.setKiloWhileEditing(kiloWhileEditing);
        f.box.setValue(23999);
        f.box.resize(f.box.sizeHint());
        const auto *edit = f.box.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const int needed = edit->fontMetrics().horizontalAdvance(f.box.text());
        EXPECT_GE(edit->contentsRect().width() - 4, needed) << f.box.text().toStdString();
    }
}
