/*
 * Converts custom-control values between their objects and device bytes, alone or as a TLV
 * sequence. A sequence starts with a 16-bit prefix, followed for each control by a three-byte head
 * (type, flags, length) and its payload. Gain and delay are scaled by items of a preset
 * description, mute is a plain byte, and EQ bands go through CusConEqValue in 12-byte records.
 * Malformed sequences mostly give nullopt, but a missing description item or an undecodable EQ
 * record throws.
 */
#include "tebik/binpreset/binaryconverter.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/signal/illegalcusconvalue.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QtEndian>

namespace Tebik {

namespace {

// Null when the description or the item is missing, so callers need one check for both.
const TreeItemDescription *item(const PresetDescription *description, const char *tag)
{
    return description ? description->itemDescription(QLatin1String(tag)) : nullptr;
}

// The lookup happens only when a value needs it: a sequence holding just mutes converts without
// the description.
const TreeItemDescription &requiredCusConItem(const DeviceConfigRepo *repository, const char *tag)
{
    const TreeItemDescription *found = item(repository->presetDescription(cusConDescriptionTypeId), tag);
    if (!found)
        throw Exception(QStringLiteral("No item %1 in preset description %2").arg(QLatin1String(tag)).arg(cusConDescriptionTypeId));
    return *found;
}

void appendLe16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian<quint16>(value, raw);
    bytes.append(raw, 2);
}

void appendLe32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian<quint32>(value, raw);
    bytes.append(raw, 4);
}

// The caller must have checked for three bytes: 01 34 12 is muted with the raw gain 0x1234, which
// the item turns into dB. Nothing is consumed here.
QVariant gainFromBytes(const QByteArray &bytes, const TreeItemDescription &gain)
{
    CusConGainValue value;
    value.isMute = bytes.at(0) != 0;
    value.gain = gain.variantFromBinaryValue(qFromLittleEndian<quint16>(bytes.constData() + 1)).toDouble();
    return QVariant::fromValue(value);
}

// Needs four bytes, which the caller checks and later removes.
QVariant delayFromBytes(const QByteArray &bytes, const TreeItemDescription &delay)
{
    return delay.variantFromBinaryValue(int(qFromLittleEndian<quint32>(bytes.constData())));
}

} // namespace

QByteArray BinaryConverter::cusConValuesToTlv(const CusConValues &values) const
{
    QByteArray bytes;
    // Bit 0 of the prefix is set in every sequence, bit 1 is the bypass of the whole set.
    appendLe16(bytes, values.isBypass ? 3 : 1);
    for (const CusConValue &value : values.ctlValues) {
        QByteArray head = value.tlvHead();
        // Bit 0 of the flags byte is the control's own bypass, where cusConValuesFromTlv looks for
        // it.
        if (value.isBypass)
            head[1] = char(head.at(1) | 1);
        bytes += head;
        bytes += cusConValueToBytes(value);
    }
    return bytes;
}

std::optional<CusConValues> BinaryConverter::cusConValuesFromTlv(QByteArray bytes) const
{
    // Checked first because splitOff would throw on a short buffer, while this method answers with
    // nullopt.
    if (bytes.size() < 2)
        return std::nullopt;
    const quint16 prefix = splitOff<quint16>(bytes);
    // Only 1 and 3 pass: bit 0 must be set and no bit above bit 1 may be.
    if (!(prefix & 1) || (prefix & ~quint16(3)))
        return std::nullopt;

    CusConValues result;
    result.isBypass = (prefix & 2) != 0;
    // A head takes three bytes; one or two bytes left over end the loop and are ignored.
    while (bytes.size() >= 3) {
        const CusConCtlType type = CusConCtlType(quint8(bytes.at(0)));
        const bool bypass = (quint8(bytes.at(1)) & 1) != 0;
        const int length = quint8(bytes.at(2));
        bytes.remove(0, 3);
        // After this check the cases may read up to length bytes from the front without looking at
        // the buffer size again.
        if (bytes.size() < length) {
            qDebug() << "Received bogus length in TLV:" << length << ", but only" << bytes.size() << "bytes left";
            return std::nullopt;
        }
        CusConValue value;
        value.type = type;
        value.isBypass = bypass;
        switch (type) {
        case CusConCtlType::Gain:
            if (length != 3) {
                qDebug() << "Unsupported gain format of" << length << "bytes";
                return std::nullopt;
            }
            value.value = gainFromBytes(bytes, requiredCusConItem(mRepository, "gain"));
            break;
        case CusConCtlType::Delay:
            if (length != 4) {
                qDebug() << "Unsupported" << "delay192" << "format of" << length << "bytes";
                return std::nullopt;
            }
            value.value = delayFromBytes(bytes, requiredCusConItem(mRepository, "delay192"));
            break;
        case CusConCtlType::Mute:
            if (length != 1) {
                qDebug() << "Unsupported mute-format:" << length << "bytes";
                return std::nullopt;
            }
            // The byte is taken as signed, so 0xFF becomes -1; values without a name are not
            // rejected.
            value.value = QVariant::fromValue(CusConMuteValue(qint8(bytes.at(0))));
            break;
        case CusConCtlType::EqParametric: {
            if (length % 12 != 0) {
                qDebug() << "Unsupported EQ format of" << length << "bytes";
                return std::nullopt;
            }
            // eqValueFromBytes consumes what it reads, so it gets a copy, and the removal below
            // stays the same for each type. A length of 24 gives two bands, 0 gives an empty list.
            QByteArray bands = bytes.left(length);
            value.value = QVariant::fromValue(eqValueFromBytes(bands, length / 12));
            break;
        }
        // Other types, such as the level meter, keep their type and bypass but get no decoded
        // value; their payload is skipped by its length.
        default:
            break;
        }
        bytes.remove(0, length);
        result.ctlValues.append(value);
    }
    return result;
}

