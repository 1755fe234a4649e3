#pragma once

#include "tebik/protocol/abstractheader.h"

#include <QByteArray>

namespace Tebik {

/*!
 * Protocol-1 reply: type (0-1), status bits (2-3; bit 15 reply, bit 14
 * success, bit 13 error), unique id (4-7), sequence number (8-9) and a 2-byte
 * reply value (10-11). Getters are safe on fewer than 12 bytes.
 */
class ResponseHeader : public AbstractHeader
{
public:
    static constexpr int Size = 12;

    explicit ResponseHeader(const QByteArray &data);

    int protocolNo() const override { return 0; }
    QByteArray bytes() const override { return mData; }
    bool testFlag(int bit) const override;
    bool isFinal() const override;
    bool isError() const override;
    bool isRequest() const override { return false; }
    bool isBlockStart() const override { return false; }
    DeviceErrorCode errorCode() const override { return DeviceErrorCode(DeviceErrorCode::NoErrorCode); }
    quint32 uniqueId() const override;
    quint16 seqNumber() const override;
    quint8 component() const override { return 255; }
    int type() const override;
    QByteArray payload() const override;
    QString toString() const override;

    quint16 status() const;

private:
    quint16 word16At(int i) const;

    QByteArray mData;
};

} // namespace Tebik
