#pragma once

#include <QMetaType>
#include <QObject>

namespace Tebik {

//! Value of a gain control.
class CusConGainValue
{
    Q_GADGET
    Q_PROPERTY(bool isMute MEMBER isMute)
    Q_PROPERTY(double gain MEMBER gain)

public:
    bool isMute = false;
    double gain = 0.0; //!< dB

    //! Mute states equal and gains equal within a relative 1e-12.
    bool operator==(const CusConGainValue &other) const;
    bool operator!=(const CusConGainValue &other) const { return !(*this == other); }
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConGainValue)
