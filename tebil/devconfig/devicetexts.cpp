#include "tebil/devconfig/devicetexts.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tebil {

namespace {

const Tebik::FirmwareVersionNumber kLargeMemoryFirmware(1, 0, 4, 0);
constexpr quint32 kLargeMemoryFlag = 0x100;

QString deviceText(const char *text)
{
    return QCoreApplication::translate("Tebik::Device", text);
}

QString syncerText(const char *text)
{
    return QCoreApplication::translate("Tebik::PresetListSyncer", text);
}

/*!
 * The bytes of the first (or, with last, the last) entry of the tag in blob,
 * at most size of them zero-padded; nothing when that entry is empty or runs
 * past the end, or when the walk meets an empty entry first.
 */
std::optional<QByteArray> findEntry(const QByteArray &blob, quint8 tag, int size, bool last)
{
    std::optional<QByteArray> found;
    int pos = 0;
    while (pos < blob.size() - 2) {
        const quint8 entryTag = quint8(blob.at(pos));
        const int length = quint8(blob.at(pos + 1));
        if (entryTag == tag) {
            if (length == 0 || pos + length > blob.size())
                return last ? found : std::nullopt;
            QByteArray buffer(size, '\0');
            std::memcpy(buffer.data(), blob.constData() + pos, size_t(std::min(length, size)));
            found = buffer;
            if (!last)
                return found;
        }
        if (length == 0)
            break;
        pos += length;
    }
    return found;
}

QByteArray blobAt(const QByteArrayList &entries, int index)
{
    return index >= 0 && index < entries.size() ? entries.at(index) : QByteArray();
}

} // namespace

QString VendorInformation::vendorName(uchar vendorId) const
{
    const auto name = names.constFind(vendorId);
    if (name != names.cend())
        return *name;
    if (vendorId == 1)
        return QStringLiteral("Morvenhal");
    if (vendorId == 255)
        return QStringLiteral("NOT SET");
    return QStringLiteral("0x") + QString::number(vendorId, 16);
}

QString VendorInformation::vendorPrefix(uchar vendorId) const
{
    return prefixes.value(vendorId);
}

