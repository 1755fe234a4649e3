/*
 * Types into spin boxes key by key and checks what the range clamp makes of numbers beyond the
 * range: the end of the range is shown, and a tool tip says so. The clamp is an event filter on
 * the application, installed by the fixture, so the boxes need no change of their own. Small
 * factories build the boxes, and a form gives them an active window, without which they would get
 * no keyboard focus. Value, text and tip are checked separately, because with keyboard tracking
 * off, or with a bare frequency, the text reaches the end before the value does. The last test
 * follows the clamped number from a table cell's editor into the model.
 */
#include "testutil.h"
#include "typeinto.h"
#include "waituntil.h"

#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/inputs/spinboxrangeclamp.h"
#include "tebik/widgets/tables/fancytabledelegate.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <cstdlib>
#include <functional>

using Tebik::FrequencyDoubleSpinBox;

namespace {

// Starts at 3, a value no typed case expects, so a box that ignored the keys is noticed. One
// decimal is allowed, which matters for input such as 4.55.
QDoubleSpinBox *gain(QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(-20, 20);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" dB"));
    box->setValue(3);
    return box;
}

// Uses the project's own spin box class, handed back as a plain QSpinBox, to show that the clamp
// works on a subclass too.
QSpinBox *humidity(QWidget *parent)
{
    auto *box = new Tebik::CautiousSpinBox(parent);
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(40);
    return box;
}

QSpinBox *integer(QWidget *parent, int minimum, int maximum, int start)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(start);
    return box;
}

// With wrapping, stepping past 359 goes on at 0. Typing must not wrap: 400 ends at 359, not at 40
// or 0.
QSpinBox *wrappingDegrees(QWidget *parent)
{
    QSpinBox *box = integer(parent, 0, 359, 10);
    box->setWrapping(true);
    box->setSuffix(QStringLiteral("°"));
    return box;
}

QDoubleSpinBox *angle(QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(0, 90);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral("°"));
    box->setValue(10);
    return box;
}

FrequencyDoubleSpinBox *frequency(QWidget *parent, bool kiloWhileEditing)
{
    auto *box = new FrequencyDoubleSpinBox(false, parent);
    // The locale is fixed so that the decimal point and the expected texts do not depend on the
    // machine's settings.
    box->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    box->setRange(20, 20000);
    // Decides the unit in which the box is edited and so how a bare number is read: with true, 30
    // means 30 kHz, and with false, 30 Hz.
    box->setKiloWhileEditing(kiloWhileEditing);
    box->setValue(1000);
    return box;
}

// QAbstractSpinBox has no value(), so the concrete type is looked up. The box must be a
// QDoubleSpinBox or a QSpinBox, or a subclass of one; the second cast is used without a check.
double valueOf(const QAbstractSpinBox *box)
{
    if (const auto *floating = qobject_cast<const QDoubleSpinBox *>(box))
        return floating->value();
    return qobject_cast<const QSpinBox *>(box)->value();
}

//! A window with the box under test and a line edit to take the focus.
struct Form
{
    Form()
        : other(&window)
    {
        window.resize(300, 120);
        other.move(0, 60);
        window.show();
        window.activateWindow();
        // Focus and key events depend on the window being active, which the window system grants
        // with some delay.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Declared before the line edit, which takes its address as parent. Members are destroyed in
    // reverse, so the line edit goes first and is not deleted a second time by its parent.
    QWidget window;
    QLineEdit other;
};

//! The clamp on the application, as the programs install it, for one test.
class SpinBoxRangeClampTest : public ::testing::Test
{
protected:
    // A filter on the application sees events before the widgets they are meant for. The clamp is
    // already constructed when this body runs, and Qt drops the filter when it is destroyed with
    // the fixture.
    SpinBoxRangeClampTest() { QApplication::instance()->installEventFilter(&clamp); }
    Tebik::SpinBoxRangeClamp clamp;
};

} // namespace

