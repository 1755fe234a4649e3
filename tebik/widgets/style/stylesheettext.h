#pragma once
// The text of the program's style sheets: "@name = value" variables and
// lengths in logical pixels ("<n>lpx"), expanded before Qt reads the sheet.

#include <QList>
#include <QPair>
#include <QString>

namespace Tebik {

using StyleVariable = QPair<QString, QString>;

//! "@name = value" lines of the file, longest names first; a file that cannot be read gives none.
QList<StyleVariable> parseStyleVariables(const QString &path);

//! Replaces the variables by their values and "<n>lpx" lengths by screen pixels at the current UI factor.
void expandStyleSheet(QString &styleSheet, const QList<StyleVariable> &variables);

} // namespace Tebik
