#pragma once

#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <optional>

namespace Tebik {

/*!
 * Header of every device message, of either protocol generation. Headers are
 * created on the heap and shared through AbstractHeaderPtr.
 */
class AbstractHeader
{
public:
    virtual ~AbstractHeader();

    //! 1 for protocol 2, 0 for protocol 1.
    virtual int protocolNo() const = 0;
    //! The wire form.
    virtual QByteArray bytes() const = 0;
    virtual bool testFlag(int bit) const = 0;
    //! Whether the message ends the exchange of a command.
    virtual bool isFinal() const = 0;
    virtual bool isError() const = 0;
    virtual bool isRequest() const = 0;
    virtual bool isBlockStart() const = 0;
    virtual DeviceErrorCode errorCode() const = 0;
    virtual quint32 uniqueId() const = 0;
    virtual quint16 seqNumber() const = 0;
    virtual quint8 component() const = 0;
    virtual int type() const = 0;
    virtual QByteArray payload() const = 0;
    virtual QString toString() const = 0;

    /*!
     * The first 32-bit word of the payload proper: payload bytes 0-3, or 4-7
     * behind the block size of a block start. Absent when the payload is too short.
     */
    std::optional<quint32> optionalResultWord() const;
};

using AbstractHeaderPtr = QSharedPointer<AbstractHeader>;

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::AbstractHeaderPtr)
