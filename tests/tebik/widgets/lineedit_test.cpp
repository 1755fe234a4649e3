/*
 * Checks when the line edit reports a cancelled edit: on Escape, and on losing the focus with
 * input its validator or mask does not accept. Real key events go to an edit in an active window,
 * since focus changes are part of what is tested. The signal count is the main evidence, as one
 * Escape could otherwise report twice.
 */
#include "testutil.h"

#include "tebik/widgets/inputs/lineedit.h"

#include <QApplication>
#include <QIntValidator>
#include <QSignalSpy>
#include <QTest>

namespace {

// Two edits in one active window, the second being where Tab can move the focus.
struct EditWindow
{
    EditWindow()
        : edit(&window)
        , next(&window)
    {
        // 10 to 99 makes "42" acceptable, while "1" and "5" are only beginnings of a valid number.
        edit.setValidator(new QIntValidator(10, 99, &edit));
        next.move(0, 40);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
    }
    // Declared first and so destroyed last: the edits are its children but also members, and must
    // be gone before the window deletes its children.
    QWidget window;
    Tebik::LineEdit edit;
    Tebik::LineEdit next;
};

} // namespace

TEST(LineEdit, EscapeCancelsOnceAndLeavesTheEdit)
{
    for (const char *text : {"42", "1"}) {
        SCOPED_TRACE(text);
        EditWindow w;
        QSignalSpy cancelled(&w.edit, &Tebik::LineEdit::editingCancelled);
        QTest::keyClicks(&w.edit, QString::fromLatin1(text));
        QTest::keyClick(&w.edit, Qt::Key_Escape);
        // "1" is not acceptable, and leaving with it cancels as well: still once.
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(w.edit.hasFocus());
        EXPECT_EQ(w.edit.text(), QString::fromLatin1(text));
    }
}

TEST(LineEdit, TabbingAwayCancelsOnlyUnacceptableInput)
{
    EditWindow w;
    QSignalSpy cancelled(&w.edit, &Tebik::LineEdit::editingCancelled);
    QTest::keyClicks(&w.edit, QStringLiteral("42"));
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    EXPECT_FALSE(w.edit.hasFocus());
    EXPECT_EQ(cancelled.count(), 0);

    w.edit.setFocus();
    w.edit.clear();
    QTest::keyClicks(&w.edit, QStringLiteral("5"));
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    EXPECT_EQ(cancelled.count(), 1);

    // After an Escape, later focus changes cancel again as usual.
    w.edit.setFocus();
    QTest::keyClick(&w.edit, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 2);
    w.edit.setFocus();
    // The edit still holds "5", so tabbing away cancels once more.
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    EXPECT_EQ(cancelled.count(), 3);
}

TEST(LineEdit, InputMaskCountsAsValidation)
{
    EditWindow w;
    // Without the validator only the mask can reject the input.
    w.edit.setValidator(nullptr);
    w.edit.setInputMask(QStringLiteral("999.999.999.999;_"));
    QSignalSpy cancelled(&w.edit, &Tebik::LineEdit::editingCancelled);
    w.edit.setFocus();
    // Fills three of the mask's twelve required digits.
    QTest::keyClicks(&w.edit, QStringLiteral("192"));
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    EXPECT_EQ(cancelled.count(), 1);
}
