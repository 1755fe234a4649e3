#pragma once

#include <QString>

class QWidget;

namespace Tebik {
class CusConDefinition;
struct CusConValues;
} // namespace Tebik

namespace Zuv::Cus {

//! "Custom Controller (*.tvcd)", translated.
QString cusConFileFilter();
//! The directory of the last custom-controller file saved or read ("cusConPath"); the documents folder at first.
QString cusConDirectory();
//! Remembers the directory of filePath for the next custom-controller file dialog.
void rememberCusConDirectory(const QString &filePath);

/*!
 * Asks for a file, proposing the controller's name, and writes the
 * definition with the values (only the definition when values is null).
 * A failed write is logged and shown in a critical box and leaves the
 * remembered directory as it was. False when cancelled or failed.
 */
bool saveCusConWithDialog(QWidget *parent, const Tebik::CusConDefinition &definition,
                          const Tebik::CusConValues *values);

} // namespace Zuv::Cus
