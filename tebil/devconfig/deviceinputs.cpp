#include "tebil/devconfig/deviceinputs.h"

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/signal/inputtype.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtEndian>

#include <array>
#include <cstring>

namespace Tebil {

namespace {

constexpr int kOff = 16;
constexpr int kPriorityEntrySize = 66;

QString deviceText(const char *text)
{
    return QCoreApplication::translate("Tebik::Device", text);
}

bool bit(quint32 flags, int n)
{
    return (flags >> n) & 1u;
}

/*!
 * Copies at most size bytes of the last entry with the tag of the first blob
 * into a zeroed buffer. An entry running past the end stops the walk, as
 * does an entry of length 0.
 */
QByteArray lastEntry(const QByteArrayList &entries, quint8 tag, int size)
{
    QByteArray buffer(size, '\0');
    const QByteArray blob = entries.isEmpty() ? QByteArray() : entries.first();
    int pos = 0;
    while (pos < blob.size() - 2) {
        const quint16 head = qFromLittleEndian<quint16>(blob.constData() + pos);
        const int length = head >> 8;
        if ((head & 0xFF) == tag) {
            if (pos + length > blob.size())
                break;
            std::memcpy(buffer.data(), blob.constData() + pos, size_t(std::min(length, size)));
        }
        if (length == 0)
            break;
        pos += length;
    }
    return buffer;
}

} // namespace

QString inputName(uchar code, const QList<uchar> &deviceCodes)
{
    switch (code) {
    case 0:
        return deviceText("Off");
    case 1:
        return deviceCodes.contains(4) ? deviceText("Analog 1") : deviceText("Analog");
    case 2:
        return deviceCodes.contains(6) ? deviceText("AES 1") : deviceText("AES");
    case 3:
        return deviceCodes.contains(8) ? deviceText("Dante 1") : deviceText("Dante");
    case 4:
        return deviceText("Analog 2");
    case 5:
        return deviceText("Analog 1+2");
    case 6:
        return deviceText("AES 2");
    case 7:
        return deviceText("AES 1+2");
    case 8:
        return deviceText("Dante 2");
    case 9:
        return deviceText("Dante 1+2");
    default:
        return QStringLiteral("?");
    }
}

bool hasExtraInputs(const Tebik::DeviceData &data)
{
    return isHmxDeviceType(data.deviceTypeId()) && bit(data.optionFlags(), 0);
}

QList<uchar> inputSelectionCodes(const Tebik::DeviceData &data)
{
    const bool extra = hasExtraInputs(data);
    const quint32 hw = data.hardwareFlags();
    QList<uchar> codes{1};
    if (extra && bit(hw, 0))
        codes << 4 << 5;
    if (bit(hw, 1)) {
        codes << 2;
        if (extra)
            codes << 6 << 7;
    }
    if (bit(hw, 2)) {
        codes << 3;
        if (extra)
            codes << 8 << 9;
    }
    return codes;
}

QList<uchar> deviceInputList(const Tebik::DeviceData &data)
{
    return isHmxDeviceType(data.deviceTypeId()) ? inputSelectionCodes(data) : QList<uchar>();
}

uchar DescriptionBlob::tag1Entry(const QByteArrayList &descriptionEntries)
{
    return uchar(lastEntry(descriptionEntries, 1, 4).at(2));
}

uchar inputSelectionByte(const Tebik::Device *device)
{
    return device ? DescriptionBlob::tag1Entry(device->descriptionEntries()) : 0;
}

QString inputModeText(const Tebik::Device *device)
{
    if (!device)
        return QStringLiteral("...");
    const Tebik::DeviceData data = device->deviceData();
    switch (inputSelectionStyle(data)) {
    case 0:
        return inputName(inputSelectionByte(device), deviceInputList(data));
    case 1: {
        const Tebik::InputPriorityRecords records =
            Tebik::decodeInputPriorityEntry(lastEntry(device->descriptionEntries(), 8, kPriorityEntrySize));
        if (records.isEmpty())
            return deviceText("NOT SET");
        if (records.size() == 1)
            return userInputName(records.first().inputType, data);
        return deviceText("Automatic");
    }
    default:
        return deviceText("Multi Channel");
    }
}

QString userInputName(int userInputType, const Tebik::DeviceData &data)
{
    if (userInputType == Tebik::Inputtype::Analog1 && !bit(data.hardwareFlags(), 6))
        return QStringLiteral("Analog");
    const auto name = Tebik::inputSelectionNames.constFind(userInputType);
    if (name != Tebik::inputSelectionNames.cend())
        return *name;
    return QStringLiteral("? (%1)").arg(userInputType);
}

int userInputTypeFor(int userInputType, int kind)
{
    // Per user choice: the analog, AES and Dante input it stands for.
    static const QHash<int, std::array<int, 3>> concrete{
        {0, {3, 7, 10}}, {1, {4, 8, 11}}, {2, {5, 9, 14}},
        {17, {20, 23, 12}}, {18, {21, 24, 13}}, {19, {22, 25, 15}},
    };
    const auto row = concrete.constFind(userInputType);
    if (row == concrete.cend())
        return userInputType;
    if (kind < 1 || kind > 3) {
        qWarning() << "Unsupported userinput" << kind;
        return kOff;
    }
    return (*row)[size_t(kind - 1)];
}

QList<int> userInputTypesStyle2(const Tebik::DeviceData &data)
{
    const quint32 hw = data.hardwareFlags();
    QList<int> types{kOff};
    if (!bit(hw, 4))
        types << 3 << 4 << 5 << 20 << 21 << 22;
    if (!bit(hw, 3))
        types << 7 << 8 << 9 << 23 << 24 << 25;
    if (bit(hw, 0))
        types << 10 << 11 << 14 << 12 << 13 << 15;
    if (bit(hw, 1))
        types << 32 << 33 << 36 << 34 << 35 << 37;
    if (bit(hw, 2))
        types << 38 << 39;
    return types;
}

QList<int> userInputTypesStyle1(const Tebik::DeviceData &data)
{
    const quint32 hw = data.hardwareFlags();
    QList<int> types;
    if (bit(hw, 0))
        types << 3;
    if (bit(hw, 6))
        types << 4 << 5;
    if (bit(hw, 1))
        types << 7 << 8 << 9;
    if (bit(hw, 2))
        types << 10 << 11 << 14;
    if (bit(hw, 7))
        types << 26 << 27 << 28;
    if (bit(hw, 8))
        types << 29 << 30 << 31;
    return types;
}

QList<int> userInputTypesDefault(const Tebik::DeviceData &data)
{
    const quint32 hw = data.hardwareFlags();
    QList<int> types{0, 1, 2};
    if (!bit(hw, 3))
        return types;
    if (bit(hw, 0))
        types << 3 << 4 << 5;
    else
        types << 6;
    if (bit(hw, 1))
        types << 7 << 8 << 9;
    if (bit(hw, 2))
        types << 10 << 11 << 14 << 12 << 13 << 15;
    return types;
}

QList<int> inputChoicesForDevice(const Tebik::DeviceData &data)
{
    switch (data.deviceTypeId()) {
    case 64:
        return {3, 4, 5, 10, 11, 14, 12, 13, 15, 16};
    case 72:
    case 134:
        return {0};
    case 176:
    case 177:
        return userInputTypesStyle2(data);
    case 273:
        return userInputTypesStyle1(data);
    default:
        return userInputTypesDefault(data);
    }
}

QList<int> inputChoiceValues(const Tebik::DeviceData &data)
{
    if (inputSelectionStyle(data) != 0)
        return inputChoicesForDevice(data);
    QList<int> values;
    for (uchar code : deviceInputList(data))
        values.append(code);
    return values;
}

QStringList inputChoiceNames(const Tebik::DeviceData &data)
{
    QStringList names;
    if (inputSelectionStyle(data) != 0) {
        for (int type : userInputTypesStyle1(data))
            names.append(userInputName(type, data));
        return names;
    }
    const QList<uchar> codes = deviceInputList(data);
    for (uchar code : codes)
        names.append(inputName(code, codes));
    return names;
}

} // namespace Tebil
