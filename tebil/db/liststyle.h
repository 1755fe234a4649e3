#pragma once

#include <QColor>

namespace Tebil {

/*!
 * Foreground colour of secondary rows of the list models (the "Flat" rows of
 * the measurement lists). It is a value of the widget layer's style record,
 * which lies above this library and installs itself as the source when it is
 * created; until then the record's initial colour, gray, applies.
 */
using ListColourSource = QColor (*)();

//! Passing nullptr restores the initial colour.
void setWeakRowColourSource(ListColourSource source);
QColor weakRowColour();

} // namespace Tebil
