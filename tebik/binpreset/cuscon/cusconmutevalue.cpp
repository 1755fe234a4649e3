/*
 * Prints mute values by name and streams them as one signed byte.
 */
#include "tebik/binpreset/cuscon/cusconmutevalue.h"

namespace Tebik {

QDebug operator<<(QDebug debug, CusConMuteValue value)
{
    const QDebugStateSaver saver(debug);
    debug.nospace();
    switch (value) {
    case CusConMuteValue::NotMuted:
        return debug << "NotMuted";
    case CusConMuteValue::Muted:
        return debug << "Muted";
    case CusConMuteValue::PartiallyMuted:
        return debug << "PartiallyMuted";
    case CusConMuteValue::NoState:
        return debug << "NoState";
    }
    // Reached by values without a name, which reading a byte can produce.
    return debug << "CusConMuteValue(" << int(value) << ')';
}

QDataStream &operator<<(QDataStream &stream, CusConMuteValue value)
{
    return stream << qint8(value);
}

QDataStream &operator>>(QDataStream &stream, CusConMuteValue &value)
{
    // A failed read leaves 0 here, and value is overwritten with it; callers must check the
    // stream's status.
    qint8 byte = 0;
    stream >> byte;
    value = CusConMuteValue(byte);
    return stream;
}

} // namespace Tebik
