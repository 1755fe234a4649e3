#include "tebik/preset/util/keeptogether.h"

#include <algorithm>

namespace Tebik {

namespace {

const QChar nonBreakingSpace(0x00a0);
//! Joins what stands on either side of it without showing.
const QChar wordJoiner(0x2060);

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
    if (last <= 0)
        return together;
    // A path (an item's address, a file) is data that is read and copied as it is: no joiner goes into it,
    // a line may break it where the layout finds a place.
    const auto separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // Nor a non-breaking space: with a separator before it too, the space may be one of the path's own.
    const int before = int(together.lastIndexOf(QLatin1Char(' '), last - 1)) + 1;
    if (std::any_of(together.cbegin() + before, together.cbegin() + last, separator))
        return together;
    together[last] = nonBreakingSpace;
    if (std::any_of(together.cbegin() + last + 1, together.cbegin() + end, separator))
        return together;
    // A line may also break after a hyphen inside the last word (a name: "speaker-" over "module"), which
    // would leave its end alone just the same; a word joiner after each such hyphen keeps the word whole.
    for (int i = end - 2; i > last + 1; --i)
        if (together.at(i) == QLatin1Char('-') && together.at(i - 1).isLetterOrNumber()
            && together.at(i + 1).isLetterOrNumber())
            together.insert(i + 1, wordJoiner);
    return together;
}

} // namespace Tebik
