#pragma once

#include <QDebug>
#include <QString>

namespace Tebik {

//! The 8-bit vendor number of a device.
struct VendorId
{
    quint8 value = 0;

    constexpr VendorId() = default;
    constexpr explicit VendorId(quint8 v)
        : value(v)
    {
    }

    //! "0x0a"
    QString toString() const;

    constexpr bool operator==(VendorId o) const { return value == o.value; }
    constexpr bool operator!=(VendorId o) const { return value != o.value; }
};

//! Writes "VendorId(0x1f)".
QDebug operator<<(QDebug debug, VendorId id);

} // namespace Tebik
