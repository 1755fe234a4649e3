#pragma once

#include <QDataStream>
#include <QDebug>
#include <QMetaType>

namespace Tebik {

//! State of a mute control; stored and streamed as a signed byte.
enum class CusConMuteValue : qint8 {
    NotMuted = 0,
    Muted = 1,
    PartiallyMuted = 2,
    NoState = 3,
};

//! Prints the enumerator name, or the number for a byte without one.
QDebug operator<<(QDebug debug, CusConMuteValue value);
QDataStream &operator<<(QDataStream &stream, CusConMuteValue value);
QDataStream &operator>>(QDataStream &stream, CusConMuteValue &value);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConMuteValue)
