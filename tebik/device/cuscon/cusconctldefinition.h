#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/device/cuscon/cusconvalueaddress.h"

#include <QString>

#include <string>
#include <vector>

namespace Tebik {

class Device;

//! One control of a custom control panel, with its connections on all devices.
struct CusConCtlDefinition
{
    //! Latin-1; a device keeps 24 bytes of it.
    std::string name;
    CusConCtlType type = CusConCtlType::NOTSET;
    std::vector<CusConValueAddress> connections;
    //! For an EQ control the number of bands and the initial bands; null for other types.
    CusConEqValue defaultValueEq;

    QString nameAsQString() const { return QString::fromLatin1(name.data(), int(name.size())); }
    //! Connections to this address on the device.
    int countAddressMatches(const Device *device, const TIAddr &address) const;
};

} // namespace Tebik