QList<int> VendorInformation::knownVendorIds() const
{
    QList<int> ids{1};
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.key() < 255 && !ids.contains(int(it.key())))
            ids << int(it.key());
    }
    for (const uchar id : offeredIds) {
        if (id < 255 && !ids.contains(int(id)))
            ids << int(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString deviceAddressText(const Tebik::Device *device)
{
    if (!device->allComponentsOnline())
        return deviceText("Offline");
    const Tebik::ConnectionInfo info = device->connectionInfo();
    if (!info.isSerial() && info.ipAddress.isNull())
        return deviceText("Virtual");
    return info.toString();
}

quint32 effectiveFeatureFlags(const Tebik::Device *device)
{
    if (!device)
        return 0;
    const Tebik::DeviceData data = device->deviceData();
    quint32 flags = data.hardwareFlags();
    if (isHmxModuleDeviceType(data.deviceTypeId()) && data.firmwareVersion() < kLargeMemoryFirmware)
        flags &= ~kLargeMemoryFlag;
    return flags;
}

QStringList deviceProblems(const Tebik::DeviceData &data)
{
    const quint8 state = data.byte3();
    QStringList problems;
    const struct
    {
        int bit;
        const char *text;
    } bits[] = {
        {0, QT_TRANSLATE_NOOP("Tebik::Device", "Device failed to discover other components.")},
        {2, QT_TRANSLATE_NOOP("Tebik::Device", "The current preset on device is not appropriate for its type.")},
        {3, QT_TRANSLATE_NOOP("Tebik::Device", "Device reports an inconsistent flash state.")},
        {4, QT_TRANSLATE_NOOP("Tebik::Device", "Device is currently set to maintenance mode.")},
        {5, QT_TRANSLATE_NOOP("Tebik::Device", "Device is in emergency mode.")},
    };
    quint8 known = 0;
    for (const auto &b : bits) {
        known |= quint8(1u << b.bit);
        if (state & (1u << b.bit))
            problems.append(deviceText(b.text));
    }
    if (!data.isEmpty() && !data.componentConsistency().namesEqual)
        problems.append(deviceText("Device name is inconsistent among components."));
    if (state & ~known)
        problems.append(deviceText("Device reports diagnostic state 0b%1").arg(state, 8, 2, QLatin1Char('0')));
    return problems;
}

QStringList presetLibraryProblems(const Tebik::Device *device)
{
    if (!device)
        return {};
    const Tebik::DeviceData data = device->deviceData();
    QStringList problems = deviceProblems(data);
    if (hasPresetLibrary(data)) {
        const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
        const std::optional<quint8> version = syncer ? syncer->presetLibVersion() : std::nullopt;
        if (!version)
            problems.append(syncerText("Device does not report preset lib version"));
        else if (*version == 255)
            problems.append(syncerText("Preset Library on device is missing or incomplete"));
    }
    return problems;
}

QString presetLibraryProblemText(const Tebik::Device *device)
{
    const QStringList problems = presetLibraryProblems(device);
    if (problems.isEmpty())
        return QString();
    if (problems.size() == 1)
        return problems.first();
    return Tebik::htmlList(problems);
}

QString presetLibraryStateText(const Tebik::PresetListSyncer *syncer, const QString &fallback)
{
    if (!syncer)
        return QStringLiteral("?");
    const Tebik::PresetInfoList &list = syncer->presetInfoList();
    const int count = list.componentCount() > 0 ? list.count(0) : 0;
    const int reference = syncer->activePresetPosition();
    // A position the list does not hold has no name to show.
    if (reference < 0 || reference >= count)
        return fallback;
    QString text = list.nameAt(reference);
    if (syncer->activeDirty())
        text += QLatin1Char('*');
    const int active = syncer->basePresetPosition();
    if (active != reference && active >= 0 && active < count)
        text += syncerText(" (based on %1)").arg(list.nameAt(active));
    return text;
}

QString presetLibraryVersionText(std::optional<uchar> version)
{
    if (!version)
        return syncerText("-");
    if (*version == 255)
        return syncerText("invalid");
    return syncerText("v%1").arg(*version);
}

HardwareFeature hardwareFeature(int deviceTypeId, int bitIndex)
{
    struct Row
    {
        int bit;
        const char *name;
        bool visible, readOnly, listed;
    };
    static const Row da[] = {{0, "Dante", true, true, true},
                             {1, "Dante5to8", true, true, true},
                             {2, "Dante4ChSums", false, true, true},
                             {3, "NoAES", true, true, true},
                             {4, "NoAnalog", true, true, true}};
    static const Row bsa[] = {{0, "Analog", true, false, true},         {1, "AES", true, false, true},
                              {2, "Dante", true, true, true},           {3, "AES Out", true, false, false},
                              {4, "Analog|AES Switch", true, false, false}, {5, "ADC8to4Mode", true, false, false},
                              {6, "Analog 2", true, false, true},       {7, "TOSLINK", true, false, true},
                              {8, "HDMI", true, false, true}};
    static const Row hmx[] = {{0, "Analog 2", true, false, true},   {1, "AES", true, false, true},
                              {2, "Dante", true, true, true},       {3, "SR Converter", true, false, true},
                              {4, "IntShiftReg", true, false, false}, {5, "ExtShiftReg", true, false, false},
                              {6, "Ext MCU", true, false, false},   {7, "Input Shift", true, false, false},
                              {8, "DSP v4", true, true, false}};
    const auto pick = [bitIndex](const auto &rows) -> const Row * {
        for (const Row &row : rows) {
            if (row.bit == bitIndex)
                return &row;
        }
        return nullptr;
    };
    const Row *row = nullptr;
    if (deviceTypeId == 176 || deviceTypeId == 177)
        row = pick(da);
    else if (deviceTypeId == 273)
        row = pick(bsa);
    else if (isHmxDeviceType(deviceTypeId))
        row = pick(hmx);
    if (!row)
        return {};
    // The channel-sum feature keeps its technical name in every language.
    const QString name = qstrcmp(row->name, "Dante4ChSums") == 0 ? QString::fromLatin1(row->name)
                                                                  : deviceText(row->name);
    return {name, row->visible, row->readOnly, row->listed};
}

VendorSerial componentVendorSerial(const Tebik::DeviceData &data, const QByteArrayList &entries, int componentIndex)
{
    const QByteArray blob = blobAt(entries, componentIndex);
    constexpr int entrySize = 50;
    QByteArray buffer(entrySize, '\0');
    int pos = 0;
    while (pos < blob.size() - 2) {
        const int length = quint8(blob.at(pos + 1));
        if (quint8(blob.at(pos)) == 4) {
            if (length == 0 || pos + length > blob.size())
                return {};
            std::memcpy(buffer.data(), blob.constData() + pos, size_t(std::min(length, entrySize)));
            break;
        }
        if (length == 0)
            break;
        pos += length;
    }
    VendorSerial serial;
    if (data.vendorId() == 4) {
        const QByteArray field = buffer.mid(32, 18);
        const int end = field.indexOf('\0');
        serial.kind = VendorSerial::Text;
        serial.text = QString::fromLatin1(end < 0 ? field : field.left(end));
    } else if (buffer.at(28) & 1) {
        serial.kind = VendorSerial::Number;
        serial.number = qFromLittleEndian<quint16>(buffer.constData() + 30);
    }
    return serial;
}

QString deviceSerialText(const Tebik::DeviceData &data, const QByteArrayList &entries)
{
    if (!data.isValid())
        return QStringLiteral("-");
    const VendorSerial vendor = componentVendorSerial(data, entries, 0);
    if (vendor.kind == VendorSerial::Text && !vendor.text.isEmpty())
        return vendor.text;
    if (vendor.kind == VendorSerial::Number)
        return QString::number(vendor.number);
    // A board leaves the factory with a number above 0.
    return data.serial() == 0 ? QStringLiteral("-") : QString::number(data.serial());
}

MasterGainExtension masterGainExtension(const Tebik::Device *device, const Tebik::PresetDescription *description)
{
    if (!device)
        return {};
    const std::optional<QByteArray> entry = findEntry(blobAt(device->descriptionEntries(), 0), 3, 6, false);
    const Tebik::TreeItemDescription *gain = description ? description->itemDescription(QStringLiteral("gain")) : nullptr;
    if (!entry || !gain) {
        qWarning().noquote() << "Received no Master Gain Extension from device" << device->name() << "Assuming defaults.";
        return {};
    }
    MasterGainExtension result;
    result.gain = gain->variantFromBinaryValue(qFromLittleEndian<quint16>(entry->constData() + 2)).toDouble();
    result.mute = entry->at(4) & 1;
    return result;
}

MacAddress componentMacAddress(const Tebik::Device *device, int componentIndex)
{
    MacAddress mac;
    if (!device)
        return mac;
    const std::optional<QByteArray> entry = findEntry(blobAt(device->descriptionEntries(), componentIndex), 6, 8, true);
    if (!entry)
        return mac;
    std::memcpy(mac.bytes.data(), entry->constData() + 2, mac.bytes.size());
    mac.valid = true;
    return mac;
}

QString sanitizePresetName(const QString &name)
{
    static const QRegularExpression invalid(QStringLiteral("[^\\w\\(\\) ]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString clean = name.trimmed();
    clean.replace(invalid, QStringLiteral("_"));
    clean.truncate(Tebik::DPreset::maxNameLength);
    if (clean.isEmpty())
        return QCoreApplication::translate("Tebik::DPreset", "(unnamed)");
    return clean;
}

bool hasFixedEqCount(int configTypeId)
{
    return configTypeId != 4001 && configTypeId != 6502;
}

} // namespace Tebil
