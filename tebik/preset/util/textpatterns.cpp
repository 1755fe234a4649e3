#include "tebik/preset/util/textpatterns.h"

#include "tebik/preset/util/latin1field.h"

namespace Tebik {

const QRegularExpression latinNamePattern22(
    QStringLiteral("[[:graph:]\\xc0-\\xff](?:[[:print:]\\xc0-\\xff]{0,20}[[:graph:]\\xc0-\\xff])?"));
const QRegularExpression asciiNamePattern22(QStringLiteral("[[:graph:]](?:[[:print:]]{0,20}[[:graph:]])?"));
const QRegularExpression asciiNamePattern31(QStringLiteral("[[:graph:]](?:[[:print:]]{0,29}[[:graph:]])?"));
const QRegularExpression noStarNamePattern22(
    QStringLiteral("[\\x21-\\x29\\x2b-\\x7e](?:[\\x20-\\x29\\x2b-\\x7e]{0,20}[\\x21-\\x29\\x2b-\\x7e])?"));
const QRegularExpression identifierPattern(QStringLiteral("^[a-zA-Z_]\\w*$"));

const QRegularExpression &latinNamePattern31()
{
    static const QRegularExpression pattern(
        QStringLiteral("[[:graph:]\\xc0-\\xff](?:[[:print:]\\xc0-\\xff]{0,29}[[:graph:]\\xc0-\\xff])?"));
    return pattern;
}

bool awaitsLetterAfterBlanks(const QRegularExpression &pattern, const QString &text)
{
    if (text.isEmpty() || !text.back().isSpace())
        return false;
    QString standIn = withoutTrailingBlanks(text);
    if (standIn.isEmpty())
        return false;
    standIn += QString(text.size() - standIn.size(), QLatin1Char('x'));
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions());
    const QRegularExpressionMatch match = whole.match(standIn, 0, QRegularExpression::PartialPreferCompleteMatch);
    return match.hasMatch() || match.hasPartialMatch();
}

const QStringList filterCharacteristicNames{QStringLiteral("critical"), QStringLiteral("bessel"),
                                            QStringLiteral("butterworth"), QStringLiteral("linkwitz-riley")};

} // namespace Tebik
