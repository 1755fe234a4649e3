/*
 * Leaves both the check and the repair of a name to the Latin-1 field functions.
 */
#include "tebik/widgets/inputs/namevalidator.h"

#include "tebik/preset/util/latin1field.h"

namespace Tebik {

NameValidator::NameValidator(int maximumLength, QObject *parent)
    : QValidator(parent)
    , mMaximumLength(maximumLength)
{
}

QValidator::State NameValidator::validate(QString &input, int &) const
{
    // Converted by number: 0 is Invalid, 1 Intermediate, 2 Acceptable.
    return static_cast<State>(fitsLatin1Field(input, mMaximumLength));
}

void NameValidator::fixup(QString &input) const
{
    input = fixupName(input, mMaximumLength);
}

} // namespace Tebik
