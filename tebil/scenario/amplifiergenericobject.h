#pragma once

#include "tebil/scenario/deviceobject.h"
#include "tebil/scenario/deviceports.h"

namespace Tebik {
class TIAddr;
} // namespace Tebik

namespace Tebil {

/*!
 * What the amplifiers of both generations add to a device: the amplifier
 * input channels behind each of their out-ports, and the preset in which the
 * type of an input is read.
 */
class AmplifierGenericObject : public DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    //! Empty when the port cannot be resolved.
    virtual QList<InputChannelRef> inputChannelsOfPort(const QString &outPortId) = 0;
    //! Null when the amplifier holds no such preset.
    virtual Tebik::DPreset *inputPreset(const Tebik::TIAddr &input) = 0;
};

} // namespace Tebil
