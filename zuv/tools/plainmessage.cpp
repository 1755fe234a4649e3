/*
 * Builds an Ok-only message box on the stack and runs it through the shared prompt until answered.
 */
#include "plainmessage.h"

#include "tebik/widgets/prompt.h"

namespace Zuv::Sui {

void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    Tebik::Prompt::instance().exec(box);
}

} // namespace Zuv::Sui
