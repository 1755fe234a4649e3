#include "zuv/app/englishplurals.h"

#include <cstring>

namespace Zuv {

QString EnglishPlurals::translate(const char *, const char *sourceText, const char *, int n) const
{
    // A null answer lets the text stand as written: uncounted texts, and counted ones without a plural.
    if (n < 0 || !sourceText || !std::strstr(sourceText, "(s)"))
        return QString();
    return QString::fromUtf8(sourceText).replace(QLatin1String("(s)"), n == 1 ? QString() : QStringLiteral("s"));
}

bool EnglishPlurals::isEmpty() const
{
    return false;
}

} // namespace Zuv
