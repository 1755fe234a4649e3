#pragma once

#include <QDebug>
#include <QMetaType>
#include <QString>

namespace E {

//! Filter type of an EQ band; the number is the same in presets, binary
//! records and editors. The digit is the slope in dB per octave.
enum Eqtype : int {
    LowPass6 = 0,
    LowPass12 = 1,
    HighPass6 = 2,
    HighPass12 = 3,
    Bell = 4,
    LowShelf6 = 5,
    LowShelf12 = 6,
    HighShelf6 = 7,
    HighShelf12 = 8,
    Allpass6 = 9,
    Allpass12 = 10,
};

//! Prints E::Eqtype(<name>), or the number for a value without a name.
QDebug operator<<(QDebug debug, Eqtype type);

} // namespace E

namespace Tebik {

using Eqtype = E::Eqtype;

constexpr int eqtypeCount = 11;

//! Display name of an EQ type ("Bell", ...); empty outside 0..10.
QString eqtypeName(int type);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::Eqtype)
