#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QtGlobal>

namespace Tebik {

//! One connection of a custom control: a preset item on one device.
struct CusConValueAddress
{
    quint32 deviceUniqueId = 0;
    //! Starts with the element "device".
    TIAddr address;

    bool operator==(const CusConValueAddress &other) const
    {
        return deviceUniqueId == other.deviceUniqueId && address == other.address;
    }
    bool operator!=(const CusConValueAddress &other) const { return !(*this == other); }
    //! By device, then by address.
    bool operator<(const CusConValueAddress &other) const
    {
        if (deviceUniqueId != other.deviceUniqueId)
            return deviceUniqueId < other.deviceUniqueId;
        return address < other.address;
    }
};

//! What the custom-control editors call one row of a control's connections.
using CusConConnection = CusConValueAddress;

} // namespace Tebik
