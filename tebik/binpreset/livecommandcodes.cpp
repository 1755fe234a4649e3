#include "tebik/binpreset/livecommandcodes.h"

#include <cmath>

namespace Tebik {

namespace {

// Truncates toward zero and keeps the result inside [0, max]; NaN gives 0.
quint16 truncatedField(double value, int max)
{
    if (!(value > 0.0))
        return 0;
    if (value >= max)
        return static_cast<quint16>(max);
    return static_cast<quint16>(std::trunc(value));
}

} // namespace

quint8 lookupNameTable(const QString &tag)
{
    return tagCodeTable.code(tag);
}

QString tagForCode(quint8 code)
{
    return tagCodeTable.tag(code);
}

void packRoutingCell(quint16 &word, const RoutingItem &cell)
{
    const quint16 gain = truncatedField(cell.gain + 63.0, 63);
    const quint16 delay = cell.exclude ? quint16(511) : truncatedField(cell.delay * 1000.0, 510);
    word |= static_cast<quint16>(gain | (delay << 6));
    if (cell.active)
        word |= 0x8000;
    else
        word &= 0x7FFF;
}

} // namespace Tebik
