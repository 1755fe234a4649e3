#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QObject>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {

/*!
 * Which channels of a connected device offer gain, delay and parametric EQ
 * controls, as its component description's resource entry says. Follows the
 * device's data changes for as long as it lives.
 */
class DeviceResourceState : public QObject
{
    Q_OBJECT

public:
    DeviceResourceState(Tebik::Device *device, QObject *parent);

    //! Reads the resource entry again; changed() when any bitset differs.
    void update();

    //! The channel is the last element of the address ("input" or an output tag).
    bool supportsGain(const Tebik::TIAddr &channel) const;
    bool supportsDelay(const Tebik::TIAddr &channel) const;
    bool supportsEqParametric(const Tebik::TIAddr &channel) const;

    quint64 inputOther = 0;
    quint64 inputDelay = 0;
    quint64 inputGain = 0;
    quint64 inputEq = 0;
    quint64 outputOther = 0;
    quint64 outputDelay = 0;
    quint64 outputGain = 0;
    quint64 outputEq = 0;

Q_SIGNALS:
    void changed();

private:
    bool bitFor(const Tebik::TIAddr &channel, quint64 inputBits, quint64 outputBits) const;

    Tebik::Device *mDevice;
};

} // namespace Tebil
