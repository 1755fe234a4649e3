#pragma once

#include <QString>

namespace Tebik {

//! The three validator states with the numbers of QValidator::State, which
//! lives in Qt Gui and so is out of reach of the core libraries.
enum class ValidatorState {
    Invalid = 0,
    Intermediate = 1,
    Acceptable = 2,
};

/*!
 * Rates a text for a width-byte Latin-1 field that keeps a terminator:
 * Intermediate when empty, Invalid with width or more characters or when the
 * text does not survive a Latin-1 round trip, Acceptable otherwise.
 */
ValidatorState fitsLatin1Field(const QString &text, int width);

/*!
 * Makes a text fit a width-byte Latin-1 field: a text of width or more
 * characters is simplified and cut to width - 1 characters, without a blank
 * the cut leaves at its end; characters outside Latin-1 become "?".
 */
QString fixupName(const QString &text, int width);

//! The text without the blanks it ends in: the name a field's text stands for.
QString withoutTrailingBlanks(const QString &text);

} // namespace Tebik
