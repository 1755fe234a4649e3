/*
 * Grades text for a fixed-width field; width 24 accepts at most 23 characters.
 */
#include "tebik/preset/latin1field.h"

namespace Tebik {

ValidatorState fitsLatin1Field(const QString &text, int width)
{
    if (text.isEmpty())
        return ValidatorState::Intermediate;
    if (text.size() >= width)
        return ValidatorState::Invalid;
    // toLatin1 replaces characters outside Latin-1, so such text comes back changed and fails the
    // comparison.
    if (QString::fromLatin1(text.toLatin1()) != text)
        return ValidatorState::Invalid;
    return ValidatorState::Acceptable;
}

} // namespace Tebik
