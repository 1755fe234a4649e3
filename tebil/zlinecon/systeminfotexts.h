#pragma once

#include <QString>
#include <QtGlobal>

namespace Tebil {
struct MacAddress;
}

namespace ZlineCon {

//! "%1 h %2 m" of a runtime in seconds, taken as unsigned 32 bits; the minutes right-aligned in two places.
QString runtimeText(quint64 seconds);
//! Six lower-case hexadecimal pairs joined by "-"; "-" when the device reports no address.
QString macAddressText(const Tebil::MacAddress &mac);

} // namespace ZlineCon