// Numbers that further digits could still bring into range are left alone. In 10..20 a typed 1 may
// become 15, so no tip appears, and Return brings back the old value. A typed -2 cannot get there
// by more digits, so it goes to 10 at once. For frequencies a unit counts as well: 25 is fine in
// Hz, but 25 kHz is 25000 and ends at 20000.
TEST_F(SpinBoxRangeClampTest, TypedBeyondTheRangeTakesTheEndAndSaysSo)
{
    struct Case
    {
        const char *box;
        // Wraps factories with different return types, since pointers to both kinds of box convert
        // to the common base.
        std::function<QAbstractSpinBox *(QWidget *)> make;
        const char *keys;
        double value;
        const char *text; // once Return has been pressed
        const char *tip;  // after the keys, before Return; none where the keys are taken or refused as ever
    };
    // In the gain box the 4 of 40 is still in range and the 0 takes it past 20, so the end is
    // shown at that key. The extra 0 of 400 changes nothing more. Keys the box itself refuses get
    // no tip: the x in 4x, the second point in 4..5, and the second decimal in 4.55, where one is
    // allowed.
    const Case cases[] = {
        {"gain -20..20 dB", gain, "40", 20, "20.0 dB", "20.0 dB is the most this takes."},
        {"gain -20..20 dB", gain, "-40", -20, "-20.0 dB", "-20.0 dB is the least this takes."},
        {"gain -20..20 dB", gain, "400", 20, "20.0 dB", "20.0 dB is the most this takes."},
        {"gain -20..20 dB", gain, "4", 4, "4.0 dB", nullptr},
        {"gain -20..20 dB", gain, "-19.9", -19.9, "-19.9 dB", nullptr},
        {"gain -20..20 dB", gain, "4x", 4, "4.0 dB", nullptr},
        {"gain -20..20 dB", gain, "4..5", 4.5, "4.5 dB", nullptr},
        {"gain -20..20 dB", gain, "4.55", 4.5, "4.5 dB", nullptr},
        {"gain, comma decimals", [](QWidget *p) {
             QDoubleSpinBox *box = gain(p);
             // German uses a comma for decimals, so both the typed number and the tip have to
             // follow the box's locale.
             box->setLocale(QLocale(QLocale::German, QLocale::Germany));
             return box;
         },
         "-25,5", -20, "-20,0 dB", "-20,0 dB is the least this takes."},
        {"gain, keyboard tracking off", [](QWidget *p) {
             QDoubleSpinBox *box = gain(p);
             // Tracking off delays the value, not the display, so the tip still appears while
             // typing.
             box->setKeyboardTracking(false);
             return box;
         },
         "40", 20, "20.0 dB", "20.0 dB is the most this takes."},
        {"gain, read-only", [](QWidget *p) {
             QDoubleSpinBox *box = gain(p);
             // A read-only box takes no keys, so the value stays at 3 and there is nothing to
             // tell.
             box->setReadOnly(true);
             return box;
         },
         "40", 3, "3.0 dB", nullptr},
        // A suffix of blanks only, as table cells keep their numbers off the edge, leaves none in the sentence.
        {"Q 0.1..50, a blank after it", [](QWidget *p) {
             auto *box = new QDoubleSpinBox(p);
             box->setRange(0.1, 50);
             // Four decimals, so the least value appears as 0.1000, in the tip just as in the box.
             box->setDecimals(4);
             box->setSuffix(QStringLiteral(" "));
             box->setValue(1);
             return box;
         },
         "-5", 0.1, "0.1000 ", "0.1000 is the least this takes."},
        {"humidity 0..100 %", humidity, "150", 100, "100 %", "100 % is the most this takes."},
        {"humidity 0..100 %", humidity, "1500", 100, "100 %", "100 % is the most this takes."},
        {"humidity 0..100 %", humidity, "99", 99, "99 %", nullptr},
        {"10..20", [](QWidget *p) { return integer(p, 10, 20, 15); }, "1", 15, "15", nullptr},
        {"10..20", [](QWidget *p) { return integer(p, 10, 20, 15); }, "-2", 10, "10",
         "10 is the least this takes."},
        {"10..20", [](QWidget *p) { return integer(p, 10, 20, 15); }, "99999999999", 20, "20",
         "20 is the most this takes."},
        {"angle 0..90 degrees", angle, "-20", 0, "0.0°", "0.0° is the least this takes."},
        {"whole degrees 0..359, wrapping", wrappingDegrees, "-20", 0, "0°", "0° is the least this takes."},
        {"whole degrees 0..359, wrapping", wrappingDegrees, "400", 359, "359°", "359° is the most this takes."},
        {"channel #1..16", [](QWidget *p) {
             QSpinBox *box = integer(p, 1, 16, 2);
             // The prefix belongs to the shown number, so the tip names the end as #16.
             box->setPrefix(QStringLiteral("#"));
             return box;
         },
         "20", 16, "#16", "#16 is the most this takes."},
        {"level -1..100 with -1 off", [](QWidget *p) {
             QSpinBox *box = integer(p, -1, 100, 5);
             // QSpinBox shows this text in place of the number at its minimum. The tip uses the
             // same wording, so it says Off and not -1.
             box->setSpecialValueText(QStringLiteral("Off"));
             return box;
         },
         "-5", -1, "Off", "Off is the least this takes."},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "25000", 20000, "20000 Hz",
         "20000 Hz is the most this takes."},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "25 kHz", 20000, "20000 Hz",
         "20000 Hz is the most this takes."},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "-5", 20, "20 Hz",
         "20 Hz is the least this takes."},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "2k", 2000, "2000 Hz", nullptr},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "5", 1000, "1000 Hz", nullptr},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, ".5k", 500, "500 Hz", nullptr},
        {"frequency 20..20000 Hz", [](QWidget *p) { return frequency(p, false); }, "1.25 kHz", 1250, "1250 Hz",
         nullptr},
        {"frequency edited in kHz", [](QWidget *p) { return frequency(p, true); }, "1.2 KHZ", 1200, "1.2 kHz",
         nullptr},
        {"frequency edited in kHz", [](QWidget *p) { return frequency(p, true); }, "25k", 20000, "20 kHz",
         "20 kHz is the most this takes."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + ", typed " + c.keys);
        // Made anew for each case; the box is a child of its window and goes with it.
        Form form;
        QAbstractSpinBox *box = c.make(&form.window);
        box->show();
        box->setFocus();
        // Selects the number so that the first key replaces it instead of being inserted next to
        // it.
        box->selectAll();
        // Where the keys of the keyboard go.
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.keys));
        if (c.tip) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.tip));
        } else {
            // Just the clamp's own sentence is ruled out. Some other tool tip may be visible
            // without failing the case.
            EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().endsWith(QLatin1String("this takes.")))
                << QToolTip::text().toStdString();
        }
        // Confirms the input: an unfinished number is settled here, and the text is formatted with
        // decimals and unit.
        QTest::keyClick(box, Qt::Key_Return);
        // Compared up to rounding, as steps such as -19.9 have no exact binary form.
        EXPECT_DOUBLE_EQ(valueOf(box), c.value);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    }
}

