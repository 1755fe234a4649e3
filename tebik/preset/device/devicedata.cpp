/*
 * Reads and writes the fields of a device's blocks at fixed byte offsets, and extracts model ids
 * and names from the component description blobs. Getters go through first0() and setters through
 * firstForWrite(), so none of them has to test for a value without blocks. Equality works on
 * fields, not on raw bytes. The static blob functions keep no state and leave the scanning to
 * descriptionEntryLength() and descriptionEntry().
 */
#include "tebik/preset/device/devicedata.h"

#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

// Byte positions inside a block; the width comes from the type used at each access. The name fills
// bytes 33 to 64, directly before the vendor byte. Bytes 29 to 32, 66 and 67 have no entry here.
enum Offset {
    DeviceTypeOffset = 0,
    NetmaskOffset = 2,
    Byte3Offset = 3,
    FirmwareOffset = 4,
    SerialOffset = 8,
    OptionFlagsOffset = 10,
    Word12Offset = 12,
    GatewayOffset = 14,
    IpOffset = 18,
    HardwareFlagsOffset = 22,
    Byte26Offset = 26,
    ChannelCountOffset = 27,
    FirmwareVariantOffset = 28,
    NameOffset = 33,
    VendorOffset = 65,
};

// Offsets such as 18 are not multiples of four, which qFromLittleEndian accepts and a cast to a
// quint32 pointer would not. offset + sizeof(T) must stay within the block.
template<typename T>
T readLE(const DeviceData::Block &b, int offset)
{
    return qFromLittleEndian<T>(b.data() + offset);
}

template<typename T>
void writeLE(DeviceData::Block &b, int offset, T value)
{
    qToLittleEndian<T>(value, b.data() + offset);
}

// The name bytes up to the first NUL, at most 32.
QByteArray nameBytes(const DeviceData::Block &b)
{
    const auto *begin = b.data() + NameOffset;
    const auto *end = std::find(begin, begin + DeviceData::NameSize, quint8(0));
    return QByteArray(reinterpret_cast<const char *>(begin), int(end - begin));
}

// An IPv4-mapped IPv6 address does not count as IPv4 here and gives 0, as does a null address.
quint32 ipv4Of(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol ? address.toIPv4Address() : 0;
}

} // namespace

// The reference points into the list or at the shared zero block, so it must not be kept across a
// change of the list.
const DeviceData::Block &DeviceData::first0() const
{
    static const Block zero{};
    return isEmpty() ? zero : first();
}

// The non-const first() detaches the list, so a write does not reach other copies. On an empty
// value the added block also turns isValid() true.
DeviceData::Block &DeviceData::firstForWrite()
{
    if (isEmpty())
        append(Block{});
    return first();
}

QString DeviceData::name() const
{
    return QString::fromLatin1(nameBytes(first0()));
}

void DeviceData::setName(const QString &name)
{
    // Checked before firstForWrite(), which would add a block to an empty value even when the name
    // is then refused.
    if (checkName(name) != ValidatorState::Acceptable)
        throw IllegalDeviceName(name);
    const QByteArray latin1 = name.toLatin1();
    Block &b = firstForWrite();
    // Clears the rest of an older name: "Amp" written over "Amplifier" without this would still
    // read as "Amplifier".
    std::fill(b.begin() + NameOffset, b.begin() + NameOffset + NameSize, quint8(0));
    std::memcpy(b.data() + NameOffset, latin1.constData(), size_t(std::min(int(latin1.size()), NameSize)));
}

ValidatorState DeviceData::checkName(const QString &name)
{
    return fitsLatin1Field(name, NameSize);
}

