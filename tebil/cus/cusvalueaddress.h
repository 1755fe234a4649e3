#pragma once

#include <QByteArray>
#include <QMetaType>

namespace Tebil {
namespace Cus {

/*!
 * One value of one custom controller, as signals name it across the program:
 * the controller's identifier and a control position, -1 standing for the
 * whole value set (or the controller bypass). Tebik::CusConValueAddress is
 * taken by the connection of a control to a device channel.
 */
struct CusValueAddress
{
    QByteArray cusConId;
    int ctlPos = -1;

    bool operator==(const CusValueAddress &other) const
    {
        return cusConId == other.cusConId && ctlPos == other.ctlPos;
    }
    bool operator!=(const CusValueAddress &other) const { return !(*this == other); }
};

} // namespace Cus
} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::Cus::CusValueAddress)
