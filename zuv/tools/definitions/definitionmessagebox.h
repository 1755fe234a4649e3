#pragma once

// The message boxes of the definition managers, run through the installed
// prompt so that tests can answer them.

#include <QMessageBox>
#include <QString>

namespace Zuv {
namespace Dad {

/*!
 * Shows a box and returns the standard button that closed it
 * (QMessageBox::NoButton when none did). Plain text shows names from files
 * as they are; rich text expects its caller to have escaped them.
 */
QMessageBox::StandardButton showDefinitionMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                  const QString &text, Qt::TextFormat format,
                                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok);

//! An error box with OK only.
void showDefinitionError(QWidget *parent, const QString &title, const QString &text,
                         Qt::TextFormat format = Qt::PlainText);

//! The uninstall question: true only when its accepting button (\a buttonText) closed it.
bool confirmUninstall(QWidget *parent, const QString &title, const QString &text, const QString &buttonText);

} // namespace Dad
} // namespace Zuv