quint16 DeviceData::serial() const { return readLE<quint16>(first0(), SerialOffset); }
void DeviceData::setSerial(quint16 serial) { writeLE<quint16>(firstForWrite(), SerialOffset, serial); }
QHostAddress DeviceData::ip() const { return QHostAddress(readLE<quint32>(first0(), IpOffset)); }
void DeviceData::setIp(const QHostAddress &address) { writeLE<quint32>(firstForWrite(), IpOffset, ipv4Of(address)); }
QHostAddress DeviceData::gateway() const { return QHostAddress(readLE<quint32>(first0(), GatewayOffset)); }
void DeviceData::setGateway(const QHostAddress &address)
{
    writeLE<quint32>(firstForWrite(), GatewayOffset, ipv4Of(address));
}
quint8 DeviceData::netmaskBits() const { return first0()[NetmaskOffset]; }
void DeviceData::setNetmaskBits(int bits) { firstForWrite()[NetmaskOffset] = quint8(bits); }
FirmwareVersionNumber DeviceData::firmwareVersion() const
{
    return FirmwareVersionNumber(readLE<quint32>(first0(), FirmwareOffset));
}
int DeviceData::firmwareVariant() const { return first0()[FirmwareVariantOffset]; }
quint16 DeviceData::deviceTypeId() const { return readLE<quint16>(first0(), DeviceTypeOffset); }
quint8 DeviceData::channelCount() const { return first0()[ChannelCountOffset]; }
quint8 DeviceData::vendorId() const { return first0()[VendorOffset]; }
void DeviceData::setVendorId(quint8 vendorId) { firstForWrite()[VendorOffset] = vendorId; }
quint8 DeviceData::byte3() const { return first0()[Byte3Offset]; }
quint8 DeviceData::byte26() const { return first0()[Byte26Offset]; }
quint16 DeviceData::word12() const { return readLE<quint16>(first0(), Word12Offset); }
quint16 DeviceData::optionFlags() const { return readLE<quint16>(first0(), OptionFlagsOffset); }

void DeviceData::setOptionFlag(int bit, bool on)
{
    Q_ASSERT(bit >= 0 && bit < 16);
    // Q_ASSERT does nothing in release builds; the & 15 then still keeps the shift within the 16
    // bits.
    const quint16 mask = quint16(1u << (bit & 15));
    const quint16 flags = optionFlags();
    writeLE<quint16>(firstForWrite(), OptionFlagsOffset, on ? quint16(flags | mask) : quint16(flags & ~mask));
}

quint32 DeviceData::hardwareFlags() const { return readLE<quint32>(first0(), HardwareFlagsOffset); }

void DeviceData::setHardwareFlag(int bit, bool on)
{
    Q_ASSERT(bit >= 0 && bit < 32);
    const quint32 mask = 1u << (bit & 31);
    const quint32 flags = hardwareFlags();
    writeLE<quint32>(firstForWrite(), HardwareFlagsOffset, on ? (flags | mask) : (flags & ~mask));
}

// Never null, unlike constBlock(): an empty value gets a zeroed block first. Adding or removing
// blocks can invalidate the pointer.
DeviceData::Block *DeviceData::rawBlock()
{
    return &firstForWrite();
}

const DeviceData::Block *DeviceData::constBlock() const
{
    return isEmpty() ? nullptr : &first();
}

DeviceData DeviceData::component(int n) const
{
    Q_ASSERT(n >= 0 && n < size());
    DeviceData result;
    if (n >= 0 && n < size())
        result.append(at(n));
    return result;
}

DeviceData::ComponentConsistency DeviceData::componentConsistency() const
{
    ComponentConsistency result;
    if (isEmpty())
        return result;
    const Block &b0 = first();
    const QByteArray name0 = nameBytes(b0);
    const quint16 flags0 = readLE<quint16>(b0, OptionFlagsOffset);
    for (int i = 1; i < size(); ++i) {
        const Block &b = at(i);
        result.namesEqual = result.namesEqual && nameBytes(b) == name0;
        // Collects the bits in which some block differs from the first: flags 0x0005, 0x0004 and
        // 0x0007 give 0x0001 | 0x0002 = 0x0003.
        result.optionFlagDifferences |= quint16(flags0 ^ readLE<quint16>(b, OptionFlagsOffset));
        result.byte26Equal = result.byte26Equal && b[Byte26Offset] == b0[Byte26Offset];
    }
    return result;
}