// Writes the payload without a head. Types without a case give no bytes, and the sizes match what
// cusConValuesFromTlv demands: 3 for gain, 4 for delay, 1 for mute, 12 per EQ band.
QByteArray BinaryConverter::cusConValueToBytes(const CusConValue &value) const
{
    QByteArray bytes;
    switch (value.type) {
    case CusConCtlType::Gain: {
        const CusConGainValue gain = value.value.value<CusConGainValue>();
        bytes.append(char(gain.isMute ? 1 : 0));
        appendLe16(bytes, quint16(requiredCusConItem(mRepository, "gain").binaryValue(gain.gain)));
        break;
    }
    case CusConCtlType::Delay:
        appendLe32(bytes, quint32(requiredCusConItem(mRepository, "delay192").binaryValue(value.value)));
        break;
    case CusConCtlType::Mute:
        bytes.append(char(value.value.value<CusConMuteValue>()));
        break;
    case CusConCtlType::EqParametric:
        bytes = eqValueToBytes(value.value.value<CusConEqValue>());
        break;
    default:
        break;
    }
    return bytes;
}

// Takes one value without a head from the front of the buffer. On nullopt the buffer is unchanged,
// otherwise the bytes used are removed. The given description serves gain and delay; EQ bands use
// the fixed one of cusConDescriptionTypeId.
std::optional<QVariant> BinaryConverter::cusConValueFromBytes(QByteArray &bytes, CusConCtlType type,
                                                             int descriptionTypeId) const
{
    const PresetDescription *description = mRepository->presetDescription(descriptionTypeId);
    switch (type) {
    case CusConCtlType::Gain: {
        const TreeItemDescription *gain = item(description, "gain");
        if (bytes.size() <= 2 || !gain)
            return std::nullopt;
        const QVariant value = gainFromBytes(bytes, *gain);
        bytes.remove(0, 3);
        return value;
    }
    case CusConCtlType::Delay: {
        const TreeItemDescription *delay = item(description, "delay192");
        if (bytes.size() <= 3 || !delay)
            return std::nullopt;
        const QVariant value = delayFromBytes(bytes, *delay);
        bytes.remove(0, 4);
        return value;
    }
    case CusConCtlType::Mute: {
        if (bytes.isEmpty())
            return std::nullopt;
        const QVariant value = QVariant::fromValue(CusConMuteValue(qint8(bytes.at(0))));
        bytes.remove(0, 1);
        return value;
    }
    // Without a length, all whole records are taken: 30 bytes give two bands and leave 6. Fewer
    // than 12 bytes give an empty list, not nullopt.
    case CusConCtlType::EqParametric:
        return QVariant::fromValue(eqValueFromBytes(bytes, bytes.size() / 12));
    default:
        return std::nullopt;
    }
}

QByteArray BinaryConverter::eqValueToBytes(const CusConEqValue &value) const
{
    QByteArray bytes;
    for (const QByteArray &record : value.toDeviceBands(*mRepository))
        bytes += record;
    return bytes;
}

// Cuts the records off first and decodes them together. When one is short, the records before it
// are already gone from the buffer.
CusConEqValue BinaryConverter::eqValueFromBytes(QByteArray &bytes, int bandCount) const
{
    std::vector<QByteArray> records;
    for (int i = 0; i < bandCount; ++i) {
        if (bytes.size() < 12)
            throw SplitOffParseFailed(12, quint64(bytes.size()));
        records.push_back(bytes.left(12));
        bytes.remove(0, 12);
    }
    return CusConEqValue::fromDeviceBands(records, *mRepository);
}

} // namespace Tebik
