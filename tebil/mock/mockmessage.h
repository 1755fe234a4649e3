#pragma once

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/device/devicedata.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace Tebil {

/*!
 * One received command as the simulated devices read it: the header, its
 * payload, and the CRT word (behind the block size when one is given).
 */
struct MockMessage
{
    explicit MockMessage(const Tebik::DeviceCommand &command);

    const Tebik::DeviceCommand &command;
    Tebik::BasicHeader header;
    //! The header's bytes after its 12-byte head.
    QByteArray payload;
    //! Where the CRT word starts: 4 behind a block size, else 0.
    int crtOffset = 0;
    //! Whether the payload holds a whole CRT word; crt is 0 when not.
    bool hasWord = false;
    quint32 crt = 0;
    int type = 0;
    bool request = false;

    bool crtBit(int bit) const { return (crt >> bit) & 1u; }
    quint8 crtByte(int n) const { return quint8(crt >> (8 * n)); }
    const QByteArray &blockData() const { return command.blockData; }
};

//! The first entry of the tag that lies wholly inside the blob.
std::optional<QByteArray> firstCompleteEntry(const QByteArray &blob, int tag);
//! At most size bytes of the entry in a zeroed record of that size.
QByteArray zeroPadded(const QByteArray &entry, int size);

/*!
 * The device data \a data as the hardware entry of a vendor extension write
 * in \a blob sets it (device type, serial, hardware features, vendor id), as
 * every device applies it; \a data unchanged where the blob holds no complete
 * hardware entry.
 */
Tebik::DeviceData withHardwareEntry(const Tebik::DeviceData &data, const QByteArray &blob);

/*!
 * Applies the 16-byte live command records of a parameter write to the
 * preset. A record with the string flag is followed by its text, which is
 * taken as the value up to its first zero byte and never read as records.
 * A record whose address the preset does not hold is logged and skipped;
 * bytes too few for a record at the end are ignored. applied runs after each
 * value that was set. Throws Tebik::Exception for a string running past the
 * payload.
 */
void applyParameterRecords(Tebik::DPreset &preset, QByteArray payload, const std::function<void()> &applied);

} // namespace Tebil
