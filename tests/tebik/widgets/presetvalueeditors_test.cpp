/*
 * Drives the preset value editors for delays and colours from both sides: values set by call,
 * typed or clicked, then read back from the inner boxes, the tool tips and the valueChanged
 * signal. The sample-based delay editor reports a value set by call, while the 192-per-millisecond
 * editor and the colour button stay silent until the user edits. Tests that type show and activate
 * a window first, since key input needs focus. The figures rest on 48 kHz and sound at about 343
 * m/s unless a test changes them.
 */
#include "testutil.h"
#include "typeinto.h"
#include "waituntil.h"

#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/prompt.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QTest>

using namespace Tebik;

namespace {

using ZuvTest::typeInto;

// One run of the parameterised test: the step mode, the count passed to setValue and the count
// both the box and numericValue must give back. The name becomes part of the test's name.
struct DelayCase {
    const char *name;
    bool singleSteps;
    int setValue;
    int expected;
};

class DelayEditorSteps : public ::testing::TestWithParam<DelayCase>
{
};

} // namespace

// A count given is shown as it is, odd or not, with or without single steps: made even, an odd delay read from
// a project showed one sample less than the project kept.
TEST_P(DelayEditorSteps, SetValueShowsTheCountAsGiven)
{
    const DelayCase c = GetParam();
    DelayEditor editor;
    editor.setRange(-4800, 4800);
    editor.setSingleSampleSteps(c.singleSteps);
    // Created after the range and step mode are set, so that the single signal counted below can
    // come from setValue alone.
    QSignalSpy emitted(&editor, &AbstractPresetValueEditor::valueChanged);
    editor.setValue(c.setValue);
    EXPECT_EQ(editor.samplesBox()->value(), c.expected);
    EXPECT_EQ(editor.numericValue(), c.expected);
    ASSERT_EQ(emitted.count(), 1);
    EXPECT_EQ(emitted.at(0).at(0).value<QVariant>(), QVariant(c.expected));
}

