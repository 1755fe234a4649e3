/*
 * Exercises editing in a live table view, where a validator decides whether typed text may reach
 * the model. The model has an ordinary cell and one marked with the insertion role; a test opens
 * an editor on one of them, sends it keys or a focus loss, and then looks at the cell and at
 * whether an editor is left. Closed editors are deleted later, so pending events have to be run
 * before looking.
 */
#include "zuv/tools/validatingdelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using Zuv::Sui::ValidatingDelegate;

namespace {

//! Accepts lower-case words; the fix-up lowers the case.
class LowerCaseValidator : public QRegularExpressionValidator
{
public:
    LowerCaseValidator()
        : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z]+")))
    {
    }
    // "NAME" becomes acceptable this way, but "no 1" keeps its space and digit and stays refused.
    void fixup(QString &input) const override { input = input.toLower(); }
};

class Delegate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.appendRow(new QStandardItem(QStringLiteral("old")));
        auto *placeholder = new QStandardItem(QStringLiteral("placeholder"));
        placeholder->setData(QStringLiteral("insertion"), ValidatingDelegate::InsertionRole);
        model.appendRow(placeholder);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        // The view is shown and activated before any editing, so that an editor can take the
        // focus.
        view.show();
        view.activateWindow();
        QApplication::setActiveWindow(&view);
    }
    QLineEdit *edit(int row, const QString &text)
    {
        const QModelIndex index = model.index(row, 0);
        view.setCurrentIndex(index);
        view.edit(index);
        auto *editor = view.findChild<QLineEdit *>();
        if (editor) {
            editor->setFocus();
            // setText() bypasses the validator, which is how text that couldn't be typed gets into
            // the editor.
            editor->setText(text);
        }
        return editor;
    }
    // Processing events alone may leave deferred deletions waiting. They are sent explicitly, or
    // editing() would still find a closed editor.
    static void settle() { QApplication::processEvents(); QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString cell(int row) const { return model.index(row, 0).data().toString(); }
    bool editing() const { return view.findChild<QLineEdit *>() != nullptr; }

    LowerCaseValidator validator;
    ValidatingDelegate delegate{&validator};
    QStandardItemModel model;
    // Declared last and so destroyed first, while the model and the delegate it uses still exist.
    QTableView view;
};

TEST_F(Delegate, EditorsCarryTheValidator)
{
    QLineEdit *ordinary = edit(0, QStringLiteral("x"));
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(ordinary->validator(), &validator);
    EXPECT_FALSE(ordinary->property("insertion").toBool());
    // The first editor must be gone before the next opens, or findChild() could return the old
    // one.
    QTest::keyClick(ordinary, Qt::Key_Escape);
    settle();
    QLineEdit *insertion = edit(1, QStringLiteral("x"));
    ASSERT_NE(insertion, nullptr);
    EXPECT_TRUE(insertion->property("insertion").toBool());
}

TEST_F(Delegate, ReturnInInsertionCellCommitsOnlyAcceptableText)
{
    QLineEdit *editor = edit(1, QStringLiteral("NEW"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("no 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // Return on bad text keeps the editor open for correction, while a focus loss with bad text
    // closes it.
    EXPECT_TRUE(editing());
    EXPECT_EQ(cell(1), "placeholder");

    editor = view.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("NAME")); // fixed up to "name"
    EXPECT_TRUE(delegate.commitIfAcceptable(editor));
    settle();
    EXPECT_EQ(cell(1), "name");
    EXPECT_FALSE(editing());
}

TEST_F(Delegate, EscapeAndFocusLossDiscardBadText)
{
    QLineEdit *editor = edit(1, QStringLiteral("good"));
    ASSERT_NE(editor, nullptr);
    // Escape discards even acceptable text.
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(1), "placeholder");

    editor = edit(1, QStringLiteral("bad 2"));
    ASSERT_NE(editor, nullptr);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // Sending the event directly avoids relying on the desktop to move the focus.
    QApplication::sendEvent(editor, &out);
    settle();
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(1), "placeholder");

    editor = edit(1, QStringLiteral("fine"));
    ASSERT_NE(editor, nullptr);
    QApplication::sendEvent(editor, &out);
    settle();
    EXPECT_EQ(cell(1), "fine");
}

} // namespace
