#pragma once

#include "tebik/protocol/abstractheader.h"
#include "tebik/protocol/connectioninfo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Tebik {

/*!
 * One command on its way to a device. Copies share the header object.
 * Equality looks at the target, the header's sequence number, component
 * and payload, and the block data only.
 */
class DeviceCommand
{
public:
    static constexpr int DefaultTimeoutMs = 500;

    //! An empty command: null target, no header, both time-outs 0.
    DeviceCommand() = default;
    DeviceCommand(ConnectionInfo target, AbstractHeaderPtr header, QByteArray blockData = QByteArray());

    //! Stamps the action number into a protocol-2 header; other commands stay unchanged.
    void setActionNumber(quint8 n);

    bool operator==(const DeviceCommand &other) const;
    bool operator!=(const DeviceCommand &other) const { return !(*this == other); }

    //! "DeviceCommand(target, header text)".
    QString toString() const;

    ConnectionInfo target;
    //! Local interface through which the command must leave; null lets the transport choose.
    QHostAddress localAddress;
    AbstractHeaderPtr header;
    //! Data that follows the header by block transfer.
    QByteArray blockData;
    //! Command time-out of the protocol-1 object.
    qint32 timeoutMs = 0;
    //! Protocol-1 time-out while a block transfer of this command runs.
    qint32 blockTimeoutMs = 0;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::DeviceCommand)
