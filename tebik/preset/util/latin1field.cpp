#include "tebik/preset/util/latin1field.h"

namespace Tebik {

ValidatorState fitsLatin1Field(const QString &text, int width)
{
    if (text.isEmpty())
        return ValidatorState::Intermediate;
    if (text.size() >= width)
        return ValidatorState::Invalid;
    if (QString::fromLatin1(text.toLatin1()) != text)
        return ValidatorState::Invalid;
    return ValidatorState::Acceptable;
}

QString fixupName(const QString &text, int width)
{
    QString fitted = text;
    if (fitted.size() >= width)
        fitted = withoutTrailingBlanks(fitted.simplified().left(qMax(0, width - 1)));
    return QString::fromLatin1(fitted.toLatin1());
}

QString withoutTrailingBlanks(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace Tebik