/*!
 * A bare number in a frequency box lies beyond the range only once it is
 * confirmed, as a unit typed after it could still bring it in: Return shows
 * the end and says so, and the next Return takes it. A number in the range
 * is taken at the first Return.
 */
TEST_F(SpinBoxRangeClampTest, AFrequencyConfirmedBeyondTheRangeSaysSoBeforeItIsTaken)
{
    // Edited in kHz, 30 means 30000 and lies beyond 20000, but "30 Hz" is well inside the range.
    // That is why the bare number has to wait for Return. 2.5 becomes 2500 and is taken directly.
    const struct
    {
        const char *keys;
        bool kilo;
        const char *tip; // after the first Return
        double value;    // after the second
        const char *text;
    } cases[] = {
        {"30", true, "20 kHz is the most this takes.", 20000, "20 kHz"},
        {"2.5", true, nullptr, 2500, "2.5 kHz"},
        {"30 Hz", true, nullptr, 30, "30 Hz"},
        // Below the least, where more digits might have brought it in: left to the box, as in every other box.
        {"10", false, nullptr, 12500, "12500 Hz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.kilo ? " edited in kHz" : " edited in Hz"));
        Form form;
        FrequencyDoubleSpinBox *box = frequency(&form.window, c.kilo);
        // A starting value different from the cases' typed numbers. It reappears in the last case,
        // where 10 is below 20 and Return restores what was there before.
        box->setValue(12500);
        box->show();
        box->setFocus();
        box->selectAll();
        // Created after the value is set, so that the change to 12500 is not counted.
        QSignalSpy values(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
        QTest::keyClicks(box, QString::fromUtf8(c.keys));
        // While typing, no tip may appear yet, not even for 30 in kHz.
        EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().endsWith(QLatin1String("this takes.")))
            << "typed, " << QToolTip::text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
        if (c.tip) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text().toStdString(), c.tip);
            EXPECT_EQ(box->text().toStdString(), c.text) << "the end is shown before it is taken";
            // The first Return changes the text but not the value, so no signal has been sent.
            // This leaves the user a chance to correct the number.
            EXPECT_EQ(values.count(), 0);
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().endsWith(QLatin1String("this takes.")))
                << "confirmed, " << QToolTip::text().toStdString();
        }
        EXPECT_DOUBLE_EQ(box->value(), c.value);
        EXPECT_EQ(box->text().toStdString(), c.text);
        // Tool tips are shared by the whole application; one left open would be seen by the next
        // case's check for no tip.
        QToolTip::hideText();
    }
}

