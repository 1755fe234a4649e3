#pragma once

#include "tebik/device/cuscon/cuscondefinition.h"

#include <QByteArray>
#include <QMap>

namespace Tebik {
class BinaryConverter;
}

namespace Tebil {

//! A custom control as a simulated device keeps it: its definition and control values.
struct MockCusCon
{
    Tebik::CusConDefinition definition{QByteArray()};
    Tebik::CusConValues values;
};

using MockCusConMap = QMap<QByteArray, MockCusCon>;

//! The name in the custom-control record at offset; BAD_REQUEST when the payload holds no whole record.
QByteArray mockCusConRecordName(const QByteArray &payload, int offset);
//! The name of a live custom-control command (bytes 2-24); the caller checks the length.
QByteArray mockCusConLiveName(const QByteArray &payload);
//! The custom-control list: word 2, then one record per control in name order.
QByteArray mockCusConList(const MockCusConMap &cusCons);
/*!
 * A custom control sent as record (at offset in the payload) and device
 * block; BAD_REQUEST when the two do not make one.
 */
MockCusCon mockCusConFromTransfer(const QByteArray &payload, int offset, const QByteArray &block, quint32 uniqueId,
                                  const Tebik::BinaryConverter &converter);

} // namespace Tebil
