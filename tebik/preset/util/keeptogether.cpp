#include "tebik/preset/util/keeptogether.h"

namespace Tebik {

namespace {

const QChar nonBreakingSpace(0x00a0);

} // namespace

QString keptWhole(const QString &text)
{
    QString whole = text;
    whole.replace(QLatin1Char(' '), nonBreakingSpace);
    return whole;
}

QString lastWordsKeptTogether(const QString &text)
{
    QString together = text;
    int end = int(together.size());
    while (end > 0 && together.at(end - 1).isSpace())
        --end;
    // The space before the last word; one at the very start joins nothing.
    const int last = end > 0 ? int(together.lastIndexOf(QLatin1Char(' '), end - 1)) : -1;
    if (last > 0)
        together[last] = nonBreakingSpace;
    return together;
}

} // namespace Tebik
