#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Zuv::Sui {

/*!
 * A modal box with only an Ok button, shown through the installed prompt.
 * Its text is never read as markup: device names, file paths and messages
 * from library files go into it as they are.
 */
void showPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);

} // namespace Zuv::Sui