// Listeners of a box without tracking expect a value when the input is finished. The clamp may
// correct the text early but must not send the value early.
TEST_F(SpinBoxRangeClampTest, WithoutKeyboardTrackingTheEndIsOnlyTakenOnReturn)
{
    Form form;
    QDoubleSpinBox *box = gain(&form.window);
    box->setKeyboardTracking(false);
    box->show();
    QSignalSpy values(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("40"));
    // The text already stands at the end of the range while the count below is still 0.
    EXPECT_EQ(box->text(), QStringLiteral("20.0 dB"));
    EXPECT_EQ(values.count(), 0);
    QTest::keyClick(box, Qt::Key_Return);
    // Exactly one signal: the typed 40 is never sent, nor is the 20 sent twice.
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toDouble(), 20.0);
}

TEST_F(SpinBoxRangeClampTest, TheTipAppearsAtTheBox)
{
    Form form;
    QDoubleSpinBox *box = gain(&form.window);
    box->move(0, 0);
    box->show();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("40"));
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("20.0 dB is the most this takes."));
    // QToolTip gives no access to its widget, so it is looked up among the top-level windows by
    // the class name Qt uses for it.
    QWidget *tip = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    // Mapped to the screen, because the geometry of a top-level window such as the tip is in
    // screen coordinates.
    const QRect boxArea(box->mapToGlobal(QPoint()), box->size());
    // Right below the box, where the eyes are.
    EXPECT_LE(std::abs(tip->geometry().top() - boxArea.bottom()), 40) << tip->geometry().top();
    // 40 pixels of play allow for the offset at which tips are placed and for differences between
    // platforms.
    EXPECT_LE(std::abs(tip->geometry().left() - boxArea.left()), 40) << tip->geometry().left();
}

// Shows that the clamp also reaches editors a delegate creates on its own, and that what gets
// stored is the corrected number, not the typed one.
TEST_F(SpinBoxRangeClampTest, ACellEditorCommitsTheEndToTheModel)
{
    struct Case
    {
        const char *cell;
        double minimum;
        double maximum;
        // Passed on as the cell's Resolution role, next to the range and the suffix that describe
        // the cell.
        double resolution;
        const char *suffix;
        const char *keys;
        double stored;
    };
    const Case cases[] = {
        {"gain", -20, 20, 0.1, " dB", "40", 20},
        {"gain", -20, 20, 0.1, " dB", "-25", -20},
        {"gain", -20, 20, 0.1, " dB", "12.5", 12.5},
        {"frequency", 20, 20000, 1, " Hz", "25000", 20000},
        {"frequency", 20, 20000, 1, " Hz", "25 kHz", 20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cell) + ", typed " + c.keys);
        QStandardItemModel model(1, 1);
        QTableView view;
        view.setModel(&model);
        Tebik::FancyTableDelegate delegate(&view);
        view.setItemDelegate(&delegate);
        const QModelIndex cell = model.index(0, 0);
        // The value and the roles describing the cell are in place before edit() opens the editor.
        // The stored 1.0 differs from each expected result, so a missing commit shows up.
        model.setData(cell, 1.0, Qt::EditRole);
        model.setData(cell, QStringLiteral("scalar"), Tebik::CellKind);
        model.setData(cell, c.minimum, Tebik::Minimum);
        model.setData(cell, c.maximum, Tebik::Maximum);
        model.setData(cell, c.resolution, Tebik::Resolution);
        model.setData(cell, QString::fromLatin1(c.suffix), Tebik::Suffix);
        view.resize(400, 200);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setCurrentIndex(cell);
        view.edit(cell);
        // Item views make their editors children of the viewport, so the open editor is found
        // there.
        auto *editor = view.viewport()->findChild<QAbstractSpinBox *>();
        ASSERT_NE(editor, nullptr);
        ZuvTest::typeInto(editor, QString::fromLatin1(c.keys));
        // The view deletes its editor later, through the event loop, hence the wait. The model is
        // read after that, when the commit is through.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return !view.viewport()->findChild<QAbstractSpinBox *>(); }, 5000))
            << "the editor closes";
        EXPECT_DOUBLE_EQ(model.data(cell, Qt::EditRole).toDouble(), c.stored);
    }
}

