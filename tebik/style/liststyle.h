#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Tebil {

/*!
 * Colours and pictures of rows of the list models. They are values of the
 * widget layer's style records, which lie above this library and install
 * themselves as the sources when they are created; until then the initial
 * values below apply.
 */
using ListColourSource = QColor (*)();
using ListIconSource = QIcon (*)();
using ThemedIconSource = QIcon (*)(const QString &name);

//! Foreground of secondary rows (the "Flat" rows of the measurement lists);
//! gray without a source. Passing nullptr restores the initial colour.
void setWeakRowColourSource(ListColourSource source);
QColor weakRowColour();

//! Foreground of rows that need attention (preset lists); red without a source.
void setAlertRowColourSource(ListColourSource source);
QColor alertRowColour();

//! Decoration of rows that need attention; a null icon without a source.
void setWarningRowIconSource(ListIconSource source);
QIcon warningRowIcon();

//! A themed icon by its short name, in the plain variant; a null icon without a source.
void setThemedListIconSource(ThemedIconSource source);
QIcon themedListIcon(const QString &name);

} // namespace Tebil
