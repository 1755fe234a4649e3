/*
 * Builds the definition managers' message boxes on the stack, runs them through the installed
 * prompt and turns the button that closed them into a value the managers can test.
 */
#include "zuv/tools/definitions/definitionmessagebox.h"

#include "tebik/widgets/prompt.h"

#include <QAbstractButton>
#include <QPushButton>

namespace Zuv {
namespace Dad {

QMessageBox::StandardButton showDefinitionMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                  const QString &text, Qt::TextFormat format,
                                                  QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(format);
    QAbstractButton *clicked = Tebik::Prompt::instance().exec(box);
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

void showDefinitionError(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    showDefinitionMessage(parent, QMessageBox::Critical, title, text, format);
}

bool confirmUninstall(QWidget *parent, const QString &title, const QString &text, const QString &buttonText)
{
    // No standard buttons at first: the accepting button needs a text of its own, so it is added
    // by hand and recognised by its pointer while the box still lives. Cancel gives false.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *uninstall = box.addButton(buttonText, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    return Tebik::Prompt::instance().exec(box) == uninstall;
}

} // namespace Dad
} // namespace Zuv
