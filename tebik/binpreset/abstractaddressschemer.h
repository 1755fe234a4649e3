#pragma once

#include <QVector>
#include <QtGlobal>

namespace Tebik {

/*!
 * Layout of one family's image for one preset. A family computes every region
 * in its constructor, reserving the regions in order; imageSize() is then the
 * length of the image. Operations a family has no item for answer 0 (byte58: 1).
 */
class AbstractAddressSchemer
{
public:
    static constexpr quint32 headerSize = 60;

    virtual ~AbstractAddressSchemer();

    virtual quint8 inputCount() const { return 0; }
    virtual quint8 outputCount() const { return 0; }
    virtual quint8 word48() const { return 0; }
    virtual quint8 byte59() const { return 0; }
    virtual quint8 byte58() const { return 1; }
    virtual quint8 inputEqBandCount() const { return 0; }
    virtual quint8 outputEqBandCount() const { return 0; }
    virtual quint8 byte54() const { return 0; }
    virtual quint8 limiterCount() const { return 0; }
    virtual quint32 deviceBlockOffset() const = 0;
    virtual quint32 nameOffset() const = 0;
    virtual quint32 auxOffset() const { return 0; }
    virtual quint32 inputEqOffset(quint8 input) const;
    virtual quint32 inputAuxOffset(quint8 input) const;
    virtual quint32 channelNameOffset(quint8 channel) const;
    virtual quint32 inputDataOffset(quint8 input) const;
    //! Leading image bytes covered by the CRC; 0 for none.
    virtual quint32 crcLength() const = 0;

    quint32 imageSize() const { return mImageSize; }

protected:
    AbstractAddressSchemer() = default;
    AbstractAddressSchemer(const AbstractAddressSchemer &) = default;
    AbstractAddressSchemer &operator=(const AbstractAddressSchemer &) = default;

    /*!
     * Places a region of \a bytes at the current end of the image and returns
     * its offset; the image grows by \a bytes rounded up to a multiple of 4.
     * Throws TreeExportFailure when the image would outgrow 32-bit offsets.
     */
    quint32 reserveRegion(quint64 bytes);

    //! \a value when an 8-bit count field holds it, else TreeExportFailure "%1 %2 does not fit the image".
    static int checkedByteCount(int value, const char *what);
    /*!
     * \a first plus the tap \a counts. Offsets and the device's total are
     * 16-bit tap counts, so a total above 65535, which would overlap taps,
     * throws TreeExportFailure.
     */
    static quint16 tapTotal(quint64 first, const QVector<quint16> &counts);

    quint32 mImageSize = headerSize;
};

} // namespace Tebik
