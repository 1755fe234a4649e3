/*
 * Each test drives a prompt through a real modal dialog, which blocks the test until something
 * ends it. A zero-delay timer is therefore queued before the call; it fires inside the dialog's
 * own event loop, finds the dialog as the active modal widget and plays the user. What the
 * callback sees is copied out, and the expectations on it and on the returned answer run once the
 * call is back. Queued after the call, the timer would come too late to end the dialog.
 */
#include "tebil/devicesui/messageboxuploadprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using Prompt = Tebil::UploadPrompt;

namespace {

// Copied out of the box because the expectations run after show() has returned. The defaults
// NoIcon and AutoText match no expected value, so a callback that never ran fails the test.
struct Seen
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
    QWidget *parent = nullptr;
};

//! Looks at the box once it is open, then acts on it as the user would.
void whenOpen(Seen *seen, const std::function<void(QMessageBox *)> &act)
{
    // Captures act by value: the caller's temporary function object is gone by the time the timer
    // fires. The Seen object is held by pointer and has to outlive show().
    QTimer::singleShot(0, [seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen->icon = box->icon();
        seen->format = box->textFormat();
        seen->parent = box->parentWidget();
        for (QAbstractButton *button : box->buttons())
            seen->buttons.append(button->text().remove(QLatin1Char('&')));
        // Button order depends on the platform's layout, so the texts are compared sorted and
        // without their mnemonic '&'.
        seen->buttons.sort();
        if (box->defaultButton())
            seen->defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        act(box);
    });
}

Prompt::Message question(bool cancelIsDefault)
{
    Prompt::Message message;
    message.icon = Prompt::Icon::Warning;
    message.title = QStringLiteral("Title");
    message.text = QStringLiteral("<p>Go on?</p>");
    message.richText = true;
    message.acceptText = QStringLiteral("Do it!");
    message.cancelIsDefault = cancelIsDefault;
    return message;
}

TEST(MessageBoxUploadPrompt, AQuestionIsAcceptedOnlyByItsOwnButton)
{
    const struct
    {
        const char *click; //!< button text, or null to close the box
        bool accepted;
    } rows[] = {{"Do it!", true}, {"Cancel", false}, {nullptr, false}};
    QWidget parent;
    for (const auto &row : rows) {
        Seen seen;
        whenOpen(&seen, [&row](QMessageBox *box) {
            if (!row.click) {
                // Ends the box without any button being clicked, which has to count as a refusal.
                box->reject();
                return;
            }
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == QString::fromUtf8(row.click))
                    button->click();
            }
        });
        Tebil::MessageBoxUploadPrompt prompt;
        EXPECT_EQ(prompt.show(&parent, question(true)), row.accepted) << (row.click ? row.click : "closed");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.format, Qt::RichText);
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Do it!")}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Cancel"));
        EXPECT_EQ(seen.parent, &parent);
    }
}

TEST(MessageBoxUploadPrompt, AMessageHasOneButtonAndShowsItsTextAsPlainText)
{
    const struct
    {
        Prompt::Button button;
        const char *text;
    } rows[] = {{Prompt::Button::Ok, "OK"}, {Prompt::Button::Close, "Close"}};
    for (const auto &row : rows) {
        Prompt::Message message;
        message.icon = Prompt::Icon::Critical;
        message.title = QStringLiteral("Failed");
        // The markup has to reach the user literally, since richText is not set for this message.
        message.text = QStringLiteral("Uploading the preset \"<b>x</b>\" failed");
        message.button = row.button;
        Seen seen;
        QString shown;
        whenOpen(&seen, [&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        Tebil::MessageBoxUploadPrompt prompt;
        // A parent that is a QObject but no widget cannot own a dialog, so the box has to open
        // without a parent.
        QObject notAWidget;
        EXPECT_TRUE(prompt.show(&notAWidget, message));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.buttons, QStringList{QString::fromUtf8(row.text)});
        EXPECT_EQ(seen.parent, nullptr);
        EXPECT_EQ(shown, message.text);
    }
}

TEST(MessageBoxUploadPrompt, ACancelledDuplicatesDialogAnswersNo)
{
    Tebik::XoverPresetInfoList list;
    Tebik::XoverPresetInfoProvider::Info info;
    info.productLineId = QStringLiteral("AB.line");
    info.speakerComponentId = QStringLiteral("top");
    info.presetId = QStringLiteral("p0");
    info.location = qint32(0);
    list.addInfo(info);
    Tebil::XoverPresetDuplicateAge duplicate;
    duplicate.first = {0, 0, 0};
    duplicate.second = {0, 0, 0};

    QTimer::singleShot(0, [] {
        // whenOpen() accepts only a QMessageBox, so this test casts to the more general QDialog
        // itself.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    Tebil::MessageBoxUploadPrompt prompt;
    const Prompt::DuplicatesAnswer answer = prompt.askXoverDuplicates(nullptr, list, {duplicate}, QStringLiteral("Rack"));
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.skipKeys.isEmpty());
    EXPECT_TRUE(answer.reuploadKeys.isEmpty());
}

} // namespace
