#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Tebik {

/*!
 * CRC-16 with polynomial 0x1021, initial value 0xFFFF, no reflection and no
 * final XOR, as the images carry it. Zero bytes give 0xFFFF.
 */
quint16 crc16CcittFalse(const uchar *data, qint64 length);
quint16 crc16CcittFalse(const QByteArray &bytes);
//! Continues a CRC over further bytes.
quint16 crc16CcittFalseUpdate(quint16 crc, const uchar *data, qint64 length);

} // namespace Tebik
