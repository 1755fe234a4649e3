#include "tebil/devconfig/deviceresourcestate.h"

#include "tebik/device/device.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <array>
#include <cstring>

namespace Tebil {

namespace {

constexpr quint8 kResourceTag = 5;
constexpr int kEntrySize = 66;
constexpr int kChannelBits = 64;

//! Whether the blob holds a well-formed resource entry before the walk ends.
bool hasResourceEntry(const QByteArray &blob)
{
    int pos = 0;
    while (blob.size() - pos >= 3) {
        const quint8 tag = quint8(blob.at(pos));
        const int length = quint8(blob.at(pos + 1));
        if (length == 0)
            return false;
        if (tag == kResourceTag)
            return pos + length <= blob.size();
        pos += length;
    }
    return false;
}

//! The last resource entry of the blob, zero-padded to the full entry size.
std::array<uchar, kEntrySize> lastResourceEntry(const QByteArray &blob)
{
    std::array<uchar, kEntrySize> entry{};
    int pos = 0;
    while (blob.size() - pos >= 3) {
        const quint8 tag = quint8(blob.at(pos));
        const int length = quint8(blob.at(pos + 1));
        if (length == 0 || pos + length > blob.size())
            break;
        if (tag == kResourceTag) {
            entry.fill(0);
            std::memcpy(entry.data(), blob.constData() + pos, size_t(std::min(length, kEntrySize)));
        }
        pos += length;
    }
    return entry;
}

} // namespace

DeviceResourceState::DeviceResourceState(Tebik::Device *device, QObject *parent)
    : QObject(parent)
    , mDevice(device)
{
    connect(device, &Tebik::Device::deviceDataChanged, this, &DeviceResourceState::update);
    update();
}

void DeviceResourceState::update()
{
    const QByteArrayList blobs = mDevice->descriptionEntries();
    const QByteArray blob = blobs.isEmpty() ? QByteArray() : blobs.first();
    if (!hasResourceEntry(blob)) {
        qWarning().noquote() << "Device" << mDevice->identityString() << "has no resource dde";
        return;
    }
    qDebug().noquote() << "Update ResourceState for" << mDevice->identityString() << "from dde";
    const std::array<uchar, kEntrySize> entry = lastResourceEntry(blob);
    const auto bits = [&entry](int offset) { return qFromLittleEndian<quint64>(entry.data() + offset); };
    // The entry lists gain before delay.
    const std::array<quint64, 8> read{bits(2), bits(18), bits(10), bits(26), bits(34), bits(50), bits(42), bits(58)};
    const std::array<quint64, 8> stored{inputOther, inputDelay, inputGain, inputEq,
                                        outputOther, outputDelay, outputGain, outputEq};
    if (read == stored)
        return;
    inputOther = read[0];
    inputDelay = read[1];
    inputGain = read[2];
    inputEq = read[3];
    outputOther = read[4];
    outputDelay = read[5];
    outputGain = read[6];
    outputEq = read[7];
    Q_EMIT changed();
}

bool DeviceResourceState::bitFor(const Tebik::TIAddr &channel, quint64 inputBits, quint64 outputBits) const
{
    if (channel.isEmpty())
        return false;
    const Tebik::TIAddrElement &last = channel.last();
    if (last.index < 0 || last.index >= kChannelBits)
        return false;
    const quint64 bits = last.tag == QLatin1String("input") ? inputBits : outputBits;
    return (bits >> last.index) & 1u;
}

bool DeviceResourceState::supportsGain(const Tebik::TIAddr &channel) const
{
    return bitFor(channel, inputGain, outputGain);
}

bool DeviceResourceState::supportsDelay(const Tebik::TIAddr &channel) const
{
    return bitFor(channel, inputDelay, outputDelay);
}

bool DeviceResourceState::supportsEqParametric(const Tebik::TIAddr &channel) const
{
    return bitFor(channel, inputEq, outputEq);
}

} // namespace Tebil
