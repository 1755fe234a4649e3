/*
 * Builds and reads the 50-byte record in place: the factories fill a zeroed byte array, and the
 * getters decode from fixed offsets on each call, so there is no decoded copy to keep in step.
 */
#include "tebik/preset/device/modelidententry.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

QString latin1Field(const quint8 *data, int width)
{
    // A field filled to its full width has no NUL; find then returns the end of the field, so the
    // text stops there instead of running into the next field.
    const auto *end = std::find(data, data + width, quint8(0));
    return QString::fromLatin1(reinterpret_cast<const char *>(data), int(end - data));
}

} // namespace

ModelIdentEntry ModelIdentEntry::forUpload(const QString &modelName, quint16 modelId)
{
    ModelIdentEntry e;
    e.bytes[0] = Tag;
    e.bytes[1] = Size;
    const QByteArray name = modelName.toLatin1();
    std::memcpy(e.bytes.data() + 2, name.constData(), size_t(std::min(int(name.size()), int(NameSize))));
    qToLittleEndian<quint16>(modelId, e.bytes.data() + 26);
    return e;
}

ModelIdentEntry ModelIdentEntry::fromBytes(const QByteArray &raw)
{
    ModelIdentEntry e;
    // A short input leaves the remaining bytes zero, so the fields they hold read as 0 or empty.
    std::memcpy(e.bytes.data(), raw.constData(), size_t(std::min(int(raw.size()), int(Size))));
    return e;
}

QString ModelIdentEntry::modelName() const
{
    return latin1Field(bytes.data() + 2, NameSize);
}

quint16 ModelIdentEntry::modelId() const
{
    return qFromLittleEndian<quint16>(bytes.data() + 26);
}

quint16 ModelIdentEntry::vendorSerialFlags() const
{
    return qFromLittleEndian<quint16>(bytes.data() + 28);
}

quint16 ModelIdentEntry::numericVendorSerial() const
{
    return qFromLittleEndian<quint16>(bytes.data() + 30);
}

QString ModelIdentEntry::vendorSerialText() const
{
    return latin1Field(bytes.data() + 32, SerialTextSize);
}

QByteArray ModelIdentEntry::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), Size);
}

} // namespace Tebik