// True without blocks as well: all_of does not call the lambda then, so first() is not reached on
// an empty list.
bool DeviceData::firmwareVersionsEqual() const
{
    return std::all_of(begin(), end(), [this](const Block &b) {
        return readLE<quint32>(b, FirmwareOffset) == readLE<quint32>(first(), FirmwareOffset);
    });
}

// Names compare up to the first NUL, so bytes behind it do not count. The three bytes from 26 on
// are byte 26, the channel count and the firmware variant.
bool DeviceData::blocksEqual(const Block &a, const Block &b)
{
    const auto same = [&a, &b](int offset, int width) {
        return std::equal(a.begin() + offset, a.begin() + offset + width, b.begin() + offset);
    };
    if (!(same(DeviceTypeOffset, 2) && same(FirmwareOffset, 4) && same(SerialOffset, 2)
          && same(OptionFlagsOffset, 2) && same(IpOffset, 4) && same(HardwareFlagsOffset, 4)
          && same(Byte26Offset, 3) && nameBytes(a) == nameBytes(b) && same(VendorOffset, 1)
          && same(Word12Offset, 2)))
        return false;
    // With DHCP (address 0) the gateway and netmask are not the device's own settings.
    if (readLE<quint32>(a, IpOffset) != 0)
        return same(GatewayOffset, 4) && same(NetmaskOffset, 1);
    // Both addresses are 0 here: the IP fields already compared equal above, so looking at one
    // block is enough.
    return true;
}

bool DeviceData::operator==(const DeviceData &other) const
{
    if (size() != other.size())
        return false;
    for (int i = 0; i < size(); ++i) {
        if (!blocksEqual(at(i), other.at(i)))
            return false;
    }
    return true;
}

int DeviceData::componentNameEntryLength(const QList<QByteArray> &blobs, int i)
{
    return descriptionEntryLength(blobs.value(i), ModelIdentEntry::Tag);
}

// Takes the last complete ident entry, while componentNameEntryLength() looks at the first one.
// Without a complete entry the result is default-constructed.
ModelIdentEntry DeviceData::componentNameEntry(const QList<QByteArray> &blobs, int i)
{
    const auto entry = descriptionEntry(blobs.value(i), ModelIdentEntry::Tag, ModelIdentEntry::Size);
    return entry ? ModelIdentEntry::fromBytes(*entry) : ModelIdentEntry();
}

quint16 DeviceData::componentTypeWord(const QList<QByteArray> &blobs, int i)
{
    // 0 covers an index outside the list, a blob without the entry, and a first entry that is
    // truncated or has length 0.
    if (componentNameEntryLength(blobs, i) == 0)
        return 0xFFFF;
    return componentNameEntry(blobs, i).modelId();
}

QString DeviceData::componentName(const QList<QByteArray> &blobs, int i)
{
    if (componentNameEntryLength(blobs, i) == 0)
        return QString();
    return componentNameEntry(blobs, i).modelName();
}

QList<quint16> DeviceData::componentModelIds(const DeviceData &data, const QList<QByteArray> &blobs)
{
    QList<quint16> result;
    // A device of type 273 that claims 3 components but sent 2 blobs gets an empty list, not a
    // partial one. Types below 256 skip this check.
    if (isDeviceTypeAtLeast256(data.deviceTypeId()) && blobs.size() != data.channelCount()) {
        qDebug() << "DDEs incomplete:" << int(data.channelCount()) << "claimed, " << blobs.size() << "received";
        return result;
    }
    result.reserve(blobs.size());
    for (int i = 0; i < blobs.size(); ++i)
        result.append(componentTypeWord(blobs, i));
    return result;
}

QString DeviceData::componentsSummaryName(const QList<QByteArray> &blobs)
{
    const QString name = componentName(blobs, 0);
    // Without components there is nothing to count.
    if (blobs.size() <= 1)
        return name;
    for (int i = 1; i < blobs.size(); ++i) {
        if (componentName(blobs, i) != name)
            return QString();
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside a model name stays as
    // it is.
    return QStringLiteral("%1 (x%2)").arg(name, QString::number(blobs.size()));
}

} // namespace Tebik
