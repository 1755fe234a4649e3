#pragma once

namespace Tebil {

class DeviceObject;

//! The EQ bands that stored custom controls take on the inputs of amplifiers.
class EqBandReservations
{
public:
    virtual ~EqBandReservations() = default;
    //! The band count of all parametric EQ controls connected to channel chanNo of the amplifier.
    virtual int reservedEqBands(const DeviceObject *amplifier, int chanNo) const = 0;
};

} // namespace Tebil