// The lambda builds the test names from the name field, so names must be unique and hold letters,
// digits or underscores; a space or a minus sign would be rejected by GoogleTest.
INSTANTIATE_TEST_SUITE_P(Cases, DelayEditorSteps,
                         ::testing::Values(DelayCase{"odd", false, 7, 7}, DelayCase{"oddNeg", false, -3, -3},
                                           DelayCase{"even", false, 8, 8},
                                           DelayCase{"single", true, 7, 7}, DelayCase{"singleNeg", true, -3, -3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DelayEditor, MillisecondsTypedBecomeWholeSamples)
{
    // 0.15 ms at 48 kHz is 7.2 samples. With single steps that becomes 7; without them the result
    // is the even count 6. The step mode thus shapes converted times, but not a count typed
    // directly.
    for (bool single : {false, true}) {
        QWidget window;
        auto *editor = new DelayEditor(&window);
        editor->setRange(0, 4800);
        // The derived boxes start out read-only, so the milliseconds box has to be opened before
        // anything can be typed into it.
        editor->setReadOnly(false);
        editor->setSingleSampleSteps(single);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        typeInto(editor->msBox(), QStringLiteral("0.15"));
        EXPECT_EQ(editor->samplesBox()->value(), single ? 7 : 6) << single;
        // A count typed into the samples box itself stays as typed.
        typeInto(editor->samplesBox(), QStringLiteral("9"));
        EXPECT_EQ(editor->samplesBox()->value(), 9) << single;
    }
}

// The samples box takes digits only: a decimal mark or a unit typed into it
// says where it is refused why it is dropped, where the rest of the digits
// made a delay many times the one meant.
TEST(DelayEditor, AKeystrokeTheSamplesBoxRefusesSaysWhy)
{
    QWidget window;
    auto *editor = new DelayEditor(&window);
    editor->setRange(0, 48000);
    editor->setReadOnly(false);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The tool tip is one per application, so one left over from earlier would be mistaken for a
    // refusal of the digits.
    QToolTip::hideText();
    typeInto(editor->samplesBox(), QStringLiteral("22"));
    EXPECT_FALSE(QToolTip::isVisible()) << "digits are no refusal";
    for (const char *typed : {".", "ms"}) {
        SCOPED_TRACE(typed);
        QTest::keyClicks(editor->samplesBox(), QString::fromLatin1(typed));
        // Polls instead of checking once, so the tip may appear a little after the key press.
        ASSERT_TRUE(ZuvTest::waitUntil([] { return QToolTip::isVisible(); }, 10000));
        EXPECT_TRUE(QToolTip::text().contains(QLatin1String("whole samples"))) << QToolTip::text().toStdString();
        QToolTip::hideText();
    }
}

// A time typed into the samples box as into a time field ("2.2695 ms", "0.5") is
// not taken at all, and says why, where its digits alone made 22695 samples,
// a delay two hundred times the one meant.
TEST(DelayEditor, ATimeTypedIntoTheSamplesBoxLeavesTheDelayAsItWasAndSaysWhy)
{
    QWidget window;
    auto *editor = new DelayEditor(&window);
    editor->setRange(0, 48000);
    editor->setReadOnly(false);
    editor->setValue(100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Covers a decimal mark with and without a unit, and a unit alone. In "12ft" the digits come
    // before the refused letters, and even then 12 must not be taken.
    for (const char *typed : {"2.2695 ms", "3.5 smp", "12ft", "0.5"}) {
        SCOPED_TRACE(typed);
        QToolTip::hideText();
        QAbstractSpinBox *box = editor->samplesBox();
        box->setFocus();
        box->selectAll();
        // Return is sent separately further down, so that the tip can be checked while the entry
        // is still open.
        QTest::keyClicks(box, QString::fromLatin1(typed));
        EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().contains(QLatin1String("whole samples")))
            << QToolTip::text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(editor->samplesBox()->value(), 100);
        // The text is compared as well as the value: a refused entry left standing in the box
        // would show a delay the editor does not hold.
        EXPECT_EQ(editor->samplesBox()->text(), QStringLiteral("100 smp"));
    }
    // A count is still taken as typed.
    typeInto(editor->samplesBox(), QStringLiteral("224"));
    EXPECT_EQ(editor->samplesBox()->value(), 224);
}

TEST(DelayEditor, ReadOnlyDerivedFieldsNeitherTakeTheFocusNorLookEditable)
{
    QWidget window;
    auto *editor = new DelayEditor(&window);
    editor->setRange(0, 4800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The samples box stays open for typing, so its background is the reference for how an
    // editable field looks.
    const QColor field = editor->samplesBox()->palette().color(QPalette::Base);
    // Read-only by default; editable and back.
    for (bool readOnly : {true, false, true}) {
        SCOPED_TRACE(readOnly);
        editor->setReadOnly(readOnly);
        // The metres box is left out because it is hidden by default and could take neither a
        // click nor the focus.
        for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{editor->msBox(), editor->mmBox(),
                                                                                editor->ftBox()}) {
            SCOPED_TRACE(box->objectName().toStdString());
            // Focus returns to the samples box before the click and again before the Tab key, so
            // that neither check passes on focus left by the one before.
            editor->samplesBox()->setFocus();
            ASSERT_TRUE(editor->samplesBox()->hasFocus());
            // The click goes to the inner line edit, the child that lies under the mouse in a spin
            // box; the focus it brings is then asked of the box itself.
            QTest::mouseClick(box->findChild<QLineEdit *>(), Qt::LeftButton);
            EXPECT_EQ(box->hasFocus(), !readOnly) << "a click";
            editor->samplesBox()->setFocus();
            QTest::keyClick(editor->samplesBox(), Qt::Key_Tab);
            // Tab is checked against the milliseconds box whichever box the loop is at, since that
            // is the next stop after the samples box when the fields are editable.
            EXPECT_EQ(editor->msBox()->hasFocus(), !readOnly) << "the Tab key";
            EXPECT_EQ(box->palette().color(QPalette::Base) == field, !readOnly);
            // A box that refuses typing says where the delay is typed; greyed, the editor's own reason shows.
            for (const QString &editorTip : {QString(), QStringLiteral("Greyed for a reason.")}) {
                editor->setToolTip(editorTip);
                QToolTip::hideText();
                const QPoint at = box->rect().center();
                // The help event is sent by hand, which spares the test the hover delay. It goes
                // to the line edit, the widget that would get it under a real mouse pointer.
                QHelpEvent help(QEvent::ToolTip, at, box->mapToGlobal(at));
                QApplication::sendEvent(box->findChild<QLineEdit *>(), &help);
                // The editor's own tip wins in both modes. Without one, a read-only box points to
                // the samples box and an editable box shows nothing.
                const QString expected = !editorTip.isEmpty() ? editorTip
                                         : readOnly ? QStringLiteral("Follows the delay in samples: type the delay there.")
                                                    : QString();
                EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(),
                          expected.toStdString());
            }
            // Cleared so that the next box starts without a tip inherited from this one.
            editor->setToolTip(QString());
            QToolTip::hideText();
        }
    }
}

TEST(DelayEditor, DerivedFieldsShowEveryUnit)
{
    DelayEditor editor;
    editor.setRange(0, 4800);
    // 48 samples at 48 kHz are 1 ms, in which sound travels about 343.2 mm. That is 0.34 m, or
    // 343.2 / 304.8 = 1.13 ft.
    editor.setValue(48);
    EXPECT_EQ(editor.msBox()->text(), QStringLiteral("1.00 ms"));
    EXPECT_EQ(editor.mmBox()->text(), QStringLiteral("343 mm"));
    EXPECT_EQ(editor.mBox()->text(), QStringLiteral("0.34 m"));
    EXPECT_EQ(editor.ftBox()->text(), QStringLiteral("1.13 ft"));
    // The metres box stays hidden until it is asked for. isHidden is used because isVisible would
    // be false for all boxes of an editor that is never shown.
    EXPECT_TRUE(editor.mBox()->isHidden());
    EXPECT_TRUE(editor.msBox()->isReadOnly());
    EXPECT_EQ(editor.msBox()->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(editor.samplesBox()->objectName(), QStringLiteral("delaySamplesBox"));

    // A new rate or temperature refreshes the values but not the ranges.
    editor.setSampleRate(96000);
    EXPECT_EQ(editor.msBox()->text(), QStringLiteral("0.50 ms"));
    EXPECT_DOUBLE_EQ(editor.msBox()->maximum(), 100.0);
    editor.setTemperature(0.0);
    // At 0 degrees sound travels 331.3 m/s, so 0.5 ms gives 165.65 mm. The tolerance of 0.5 allows
    // for a box that holds whole millimetres.
    EXPECT_NEAR(editor.mmBox()->value(), 331.3 / 2, 0.5);
    editor.setReducedDecimals(true);
    EXPECT_EQ(editor.msBox()->decimals(), 1);
    EXPECT_EQ(editor.ftBox()->decimals(), 1);
}

TEST(DelayEditor, RangeCoversEveryBox)
{
    DelayEditor editor;
    editor.setRange(0, 4800);
    EXPECT_EQ(editor.samplesBox()->minimum(), 0);
    // The samples box reaches one past the end of the range, while the milliseconds box ends
    // exactly at 4800 / 48 = 100.
    EXPECT_EQ(editor.samplesBox()->maximum(), 4801);
    EXPECT_DOUBLE_EQ(editor.msBox()->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(editor.msBox()->maximum(), 100.0);
    EXPECT_NEAR(editor.mmBox()->maximum(), 34321, 1);
    EXPECT_NEAR(editor.mBox()->maximum(), 34.32, 0.01);
    // 100 ms of sound is 34.32 m, and 34.32 / 0.3048 gives 112.6 ft.
    EXPECT_NEAR(editor.ftBox()->maximum(), 112.6, 0.1);

    // Tests both directions at once: milliseconds and feet, shown by default, go away, while the
    // metres box, hidden by default, appears.
    editor.configureSubEditors(false, true, false, true);
    EXPECT_TRUE(editor.msBox()->isHidden());
    EXPECT_FALSE(editor.mmBox()->isHidden());
    EXPECT_TRUE(editor.ftBox()->isHidden());
    EXPECT_FALSE(editor.mBox()->isHidden());
}

/*!
 * A delay editor in a row as narrow as its layout lets it be: each box
 * keeps the width the widest value of its range needs, so that a row too
 * narrow for it wraps or grows instead of cutting the values.
 */
TEST(DelayEditor, ItsNarrowestKeepsEveryBoxAsWideAsItsWidestValue)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *editor = new DelayEditor(&row);
    layout->addWidget(editor);
    // The value is set to the upper end of the range, so the boxes hold their longest texts when
    // they are squeezed.
    editor->setRange(0, 9548);
    editor->setValue(9548);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    row.resize(row.minimumSizeHint().width(), row.height());
    // Lets the layout pass the new width on to the boxes before their widths are read.
    QCoreApplication::processEvents();
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{editor->samplesBox(), editor->msBox(),
                                                                           editor->mmBox(), editor->ftBox()})
        EXPECT_GE(box->width(), box->sizeHint().width())
            << box->objectName().toStdString() << " \"" << box->text().toStdString() << "\"";
}

TEST(Delay192Editor, ShowsTheValueInTheChosenUnit)
{
    Delay192Editor editor;
    editor.setRange(0, 192000);
    QSignalSpy emitted(&editor, &AbstractPresetValueEditor::valueChanged);
    // The value counts 1/192 ms, so 192 is 1 ms, the unit the editor starts with.
    editor.setValue(192u);
    EXPECT_EQ(editor.valueBox()->cleanText(), QStringLiteral("1.00"));
    EXPECT_EQ(emitted.count(), 0);

    // The same 192 units in each view: 1 ms is 48 samples at 48 kHz and 343 mm of sound. Distances
    // are rounded for display.
    struct {
        D192UnitSelectorModel::Unit unit;
        const char *text;
    } cases[] = {{D192UnitSelectorModel::SamplesCurrent, "48"},
                 {D192UnitSelectorModel::Samples192, "192"},
                 {D192UnitSelectorModel::Mm, "343"},
                 {D192UnitSelectorModel::M, "0.343"},
                 {D192UnitSelectorModel::Ms, "1.00"}};
    for (const auto &c : cases) {
        // The entry is looked up by its unit and not by position, so the order of the list can
        // change without breaking the test.
        editor.unitBox()->setCurrentIndex(editor.unitBox()->findData(QVariant::fromValue(c.unit)));
        EXPECT_EQ(editor.unit(), c.unit);
        EXPECT_EQ(editor.valueBox()->cleanText(), QString::fromLatin1(c.text));
    }
    // Switching units is only a change of view.
    EXPECT_EQ(emitted.count(), 0);
    // The stored number must not be read back from the rounded text: 343 mm is slightly less than
    // 1 ms of sound, so each switch could shift the delay.
    EXPECT_EQ(editor.numericValue(), 192.0);
    EXPECT_EQ(editor.valueBox()->property("blockPos").toString(), QStringLiteral("left"));
    EXPECT_EQ(editor.unitBox()->property("blockPos").toString(), QStringLiteral("right"));
}

TEST(Delay192Editor, SettingAValueIsNotAnEdit)
{
    // 1/192 ms shows as 0.01 ms, which the box would turn back into 2 units.
    Delay192Editor editor;
    editor.setRange(0, 192000);
    QSignalSpy emitted(&editor, &AbstractPresetValueEditor::valueChanged);
    editor.setValue(1u);
    EXPECT_EQ(editor.valueBox()->cleanText(), QStringLiteral("0.01"));
    EXPECT_EQ(editor.numericValue(), 1.0);
    // An invalid QVariant is taken as zero, and that too goes without a signal.
    editor.setValue(QVariant());
    EXPECT_EQ(editor.numericValue(), 0.0);
    EXPECT_EQ(emitted.count(), 0);
}

TEST(Delay192Editor, TemperatureChangesTheShownDistance)
{
    Delay192Editor editor;
    editor.setRange(0, 192000);
    editor.unitBox()->setCurrentIndex(editor.unitBox()->findData(QVariant::fromValue(D192UnitSelectorModel::Mm)));
    editor.setValue(192u);
    // 384 units are 2 ms, so the total is twice the channel's own delay and has to follow the
    // temperature in the same way.
    editor.setTotalDelay(384u, std::nullopt);
    EXPECT_EQ(editor.valueBox()->cleanText(), QStringLiteral("343"));
    QSignalSpy emitted(&editor, &AbstractPresetValueEditor::valueChanged);
    editor.setTemperature(0.0);
    EXPECT_EQ(editor.valueBox()->cleanText(), QStringLiteral("331"));
    // At 331.3 m/s, 2 ms make 662.6 mm, shown as 663, and the channel's 1 ms makes 331. The stored
    // 192 stays, since temperature affects the distance shown and not the delay.
    EXPECT_EQ(editor.totalLabel()->text(), QStringLiteral("Σ 663 mm"));
    EXPECT_EQ(editor.numericValue(), 192.0);
    EXPECT_EQ(emitted.count(), 0);
}

TEST(Delay192Editor, TypedValuesBecomeInternalUnits)
{
    QWidget window;
    auto *editor = new Delay192Editor(&window);
    editor->setRange(0, 192000);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy emitted(editor, &AbstractPresetValueEditor::valueChanged);
    typeInto(editor->valueBox(), QStringLiteral("2.5"));
    // The whole entry gives one signal, not one for each key: 2.5 ms times 192 is 480, sent as an
    // unsigned number.
    ASSERT_EQ(emitted.count(), 1);
    EXPECT_EQ(emitted.at(0).at(0).value<QVariant>(), QVariant(480u));
    editor->unitBox()->setCurrentIndex(editor->unitBox()->findData(QVariant::fromValue(D192UnitSelectorModel::SamplesCurrent)));
    typeInto(editor->valueBox(), QStringLiteral("7"));
    // One sample at 48 kHz is 192 / 48 = 4 units, so 7 samples are kept as 28. The box's maximum
    // follows the unit in the same way: 192000 / 4 = 48000.
    EXPECT_EQ(editor->numericValue(), 28.0);
    EXPECT_DOUBLE_EQ(editor->valueBox()->maximum(), 48000.0);
}

TEST(Delay192Editor, DigitsTypedPastTheDecimalsAreRoundedInEveryUnit)
{
    // Each digit past the box's decimals used to be refused as it was typed,
    // so "2.2695" became 2.26 ms: cut, not rounded.
    struct {
        D192UnitSelectorModel::Unit unit;
        const char *typed;
        const char *shown;
    } cases[] = {{D192UnitSelectorModel::Ms, "2.2695", "2.27"},
                 {D192UnitSelectorModel::Ft, "1.126", "1.13"},
                 {D192UnitSelectorModel::M, "0.3436", "0.344"},
                 {D192UnitSelectorModel::Mm, "343.6", "344"},
                 {D192UnitSelectorModel::SamplesCurrent, "108.6", "109"},
                 {D192UnitSelectorModel::Samples192, "435.5", "436"}};
    QWidget window;
    auto *editor = new Delay192Editor(&window);
    // A second editor into which the already rounded text is typed, giving the value to compare
    // with.
    auto *plain = new Delay192Editor(&window);
    window.setLayout(new QHBoxLayout);
    window.layout()->addWidget(editor);
    window.layout()->addWidget(plain);
    for (Delay192Editor *each : {editor, plain})
        each->setRange(0, 192000);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        for (Delay192Editor *each : {editor, plain}) {
            // Back to zero before each case, so that the entry is a real change and has to emit,
            // whatever the case before left behind.
            each->setValue(0u);
            each->unitBox()->setCurrentIndex(each->unitBox()->findData(QVariant::fromValue(c.unit)));
        }
        QSignalSpy emitted(editor, &AbstractPresetValueEditor::valueChanged);
        typeInto(editor->valueBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->valueBox()->cleanText(), QString::fromLatin1(c.shown));
        ASSERT_EQ(emitted.count(), 1);
        // What is kept is what typing the rounded value keeps.
        typeInto(plain->valueBox(), QString::fromLatin1(c.shown));
        // The stored value must match the text shown: 108.6 samples show as 109 and are kept as
        // 109 * 4 = 436 units, where the unrounded entry would give about 434.
        EXPECT_EQ(editor->numericValue(), plain->numericValue());
        // Guards the comparison above, which would also hold if both editors had refused the text
        // and stayed at zero.
        EXPECT_GT(editor->numericValue(), 0.0);
    }
}

