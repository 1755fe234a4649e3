#pragma once

#include "tebik/protocol/abstractheader.h"

#include <QByteArray>

namespace Tebik {

/*!
 * Protocol-1 command: a 12-byte body, sent behind the prefix B7 E4, target, 00
 * unless the target is NoComponent.
 *
 * Body: type (0-1), status bits (2-3; bit 0 request, bit 2 block start),
 * arguments (4-7), value (8-9), sequence number (10-11), all little-endian.
 */
class V1CommandHeader : public AbstractHeader
{
public:
    static constexpr quint8 NoComponent = 0xFE;
    static constexpr int BodySize = 12;

    //! A body of another size is cut or zero-padded to 12 bytes.
    V1CommandHeader(const QByteArray &body, quint8 target = NoComponent);

    /*!
     * Builds a command body and gives it the next number of the process-wide
     * protocol-1 sequence counter. Missing argument bytes are 0xFF.
     */
    static QByteArray makeBody(quint16 type, quint16 status, quint16 value,
                               const QByteArray &arguments = QByteArray());
    //! Takes the next number of the process-wide protocol-1 sequence counter.
    static quint16 nextSeqNumber();

    int protocolNo() const override { return 0; }
    QByteArray bytes() const override;
    bool testFlag(int bit) const override;
    bool isFinal() const override { return false; }
    bool isError() const override;
    bool isRequest() const override;
    bool isBlockStart() const override;
    DeviceErrorCode errorCode() const override { return DeviceErrorCode(DeviceErrorCode::NoErrorCode); }
    quint32 uniqueId() const override { return 0xFFFFFFFFu; }
    quint16 seqNumber() const override;
    quint8 component() const override { return mTarget; }
    int type() const override;
    QByteArray payload() const override { return QByteArray(); }
    QString toString() const override;

    QByteArray body() const { return mBody; }
    quint16 status() const;
    quint16 value() const;

private:
    quint8 mTarget;
    QByteArray mBody;
};

} // namespace Tebik
