#include "tebik/device/cuscon/cuscondefinition.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/livecommandcodes.h"
#include "tebik/preset/signal/cusconeqbands.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/illegalcusconvalue.h"

#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

const QString DeviceTag = QStringLiteral("device");

std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

QString fromLatin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

//! The text of a fixed-width field up to its first zero; a full field has none.
std::string fieldText(const char *field, int width)
{
    const void *nul = std::memchr(field, 0, size_t(width));
    const int length = nul ? int(static_cast<const char *>(nul) - field) : width;
    return std::string(field, size_t(length));
}

//! Writes the text into a zero-filled field of the width, cut to it.
void writeField(QByteArray &bytes, int offset, int width, const std::string &text)
{
    const int n = std::min(width, int(text.size()));
    std::memcpy(bytes.data() + offset, text.data(), size_t(n));
}

//! Reads a definition block front to back; every read checks what is left.
class BlockReader
{
public:
    explicit BlockReader(const QByteArray &data) : mData(data) {}

    int remaining() const { return int(mData.size()) - mPos; }
    QByteArray take(int n)
    {
        if (n < 0 || remaining() < n)
            throw SplitOffParseFailed(quint64(std::max(n, 0)), quint64(remaining()));
        const QByteArray part = mData.mid(mPos, n);
        mPos += n;
        return part;
    }
    void skip(int n) { take(n); }
    //! Moves forward to the position; never back.
    void advanceTo(int position) { mPos = std::max(mPos, std::min(position, int(mData.size()))); }

private:
    const QByteArray &mData;
    int mPos = 0;
};

QByteArray addressRecord(const TIAddr &address)
{
    const int depth = address.size() - 1;
    if (address.isEmpty() || address.first().tag != DeviceTag || depth > CusConDefinition::MaxAddressDepth) {
        throw TreeExportFailure(
            QStringLiteral("CusCon connection %1 does not fit an address record").arg(address.toString()));
    }
    QByteArray record(CusConDefinition::AddressRecordSize, '\0');
    int offset = 0;
    for (int e = address.size() - 1; e >= 1; --e) {
        record[offset] = char(lookupNameTable(address.at(e).tag));
        record[offset + 1] = char(quint8(address.at(e).index));
        offset += 2;
    }
    return record;
}

TIAddr addressFromRecord(const QByteArray &record)
{
    TIAddr address{DeviceTag};
    for (int offset : {4, 2, 0}) {
        const QString tag = tagForCode(quint8(record.at(offset)));
        if (!tag.isEmpty())
            address = address.child(tag, quint8(record.at(offset + 1)));
    }
    return address;
}

//! Little-endian bytes of an integer, appended rather than written in place.
template <typename T>
QByteArray littleEndian(T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    return QByteArray(raw, int(sizeof(T)));
}

QString colourName(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

} // namespace

CusConDefinition::CusConDefinition(const QString &name, const QColor &colour, const QByteArray &identifier)
    : displayName(latin1(name))
    , displayColour(colour)
{
    const QByteArray id = identifier.isEmpty()
                              ? QUuid::createUuid().toRfc4122().toBase64(QByteArray::OmitTrailingEquals)
                              : identifier;
    cusConId = id.toStdString();
}

CusConDefinition::CusConDefinition(const QByteArray &deviceListRecord)
    : isMadeHere(false)
{
    // A short entry reads as if zero-filled; the list request only hands out whole ones.
    QByteArray record = deviceListRecord.left(DeviceListRecordSize);
    record.append(QByteArray(DeviceListRecordSize - record.size(), '\0'));
    nDevicesInvolved = quint8(record.at(0));
    cusConId = fieldText(record.constData() + 7, IdWidth);
    trailerSize = qFromLittleEndian<quint16>(record.constData() + 30);
    displayName = fieldText(record.constData() + ListRecordSize, DisplayNameWidth);
}

void CusConDefinition::addControl(CusConCtlDefinition &&control)
{
    for (const CusConValueAddress &connection : control.connections)
        dataSources.insert(connection.deviceUniqueId);
    controls.push_back(std::move(control));
    updateDevicesInvolved();
}

void CusConDefinition::removeDevice(quint32 uniqueId)
{
    dataSources.erase(uniqueId);
    for (CusConCtlDefinition &control : controls) {
        auto &c = control.connections;
        c.erase(std::remove_if(c.begin(), c.end(),
                               [uniqueId](const CusConValueAddress &a) { return a.deviceUniqueId == uniqueId; }),
                c.end());
    }
}

CusConValues CusConDefinition::makeEmptyValues() const
{
    CusConValues values;
    for (const CusConCtlDefinition &control : controls)
        values.ctlValues.append(CusConValue::defaultFor(control.type, control.defaultValueEq));
    return values;
}

bool CusConDefinition::acceptsValues(const CusConValues &values) const
{
    if (values.ctlValues.size() != int(controls.size()))
        return false;
    for (size_t i = 0; i < controls.size(); ++i) {
        const CusConValue &value = values.ctlValues.at(int(i));
        if (value.type != controls[i].type)
            return false;
        if (value.type == CusConCtlType::EqParametric
            && value.value.value<CusConEqValue>().nBands() != controls[i].defaultValueEq.nBands()) {
            return false;
        }
    }
    return true;
}

bool CusConDefinition::hasMuteControl() const
{
    return std::any_of(controls.begin(), controls.end(),
                       [](const CusConCtlDefinition &c) { return c.type == CusConCtlType::Mute; });
}