TEST(Delay192Editor, TheTotalAsksForTheRoomOfItsLongestTextWhateverItsValueAndUnit)
{
    // A row at its least width around the total would otherwise widen its window as the total or its unit changes.
    Delay192Editor editor;
    editor.setRange(0, 192000);
    editor.setTotalDelay(0u, std::nullopt);
    QLabel *total = editor.totalLabel();
    // The width is taken at a total of zero, a short text, and must already be enough for the
    // longest one below.
    const int room = total->minimumSizeHint().width();
    for (const D192UnitSelectorModel::Unit unit : D192UnitSelectorModel::allUnits()) {
        editor.unitBox()->setCurrentIndex(editor.unitBox()->findData(QVariant::fromValue(unit)));
        // The values run from the shortest text to the end of the range, 192000 units or 1000 ms,
        // where the number gains a digit.
        for (const quint32 samples : {0u, 384u, 191999u, 192000u}) {
            editor.setTotalDelay(samples, std::nullopt);
            // A plain label with the same text tells how much room that text needs by itself.
            const QLabel alone(total->text());
            EXPECT_GE(total->minimumSizeHint().width(), alone.sizeHint().width()) << total->text().toStdString();
            EXPECT_EQ(total->minimumSizeHint().width(), room) << total->text().toStdString();
            EXPECT_EQ(total->sizeHint().width(), room) << total->text().toStdString();
        }
    }
}

