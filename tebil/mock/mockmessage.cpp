/*
 * Turns a raw device command into fields and applies the writes it carries to device data or to a
 * preset. MockMessage decodes the head and the CRT word once; the free functions work on plain
 * bytes and keep no state. withHardwareEntry() finds its entry with firstCompleteEntry() and
 * widens it with zeroPadded() before reading at fixed offsets, while applyParameterRecords() eats
 * a payload record by record.
 */
#include "tebil/mock/mockmessage.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v2/tv2livecommandmsg.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace Tebil {

// The message refers to the command instead of copying it, so the command has to outlive it. A
// command without a header is read as empty bytes.
MockMessage::MockMessage(const Tebik::DeviceCommand &command_)
    : command(command_)
    , header(command_.header ? command_.header->bytes() : QByteArray())
{
    payload = header.payload();
    // With BLS set, an 8-byte payload has its CRT word in bytes 4 to 7; a 6-byte one is too short,
    // so hasWord is false and crt stays 0.
    crtOffset = header.testFlag(Tebik::BasicHeader::BLS) ? 4 : 0;
    hasWord = payload.size() >= crtOffset + 4;
    if (hasWord)
        crt = qFromLittleEndian<quint32>(payload.constData() + crtOffset);
    type = header.type();
    request = header.testFlag(Tebik::BasicHeader::REQ);
}

std::optional<QByteArray> firstCompleteEntry(const QByteArray &blob, int tag)
{
    int offset = 0;
    while (offset + 2 <= blob.size()) {
        const int entryTag = quint8(blob.at(offset));
        const int length = quint8(blob.at(offset + 1));
        // The length counts the tag and length bytes too. A zero would never advance the offset,
        // and an entry running past the blob ends the search.
        if (length == 0 || offset + length > blob.size())
            break;
        if (entryTag == tag)
            return blob.mid(offset, length);
        offset += length;
    }
    return std::nullopt;
}

QByteArray zeroPadded(const QByteArray &entry, int size)
{
    QByteArray record(size, '\0');
    std::memcpy(record.data(), entry.constData(), size_t(qMin(size, int(entry.size()))));
    return record;
}

void applyParameterRecords(Tebik::DPreset &preset, QByteArray payload, const std::function<void()> &applied)
{
    while (payload.size() >= Tebik::tV2LiveCommandMsg::Size) {
        const Tebik::tV2LiveCommandMsg head = Tebik::tV2LiveCommandMsg::fromBytes(payload.constData());
        payload.remove(0, Tebik::tV2LiveCommandMsg::Size);
        const Tebik::TIAddr address = Tebik::modelAddressFromPayload(head);
        std::optional<QString> text;
        if (head.hasString()) {
            if (head.value < 0 || head.value > payload.size())
                throw Tebik::SplitOffParseFailed(quint64(qMax(head.value, 0)), quint64(payload.size()));
            const QByteArray bytes = payload.left(head.value);
            payload.remove(0, head.value);
            const int end = bytes.indexOf('\0');
            text = QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
        }
        // Any text is already off the payload here, so skipping still leaves the next record at
        // the front.
        if (!preset.contains(address)) {
            qDebug().noquote() << "Ignoring cmd for addr" << address.toString();
            continue;
        }
        if (text)
            preset.item(address)->setValue(*text);
        else
            preset.item(address)->setBinaryValue(head.value);
        applied();
    }
}

Tebik::DeviceData withHardwareEntry(const Tebik::DeviceData &data, const QByteArray &blob)
{
    constexpr int HardwareTag = 2;
    constexpr int HardwareSize = 18;
    const std::optional<QByteArray> sent = firstCompleteEntry(blob, HardwareTag);
    if (!sent)
        return data;
    const QByteArray entry = zeroPadded(*sent, HardwareSize);
    const quint32 features = qFromLittleEndian<quint32>(entry.constData() + 2);
    const quint16 type = qFromLittleEndian<quint16>(entry.constData() + 6);
    const quint16 serial = qFromLittleEndian<quint16>(entry.constData() + 8);
    const quint8 vendor = quint8(entry.at(10));
    qDebug().noquote() << "Mock -> vendorId:" << QString::number(vendor, 16)
                       << "hwFeatures:" << QString::number(features, 2) << "deviceTypeId:" << QString::number(type, 16)
                       << "serial:" << serial;
    // Fields the entry does not carry keep their values from the first block; the result holds
    // that one block alone.
    Tebik::DeviceData::Block record{};
    if (const Tebik::DeviceData::Block *first = data.constBlock())
        record = *first;
    qToLittleEndian<quint16>(type, record.data());
    qToLittleEndian<quint16>(serial, record.data() + 8);
    qToLittleEndian<quint32>(features, record.data() + 22);
    record[65] = vendor;
    return Tebik::DeviceData(QList<Tebik::DeviceData::Block>{record});
}

} // namespace Tebil
