#pragma once

#include <QRegularExpression>
#include <QStringList>

namespace Tebik {

// Name rules for device and preset strings. The POSIX classes are ASCII only in
// the engine's default mode; \xc0-\xff adds U+00C0..U+00FF. Validators use the
// expressions whole (anchored).

//! 1-22 characters, ASCII or U+00C0..U+00FF, no leading or trailing blank.
extern const QRegularExpression latinNamePattern22;
//! 1-22 ASCII characters, no leading or trailing blank.
extern const QRegularExpression asciiNamePattern22;
//! 1-31 ASCII characters, no leading or trailing blank.
extern const QRegularExpression asciiNamePattern31;
//! 1-22 ASCII characters without '*', no leading or trailing blank.
extern const QRegularExpression noStarNamePattern22;
//! Parameter identifiers: a letter or underscore followed by word characters.
extern const QRegularExpression identifierPattern;

//! 1-31 characters, ASCII or U+00C0..U+00FF; built on first use (thread-safe).
const QRegularExpression &latinNamePattern31();

/*!
 * Whether a name being typed that ends in blanks can still become a name of
 * \a pattern: its blanks stand for the letters that will follow them. A blank
 * typed at the last place a name has is so kept while the user types, and the
 * letter after it is refused for the length instead of taking the blank's
 * place; the name taken drops such blanks.
 */
bool awaitsLetterAfterBlanks(const QRegularExpression &pattern, const QString &text);

//! Crossover filter characteristics; the index is the characteristic number.
extern const QStringList filterCharacteristicNames;

} // namespace Tebik