// The total stands beside the channel's own delay with a sum sign alone: its tip says what it adds up, where
// it had none until the total went over the limit.
TEST(Delay192Editor, TotalLabelSaysWhatItSumsAndWarnsOnlyAboveTheLimit)
{
    const QString sums = QStringLiteral(
        "The delay the device applies: this channel's own delay and the delays the custom controllers set on it, "
        "together.");
    Delay192Editor editor;
    editor.setRange(0, 192000);
    EXPECT_TRUE(editor.totalLabel()->isHidden());
    editor.setTotalDelay(384u, std::nullopt);
    EXPECT_FALSE(editor.totalLabel()->isHidden());
    EXPECT_EQ(editor.totalLabel()->text(), QStringLiteral("Σ 2.00 ms"));
    EXPECT_FALSE(editor.totalLabel()->property("isOverflow").toBool());
    EXPECT_EQ(editor.totalLabel()->toolTip(), sums);

    // The first number is the total shown by the label, here also the limit named in the tip (384
    // / 192 = 2.00 ms). The second is the total that was asked for (576 / 192 = 3.00 ms), and
    // passing it turns the warning on.
    editor.setTotalDelay(384u, 576u);
    EXPECT_TRUE(editor.totalLabel()->property("isOverflow").toBool());
    EXPECT_EQ(editor.totalLabel()->toolTip(), QStringLiteral("Total delay (3.00 ms) exceeds device limit (2.00 ms)."));

    editor.unitBox()->setCurrentIndex(editor.unitBox()->findData(QVariant::fromValue(D192UnitSelectorModel::Samples192)));
    EXPECT_EQ(editor.totalLabel()->text(), QStringLiteral("Σ 384 i.u. (1/192 ms)"));

    editor.setTotalDelay(384u, std::nullopt);
    EXPECT_FALSE(editor.totalLabel()->property("isOverflow").toBool());
    EXPECT_EQ(editor.totalLabel()->toolTip(), sums) << "the warning goes and the tip comes back";
    // Without a total there is nothing to show, so the label hides again as it was at the start.
    editor.setTotalDelay(std::nullopt, std::nullopt);
    EXPECT_TRUE(editor.totalLabel()->isHidden());

    // This marks the channel's own value box and is set separately from the mark on the total.
    editor.setOverflow(true);
    EXPECT_TRUE(editor.valueBox()->property("isOverflow").toBool());
}

