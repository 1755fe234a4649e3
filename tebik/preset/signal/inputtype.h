#pragma once

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>

namespace E {

//! Audio input a channel takes its signal from. The numbers are not grouped
//! by kind (User3 is 17, after Off); they are used by number.
enum Inputtype : int {
    User1 = 0,
    User2 = 1,
    UserSum = 2,
    Analog1 = 3,
    Analog2 = 4,
    AnalogSum = 5,
    AnalogDrc = 6,
    Aes1 = 7,
    Aes2 = 8,
    AesSum = 9,
    Dante1 = 10,
    Dante2 = 11,
    Dante3 = 12,
    Dante4 = 13,
    DanteSum12 = 14,
    DanteSum34 = 15,
    Off = 16,
    User3 = 17,
    User4 = 18,
    UserSum34 = 19,
    Analog3 = 20,
    Analog4 = 21,
    AnalogSum34 = 22,
    Aes3 = 23,
    Aes4 = 24,
    AesSum34 = 25,
    Toslink1 = 26,
    Toslink2 = 27,
    ToslinkSum12 = 28,
    Hdmi1 = 29,
    Hdmi2 = 30,
    HdmiSum12 = 31,
    Dante5 = 32,
    Dante6 = 33,
    Dante7 = 34,
    Dante8 = 35,
    DanteSum56 = 36,
    DanteSum78 = 37,
    DanteSum1234 = 38,
    DanteSum5678 = 39,
};

//! Prints E::Inputtype(<name>), or the number for a value without a name.
QDebug operator<<(QDebug debug, Inputtype type);

} // namespace E

namespace Tebik {

using Inputtype = E::Inputtype;

constexpr int inputtypeCount = 40;

//! Name of an input type ("Off", ...); empty outside 0..39.
QString inputtypeName(int type);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::Inputtype)
