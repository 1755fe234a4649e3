/*
 * Looks up input type names in a table indexed by the enum value. The debug operator uses the same
 * lookup and prints the bare number when the name comes back empty.
 */
#include "tebik/preset/signal/inputtype.h"

#include <array>

namespace {

// A name's position is its enum value, e.g. index 17 gives User3, so reordering the table would
// mislabel inputs.
constexpr std::array<const char *, Tebik::inputtypeCount> inputtypeNames{
    "User1",     "User2",      "UserSum",     "Analog1",      "Analog2",      "AnalogSum",  "AnalogDrc",
    "Aes1",      "Aes2",       "AesSum",      "Dante1",       "Dante2",       "Dante3",     "Dante4",
    "DanteSum12", "DanteSum34", "Off",        "User3",        "User4",        "UserSum34",  "Analog3",
    "Analog4",   "AnalogSum34", "Aes3",       "Aes4",         "AesSum34",     "Toslink1",   "Toslink2",
    "ToslinkSum12", "Hdmi1",    "Hdmi2",      "HdmiSum12",    "Dante5",       "Dante6",     "Dante7",
    "Dante8",    "DanteSum56", "DanteSum78",  "DanteSum1234", "DanteSum5678",
};


} // namespace

namespace E {

QDebug operator<<(QDebug debug, Inputtype type)
{
    // Puts the caller's spacing and quoting settings back on return.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "E::Inputtype(";
    const QString name = Tebik::inputtypeName(type);
    if (name.isEmpty())
        debug << static_cast<int>(type);
    else
        debug << name;
    debug << ')';
    return debug;
}

} // namespace E

namespace Tebik {

QString inputtypeName(int type)
{
    if (type < 0 || type >= inputtypeCount)
        return QString();
    return QString::fromLatin1(inputtypeNames[static_cast<std::size_t>(type)]);
}

} // namespace Tebik