TEST(Delay192Editor, ReplacedUnitListKeepsTheValue)
{
    Delay192Editor editor;
    editor.setRange(0, 192000);
    editor.setValue(960u);
    // The new list still holds milliseconds, the unit in use until now, yet the editor moves to
    // the first entry. The stored 960 stays and is shown as it is instead of as 5.00 ms.
    editor.setAvailableUnits({D192UnitSelectorModel::Samples192, D192UnitSelectorModel::Ms});
    EXPECT_EQ(editor.unitBox()->count(), 2);
    EXPECT_EQ(editor.unit(), D192UnitSelectorModel::Samples192);
    EXPECT_EQ(editor.valueBox()->cleanText(), QStringLiteral("960"));
    EXPECT_EQ(editor.unitBox()->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("internal unit (1/192 ms)"));
}

namespace {

// Answers the colour question without opening a dialog. It records what it was asked, so a test
// can check the starting colour and the title, and returns whatever answer the test has set.
class ColourPrompt : public Prompt
{
public:
    QColor getColour(const QColor &initial, QWidget *, const QString &title) override
    {
        initials.append(initial);
        titles.append(title);
        return answer;
    }
    QList<QColor> initials;
    QStringList titles;
    // A default-made QColor is invalid, which is how a cancelled dialog is reported.
    QColor answer;
};

} // namespace

