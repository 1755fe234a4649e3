/*
 * Fits the Latin-1 field functions to Qt's validator interface, with one length limit for check
 * and repair.
 */
#include "tebik/widgets/namevalidator.h"

#include "tebik/preset/latin1field.h"

namespace Tebik {

NameValidator::NameValidator(int maximumLength, QObject *parent)
    : QValidator(parent)
    , mMaximumLength(maximumLength)
{
}

QValidator::State NameValidator::validate(QString &input, int &) const
{
    return static_cast<State>(fitsLatin1Field(input, mMaximumLength));
}

void NameValidator::fixup(QString &input) const
{
    // The repaired name replaces the caller's text in place.
    input = fixupName(input, mMaximumLength);
}

} // namespace Tebik
