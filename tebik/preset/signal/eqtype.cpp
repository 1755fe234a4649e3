/*
 * Maps EQ type numbers to English names and prints them in debug output.
 */
#include "tebik/preset/signal/eqtype.h"

#include <array>

namespace {

// The position is the type number, so 4 is "Bell"; a new type needs its name at the matching
// place.
constexpr std::array<const char *, Tebik::eqtypeCount> eqtypeNames{
    "Low Pass 6",  "Low Pass 12",  "High Pass 6", "High Pass 12", "Bell",      "Low Shelf 6",
    "Low Shelf 12", "High Shelf 6", "High Shelf 12", "Allpass 6", "Allpass 12",
};

} // namespace

namespace E {

QDebug operator<<(QDebug debug, Eqtype type)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "E::Eqtype(";
    const QString name = Tebik::eqtypeName(type);
    // An empty name marks a number outside the table, which is then printed as digits.
    if (name.isEmpty())
        debug << static_cast<int>(type);
    else
        debug << name;
    debug << ')';
    return debug;
}

} // namespace E

namespace Tebik {

QString eqtypeName(int type)
{
    if (type < 0 || type >= eqtypeCount)
        return QString();
    return QString::fromLatin1(eqtypeNames[static_cast<std::size_t>(type)]);
}

} // namespace Tebik
