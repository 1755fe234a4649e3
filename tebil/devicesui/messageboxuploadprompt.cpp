/*
 * Upload questions become dialogs here, run through the Tebik::Prompt instance, and their outcome
 * goes back as plain values. show() builds a message box with either one closing button or an
 * accept and cancel pair. askXoverDuplicates() runs the duplicates dialog and copies the user's
 * choices out of it. showStatus() writes to the status bar of the main window that holds the
 * parent.
 */
#include "tebil/devicesui/messageboxuploadprompt.h"

#include "tebik/widgets/prompt.h"
#include "tebil/devpresetsui/handlexoverduplicatesdialog.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>

namespace Tebil {

namespace {

QMessageBox::Icon boxIcon(UploadPrompt::Icon icon)
{
    switch (icon) {
    case UploadPrompt::Icon::Warning:
        return QMessageBox::Warning;
    case UploadPrompt::Icon::Critical:
        return QMessageBox::Critical;
    case UploadPrompt::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

bool MessageBoxUploadPrompt::show(QObject *parent, const Message &message)
{
    QMessageBox box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton,
                    qobject_cast<QWidget *>(parent));
    box.setTextFormat(message.richText ? Qt::RichText : Qt::PlainText);
    // Without an accept text there is nothing to decide, so the result is true however the box is
    // closed.
    if (message.acceptText.isEmpty()) {
        box.setStandardButtons(message.button == Button::Close ? QMessageBox::Close : QMessageBox::Ok);
        Tebik::Prompt::instance().exec(box);
        return true;
    }
    QPushButton *accept = box.addButton(message.acceptText, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Escape and closing the window count as cancel, so only the accept button makes show() return
    // true here.
    box.setEscapeButton(cancel);
    if (message.cancelIsDefault)
        box.setDefaultButton(cancel);
    return Tebik::Prompt::instance().exec(box) == accept;
}

UploadPrompt::DuplicatesAnswer MessageBoxUploadPrompt::askXoverDuplicates(
    QObject *parent, const Tebik::XoverPresetInfoList &uploadList, const QList<XoverPresetDuplicateAge> &duplicates,
    const QString &deviceName)
{
    HandleXoverDuplicatesDialog dialog(uploadList, duplicates, deviceName, qobject_cast<QWidget *>(parent));
    DuplicatesAnswer answer;
    answer.accepted = Tebik::Prompt::instance().execDialog(dialog) == QDialog::Accepted;
    // The keys are copied even after a rejected dialog, so accepted tells whether they count.
    answer.skipKeys = dialog.skipKeys();
    answer.reuploadKeys = dialog.reuploadKeys();
    return answer;
}

void MessageBoxUploadPrompt::showStatus(QObject *parent, const QString &text, int timeoutMs)
{
    UploadPrompt::showStatus(parent, text, timeoutMs);
    const auto *widget = qobject_cast<QWidget *>(parent);
    // window() gives the top-level widget, so a parent inside a separate dialog finds no main
    // window and only the base class call above takes effect.
    auto *window = widget ? qobject_cast<QMainWindow *>(widget->window()) : nullptr;
    if (!window)
        return;
    if (text.isEmpty())
        window->statusBar()->clearMessage();
    else
        window->statusBar()->showMessage(text, timeoutMs);
}

} // namespace Tebil
