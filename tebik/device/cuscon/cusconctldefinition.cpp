#include "tebik/device/cuscon/cusconctldefinition.h"

#include "tebik/device/device.h"

#include <algorithm>

namespace Tebik {

int CusConCtlDefinition::countAddressMatches(const Device *device, const TIAddr &address) const
{
    if (!device)
        return 0;
    const quint32 uid = device->uniqueId();
    return int(std::count_if(connections.begin(), connections.end(), [&](const CusConValueAddress &c) {
        return c.deviceUniqueId == uid && c.address == address;
    }));
}

} // namespace Tebik
