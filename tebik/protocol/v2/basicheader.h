#pragma once

#include "tebik/protocol/abstractheader.h"

#include <QByteArray>
#include <QMetaType>

namespace Tebik {

/*!
 * Protocol-2 message: a 12-byte head followed by the payload, held in one byte
 * array. Received bytes are wrapped as they are; every getter is safe on an
 * array shorter than the head (missing bytes read as zero), and setters first
 * extend such an array to the full head.
 */
class BasicHeader : public AbstractHeader
{
public:
    //! Bit numbers of the flags word (bytes 2-3).
    enum Flag : int {
        RES = 0, //!< reply or block-data packet
        EXP = 1, //!< sender expects a reply
        REQ = 2, //!< command reads
        ERR = 3, //!< error reply
        BLS = 4, //!< block data follows
        BLO = 5, //!< block-data packet
        WAI = 6, //!< keep waiting
        NTF = 7, //!< notification
        ANS = 8, //!< byte 11 holds an action number
    };

    static constexpr int HeadSize = 12;

    BasicHeader();
    explicit BasicHeader(const QByteArray &data);

    int protocolNo() const override { return 1; }
    QByteArray bytes() const override { return mData; }
    bool testFlag(int bit) const override;
    bool isFinal() const override;
    bool isError() const override;
    bool isRequest() const override;
    bool isBlockStart() const override;
    DeviceErrorCode errorCode() const override;
    quint32 uniqueId() const override;
    quint16 seqNumber() const override;
    quint8 component() const override;
    int type() const override;
    QByteArray payload() const override;
    QString toString() const override;

    quint16 flags() const;
    quint8 actionNumber() const;

    void setType(quint8 type);
    void setFlag(int bit, bool on = true);
    void clearFlags();
    void setUniqueId(quint32 id);
    void setSeqNumber(quint16 seq);
    void setComponent(quint8 component);
    //! Sets ANS and byte 11.
    void setActionNumber(quint8 n);

    void appendPayload(const char *data, int length);
    void appendPayload(const QByteArray &data);
    //! Sets the type and appends a zero 32-bit CRT flags word.
    void initSimple(quint8 type);
    //! Cuts the array back to the head.
    void truncatePayload();
    //! Inserts the 4-byte block size in front of the payload.
    void insertBlockSize(quint32 size);
    //! Sets ERR and appends the 4-byte error value.
    void setError(const char *value4);
    /*!
     * Turns the header into a block-data packet: head only, RES and BLO set, EXP
     * set unless this is a request and blockNo equals nBlocks, then blockNo,
     * nBlocks and the data.
     */
    void makeBlockData(quint16 blockNo, quint16 nBlocks, const QByteArray &data);

private:
    quint8 byteAt(int i) const;
    quint16 word16At(int i) const;
    quint32 word32At(int i) const;
    void ensureHead();
    void setFlags(quint16 flags);

    QByteArray mData;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::BasicHeader)