TEST(ColourButton, DialogChoiceIsEmittedAndCancelChangesNothing)
{
    ColourPrompt prompt;
    // Has to be in place before the first click, or the button would ask for its colour elsewhere.
    Prompt::install(&prompt);
    ColourButton button;
    button.setTitle(QStringLiteral("Pick"));
    QSignalSpy emitted(&button, &AbstractPresetValueEditor::valueChanged);
    button.setValue(QVariant(QColor(Qt::red)));
    EXPECT_EQ(emitted.count(), 0);

    prompt.answer = QColor(Qt::blue);
    QTest::mouseClick(button.button(), Qt::LeftButton);
    ASSERT_EQ(emitted.count(), 1);
    EXPECT_EQ(emitted.at(0).at(0).value<QVariant>().value<QColor>(), QColor(Qt::blue));
    // The dialog must open on the colour held before the click, not on a default.
    EXPECT_EQ(prompt.initials.value(0), QColor(Qt::red));
    EXPECT_EQ(prompt.titles.value(0), QStringLiteral("Pick"));
    // The sample point lies well inside the 23 pixel icon, away from any frame at its edge.
    EXPECT_EQ(button.button()->icon().pixmap(23, 23).toImage().pixelColor(10, 10), QColor(Qt::blue));

    // An invalid colour stands for Cancel: no second signal, and the blue chosen before stays.
    prompt.answer = QColor();
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_EQ(emitted.count(), 1);
    EXPECT_EQ(button.colour(), QColor(Qt::blue));
    EXPECT_EQ(button.numericValue(), 1.0);

    // Style-sheet states set on the editor reach the button.
    button.setProperty("dirty", true);
    EXPECT_TRUE(button.button()->property("dirty").toBool());
    // The installed prompt is a local of this test, so it is taken out before it goes out of
    // scope.
    Prompt::install(nullptr);
}