QByteArray CusConDefinition::toListRecord() const
{
    QByteArray record(ListRecordSize - 2, '\0');
    record[0] = char(quint8(nDevicesInvolved));
    writeField(record, 7, IdWidth, cusConId);
    return record + littleEndian<quint16>(OwnTrailerSize);
}

QByteArray CusConDefinition::toDeviceBlock(quint32 uniqueId, const BinaryConverter &converter) const
{
    QByteArray block;
    for (const CusConCtlDefinition &control : controls) {
        QByteArray addresses;
        int count = 0;
        for (const CusConValueAddress &connection : control.connections) {
            if (connection.deviceUniqueId != uniqueId)
                continue;
            addresses += addressRecord(connection.address);
            ++count;
        }
        const int bands = control.defaultValueEq.nBands();
        if (count > 0xFF || bands > 0xFF) {
            throw TreeExportFailure(QStringLiteral("CusCon control %1 has %2 connections and %3 EQ bands, at most 255 each fit")
                                        .arg(control.nameAsQString())
                                        .arg(count)
                                        .arg(bands));
        }
        QByteArray record(ControlRecordSize, '\0');
        writeField(record, 0, ControlNameWidth, control.name);
        record[24] = char(quint8(control.type));
        record[25] = char(quint8(count));
        record[26] = char(quint8(bands));
        block += record;
        block += addresses;
        if (control.type == CusConCtlType::EqParametric)
            block += converter.eqValueToBytes(control.defaultValueEq);
    }
    QByteArray name(DisplayNameWidth, '\0');
    writeField(name, 0, DisplayNameWidth, displayName);
    return block + name + littleEndian<quint32>(displayColour.rgba());
}

void CusConDefinition::mergeDeviceBlock(quint32 uniqueId, const QByteArray &block, const BinaryConverter &converter)
{
    dataSources.insert(uniqueId);
    const bool definesControls = controls.empty();
    BlockReader reader(block);
    const auto beforeTrailer = [&] { return reader.remaining() - trailerSize; };

    size_t recordsRead = 0;
    bool unexpectedControl = false;
    while (beforeTrailer() > ControlRecordSize - 1) {
        const QByteArray record = reader.take(ControlRecordSize);
        const std::string name = fieldText(record.constData(), ControlNameWidth);
        const CusConCtlType type = CusConCtlType(quint8(record.at(24)));
        const int connectionCount = quint8(record.at(25));
        const int bandCount = quint8(record.at(26));

        const size_t i = recordsRead;
        if (i >= controls.size()) {
            if (!definesControls) {
                isConsistent = false;
                unexpectedControl = true;
                break;
            }
            CusConCtlDefinition control;
            control.name = name;
            control.type = type;
            controls.push_back(std::move(control));
        } else if (controls[i].name != name || controls[i].type != type) {
            isConsistent = false;
            ++recordsRead;
            // Its addresses and bands belong to it; the next record follows them.
            const int own = connectionCount * AddressRecordSize
                            + (type == CusConCtlType::EqParametric ? bandCount * eqBandRecordSize : 0);
            if (beforeTrailer() < own)
                throw TreeImportFailure(QStringLiteral("Inconsistent CusCon definition: too many local connections claimed"));
            reader.skip(own);
            continue;
        }
        ++recordsRead;

        CusConCtlDefinition &control = controls[i];
        if (beforeTrailer() < connectionCount * AddressRecordSize)
            throw TreeImportFailure(QStringLiteral("Inconsistent CusCon definition: too many local connections claimed"));
        auto &connections = control.connections;
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [uniqueId](const CusConValueAddress &a) { return a.deviceUniqueId == uniqueId; }),
                          connections.end());
        for (int k = 0; k < connectionCount; ++k)
            connections.push_back({uniqueId, addressFromRecord(reader.take(AddressRecordSize))});

        if (type == CusConCtlType::EqParametric) {
            QByteArray bands = reader.take(bandCount * eqBandRecordSize);
            control.defaultValueEq = converter.eqValueFromBytes(bands, bandCount);
        } else if (bandCount != 0) {
            isConsistent = false;
            throw TreeImportFailure(QStringLiteral("nEqBands == %1 for type %2: not understood")
                                        .arg(bandCount)
                                        .arg(int(type)));
        }
    }
    if (controls.size() != recordsRead)
        isConsistent = false;
    if (unexpectedControl)
        reader.advanceTo(block.size() - trailerSize);

    const QByteArray nameField = reader.take(DisplayNameWidth);
    const std::string receivedName = fieldText(nameField.constData(), DisplayNameWidth);
    if (receivedName != displayName) {
        isConsistent = false;
        throw TreeImportFailure(QStringLiteral("Display name mismatch in CusConDefinition: %1 vs. %2")
                                    .arg(fromLatin1(receivedName), fromLatin1(displayName)));
    }

    if (trailerSize > OwnTrailerSize - 1) {
        const QByteArray argb = reader.take(4);
        const QColor received = QColor::fromRgba(qFromLittleEndian<quint32>(argb.constData()));
        if (displayColour.isValid() && displayColour.rgba() != received.rgba()) {
            isConsistent = false;
            throw TreeImportFailure(QStringLiteral("Display colour mismatch in CusConDefinition: %1 vs. %2")
                                        .arg(colourName(received), colourName(displayColour)));
        }
        displayColour = received;
    }
}

QString CusConDefinition::describe() const
{
    return QStringLiteral("%1 (%2)").arg(nameAsQString(), QString::fromLatin1(cusConId.data(), int(cusConId.size())));
}

QString CusConDefinition::nameAsQString() const
{
    return fromLatin1(displayName);
}

} // namespace Tebik
