/*
 * Applies a device-data notification to the DeviceData and description blobs passed in by
 * reference. The payload is two head bytes, then a whole data block unless the flags leave it out,
 * then tagged entries. process() makes its checks before it writes anything, replaces the block
 * first and then walks the tag table, so an identity or flags entry in the same message patches
 * the new block, not the old one. A false return means nothing was changed; true means the message
 * was taken up, even if an entry was skipped or a replacement failed halfway.
 */
#include "tebil/devices/devicenotificationprocuniversal.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace Tebil {

namespace {

constexpr quint8 NoBlockFlag = 0x01;
// A bit outside this mask rejects the whole message: 0x80 and 0x81 pass, 0x02 does not.
constexpr quint8 KnownCrtFlags = 0x81;
constexpr int CrtSize = 2;

struct TagSpec {
    int tag;
    // Length of the whole entry with its two head bytes, so the fields of an entry start at offset
    // 2.
    int size;
};

// The order in which the entries are applied.
constexpr TagSpec Tags[] = {{1, 4}, {3, 6}, {4, 50}, {2, 18}, {5, 66}, {10, 14}};

quint16 word(const QByteArray &entry, int i)
{
    return qFromLittleEndian<quint16>(entry.constData() + i);
}

QString binary(quint32 value)
{
    return QStringLiteral("0b%1").arg(value, 0, 2);
}

//! Tags whose entry is copied, head included, over the entry of the description blob.
bool replacesBlobEntry(int tag)
{
    return tag == 1 || tag == 3 || tag == 4 || tag == 5;
}

//! The entry of the tag as a zero-filled record of the tag's size, if the first one lies within the entries.
std::optional<QByteArray> entryOf(const QByteArray &entries, const TagSpec &spec)
{
    const int length = Tebik::descriptionEntryLength(entries, spec.tag);
    if (length == 0)
        return std::nullopt;
    // Its length byte would land in the blob and misalign every entry after it.
    if (replacesBlobEntry(spec.tag) && length != spec.size) {
        qDebug().noquote() << "Ignoring entry of tag" << spec.tag << "with length" << length;
        return std::nullopt;
    }
    // Tags 2 and 10 may get here with another length, as they are read field by field from the
    // zero-filled record: a tag 2 entry of 10 bytes gives vendor id 0.
    return Tebik::descriptionEntry(entries, spec.tag, spec.size);
}

// The entry and the block lay out the same fields differently: type, serial, flags and vendor move
// from offsets 6, 8, 2 and 10 to 0, 8, 22 and 65. Without a block the values are only logged.
void writeIdentity(Tebik::DeviceData &data, const QByteArray &entry)
{
    const quint32 hwFlags = qFromLittleEndian<quint32>(entry.constData() + 2);
    const quint16 deviceTypeId = word(entry, 6);
    const quint16 serial = word(entry, 8);
    const quint8 vendorId = quint8(entry.at(10));
    qDebug().noquote() << "Setting vendorId:" << QString::number(vendorId, 16) << "hwFeatures:" << binary(hwFlags)
                       << "deviceTypeId:" << QString::number(deviceTypeId, 16) << "serial:" << serial;
    if (data.isEmpty())
        return;
    Tebik::DeviceData::Block &block = data.first();
    qToLittleEndian<quint16>(deviceTypeId, block.data());
    qToLittleEndian<quint16>(serial, block.data() + 8);
    qToLittleEndian<quint32>(hwFlags, block.data() + 22);
    block[65] = vendorId;
}

void apply(const TagSpec &spec, const QByteArray &entry, Tebik::DeviceData &data, QList<QByteArray> &blobs)
{
    switch (spec.tag) {
    case 1:
        qDebug().noquote() << "Setting input to" << quint8(entry.at(2));
        Tebik::replaceTag1Entry(blobs, entry);
        break;
    case 3:
        qDebug().noquote() << "Setting master gain to" << word(entry, 2) << ", status:"
                           << QStringLiteral("0x%1").arg(word(entry, 4), 0, 16);
        Tebik::replaceTag3Entry(blobs, entry);
        break;
    case 4:
        qDebug().noquote() << "Setting modelName:" << QString::fromLatin1(entry.constData() + 2, int(qstrnlen(entry.constData() + 2, 24)))
                           << "modelId:" << word(entry, 26);
        Tebik::replaceTag4Entry(blobs, entry);
        break;
    case 2:
        writeIdentity(data, entry);
        break;
    case 5:
        Tebik::replaceTag5Entry(blobs, entry);
        break;
    case 10: {
        // The two low bits tell which options the entry speaks for, the next two carry their
        // values. With f = 0x05 option 1 is switched on and option 2 keeps its state; with 0x02
        // option 2 is switched off.
        const quint8 f = quint8(entry.at(2));
        if (f & 0x01)
            data.setOptionFlag(1, f & 0x04);
        if (f & 0x02)
            data.setOptionFlag(2, f & 0x08);
        qDebug().noquote() << "Setting PW/locking state. flags:" << binary(f);
        break;
    }
    }
}

} // namespace

bool DeviceNotificationProcUniversal::process(QByteArray payload, Tebik::DeviceData &data,
                                              QList<QByteArray> &descriptionEntries)
{
    // Judged on the data held before this message, since the block may bring another type and
    // version.
    if (!acceptsDeviceDataNotifications(data)) {
        qDebug().noquote() << "Ignoring Tebik::DeviceData notification from dti" << "dti"
                           << QStringLiteral("0x%1").arg(data.deviceTypeId(), 0, 16) << "FW version:"
                           << data.firmwareVersion().toString();
        return false;
    }
    // Too short for the flags or the announced block: nothing can be applied safely.
    if (payload.size() < CrtSize) {
        qDebug().noquote() << "Ignoring device data notification of" << payload.size() << "bytes";
        return false;
    }
    const quint8 crt = quint8(payload.at(0));
    if (crt & ~KnownCrtFlags) {
        qDebug().noquote() << "Skipping device data notification due to unknown crt flags:" << binary(crt);
        return false;
    }
    // Entries start at offset 2, or at 70 when the 68-byte block comes first.
    int entriesStart = CrtSize;
    if (!(crt & NoBlockFlag)) {
        if (payload.size() < CrtSize + Tebik::DeviceData::BlockSize) {
            qDebug().noquote() << "Ignoring device data notification of" << payload.size() << "bytes";
            return false;
        }
        qDebug().noquote() << "Setting device data.";
        Tebik::DeviceData::Block block;
        std::memcpy(block.data(), payload.constData() + CrtSize, block.size());
        // The new data consists of this one block; whatever was held before is dropped.
        data = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
        entriesStart += Tebik::DeviceData::BlockSize;
    }
    const QByteArray entries = payload.mid(entriesStart);
    try {
        for (const TagSpec &spec : Tags) {
            if (const std::optional<QByteArray> entry = entryOf(entries, spec))
                apply(spec, *entry, data, descriptionEntries);
        }
    } catch (const Tebik::ExtensionReplaceFailed &e) {
        // Entries applied before the throw stay, later ones are not tried: if tag 4 fails, 1 and 3
        // are in place while 2, 5 and 10 are left out.
        qWarning().noquote() << e.message() + QStringLiteral(" - Message may have been partially applied!");
    }
    return true;
}

} // namespace Tebil
