#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace Tebik {

//! Kind of a custom control; one byte in device form.
enum class CusConCtlType : quint8 {
    Gain = 0,
    Delay = 1,
    Mute = 2,
    LevelMeter = 3,
    EqParametric = 4,
    NOTSET = 255,
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConCtlType)
