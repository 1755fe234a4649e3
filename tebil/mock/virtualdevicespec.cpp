/*
 * Builds simulated devices from a spec whose identity lives mostly in the first block of its
 * device data, edited in place. The setters fill that block, and createDevice() reads the device
 * type back from it to choose an amplifier, a beam column or an HMX device. createFromProject()
 * takes the values from a project database instead, makes an HMX device and loads the stored
 * presets into it. Devices draw their unique ids from one shared counter. The type has to be set
 * before the firmware and the device are derived from it.
 */
#include "tebil/mock/virtualdevicespec.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/hmxmockdevice.h"

#include <QColor>
#include <QDebug>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Tebil {

namespace {

constexpr int ResponseInterval = 200;
constexpr int BsaDeviceType = 273;
constexpr int BsaConfigType = 252;
//! The user presets of an amplifier with demo content, the first of them running.
const QStringList DemoAmplifierPresetNames{QStringLiteral("Concert"), QStringLiteral("Speech"),
                                           QStringLiteral("Background Music")};
//! The factory presets of a beam column with demo content.
const QStringList DemoBeamPresetNames{QStringLiteral("Narrow Beam"), QStringLiteral("Wide Beam"),
                                      QStringLiteral("Tilted Down")};
//! A beam column with demo content has the amplifier channels of the built-in "Demo Beam Column 16".
constexpr int DemoBeamChannels = 8;
//! And the ratings that definition gives each channel: 100 W into 8 ohms, 10 dBu out of the converter (in
//! volts, to the item's hundredths).
constexpr double DemoBeamImpedance = 8.0;
constexpr double DemoBeamMaxPower = 100.0;
// 10 dBu is 0.775 V times 10^(10/20), about 2.45 V.
constexpr double DemoBeamMaxVolts = 2.45;
// Byte offsets into the first device data block, whose fields are stored little-endian whatever
// the byte order of the machine.
constexpr int DeviceTypeOffset = 0;
constexpr int FirmwareOffset = 4;
constexpr int LockWordOffset = 12;
constexpr int HardwareFlagsOffset = 22;
constexpr int ModelEntryTag = 4;
// Two head bytes, the name, three 16-bit words and the text: 2 + 24 + 6 + 18 = 50.
constexpr int ModelEntrySize = 50;
constexpr int ModelNameWidth = 24;
constexpr int ModelTextWidth = 18;
constexpr int DemoBands = 7;

// Hands out a reference into the data itself, so writes through it change the spec. Empty data
// first gets one zeroed block, which gives the setters something to write to.
Tebik::DeviceData::Block &firstBlock(Tebik::DeviceData &data)
{
    if (data.isEmpty())
        data.append(Tebik::DeviceData::Block{});
    return *data.rawBlock();
}

void fillDemoContent(Tebik::DPreset &preset)
{
    using Tebik::TIAddr;
    Tebik::TreeItem *device = preset.deviceItem();
    // The input and its seven bands are created first, because the addresses below name them by
    // index.
    device->setChildCount(QStringLiteral("input"), 1);
    device->child(QStringLiteral("input"), 0)->setChildCount(QStringLiteral("eq"), DemoBands);
    const TIAddr input{"device", "input", 0};
    const TIAddr ref = input.child(QStringLiteral("speaker-preset-ref"), 0);
    // A speaker preset of the built-in library: the two-way box, its two outputs below.
    preset.setValue(ref.child(QStringLiteral("product-line-id"), 0), QStringLiteral("yx.demo"));
    preset.setValue(ref.child(QStringLiteral("speaker-component-id"), 0), QStringLiteral("ps12"));
    preset.setValue(ref.child(QStringLiteral("preset-id"), 0), QStringLiteral("default"));
    preset.setValue(input.child(QStringLiteral("inputtype"), 0), 3);
    preset.setValue(input.child(QStringLiteral("name"), 0), QStringLiteral("Example Channel"));
    preset.setValue(input.child(QStringLiteral("colour"), 0), QColor(5, 20, 178, 255));
    for (int k = 0; k < DemoBands; ++k) {
        const TIAddr band = input.child(QStringLiteral("eq"), k);
        // Each band lies at three times the frequency of the one before: 25, 75, 225, 675, 2025,
        // 6075 and 18225, which spreads seven bands over the audible range.
        preset.setValue(band.child(QStringLiteral("frequency"), 0), 25.0 * std::pow(3.0, k));
        preset.setValue(band.child(QStringLiteral("active"), 0), true);
        preset.setValue(band.child(QStringLiteral("quality"), 0), 1.4);
        // The cosine gives a visibly wavy curve within plus or minus 10: about 10, 5.4, -4.2,
        // -9.9, -6.5, 2.8 and 9.6.
        preset.setValue(band.child(QStringLiteral("gain"), 0), 10.0 * std::cos(double(k)));
    }
    // Both outputs play input 0, and each takes the speaker channel of its own index.
    for (int i = 0; i < 2; ++i) {
        const TIAddr output{"device", "output", i};
        preset.setValue(output.child(QStringLiteral("input-ref"), 0), 0);
        preset.setValue(output.child(QStringLiteral("speaker-component-channel-id"), 0), i);
    }
}

/*!
 * The demo user presets sound as their names say: "Concert" keeps the full
 * curve of the example channel, "Speech" cuts the lows and lifts the presence
 * band, "Background Music" plays quieter with a gentle curve.
 */
void shapeDemoAmplifierPreset(Tebik::DPreset &preset, int position)
{
    using Tebik::TIAddr;
    static const double speech[DemoBands] = {-12.0, -9.0, -3.0, 2.0, 6.0, 2.0, -6.0};
    static const double background[DemoBands] = {3.0, 2.0, 0.0, -1.0, -2.0, 0.0, 2.0};
    // Position 0 has no table and returns below with the preset untouched, as does a position past
    // 2.
    const double *gains = position == 1 ? speech : position == 2 ? background : nullptr;
    if (!gains)
        return;
    const TIAddr input{"device", "input", 0};
    // The input gain makes the difference in loudness: -3 for position 1, -12 for position 2. The
    // band gains then replace those of the example curve, while frequency and quality stay.
    preset.setValue(input.child(QStringLiteral("gain"), 0), position == 1 ? -3.0 : -12.0);
    for (int k = 0; k < DemoBands; ++k)
        preset.setValue(input.child(QStringLiteral("eq"), k).child(QStringLiteral("gain"), 0), gains[k]);
}

// Characters outside Latin-1 do not survive the round trip, so the comparison rejects them. Names
// of 1 to 31 characters pass.
bool fitsLatin1Name(const QString &name)
{
    return !name.isEmpty() && name.size() < 32 && QString::fromLatin1(name.toLatin1()) == name;
}

} // namespace

namespace {

// One counter for the whole process, shared by the take and peek functions below. The first id is
// 0xFFFF0000, the second 0xFFFF0001; after 65536 ids the count wraps to 0.
quint32 &nextVirtualDeviceUniqueId()
{
    static quint32 next = 0xFFFF0000u;
    return next;
}

} // namespace

quint32 takeVirtualDeviceUniqueId()
{
    return nextVirtualDeviceUniqueId()++;
}

// Shows the id the next created device will get without using it up.
quint32 peekVirtualDeviceUniqueId()
{
    return nextVirtualDeviceUniqueId();
}

// The type is written to the data block alone; typeId keeps its initial value until setTypeId() is
// called.
VirtualDeviceSpec defaultMockDeviceData(const Tebik::DeviceConfigRepo *repository)
{
    VirtualDeviceSpec spec;
    spec.repository = repository;
    Tebik::DeviceData::Block block{};
    qToLittleEndian<quint16>(132, block.data() + DeviceTypeOffset);
    qToLittleEndian<quint32>(Tebik::FirmwareVersionNumber(0, 9, 10, 0).toUInt(), block.data() + FirmwareOffset);
    qToLittleEndian<quint16>(12345, block.data() + 8);
    block[26] = 0xFF;
    block[27] = 1;
    block[65] = 1;
    spec.deviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
    spec.deviceData.setName(QStringLiteral("Mock Device"));
    return spec;
}

void VirtualDeviceSpec::setName(const QString &name)
{
    deviceData.setName(name);
}

// Records the type in the block for createDevice() to choose by, and in typeId for the preset and
// model id. Calling it again with another type also resets the lock word, which is 1 for types
// 176, 177 and 273 and 0 for the rest.
void VirtualDeviceSpec::setTypeId(const Tebik::DeviceSpecMini &id)
{
    Tebik::DeviceData::Block &block = firstBlock(deviceData);
    const int type = int(id.deviceTypeId);
    deviceData.setVendorId(id.vendorId);
    qToLittleEndian<quint16>(quint16(type), block.data() + DeviceTypeOffset);
    const bool locked = type == 176 || type == 177 || type == BsaDeviceType;
    qToLittleEndian<quint16>(locked ? 1 : 0, block.data() + LockWordOffset);
    typeId = id;
}

void VirtualDeviceSpec::setFirmwareVersion(const Tebik::FirmwareVersionNumber &version)
{
    qToLittleEndian<quint32>(version.toUInt(), firstBlock(deviceData).data() + FirmwareOffset);
}

// Looks up the version by the device data, so the type must already be in the block.
void VirtualDeviceSpec::setLatestFirmware(const FirmwareRepositoryUniversal *firmware)
{
    Tebik::FirmwareVersionNumber version;
    if (firmware)
        version = firmware->latestFirmwareVersion(deviceData);
    // A negative part means that no usable version was found. The device type then picks a fixed
    // one, so the block never receives a negative part from the lookup.
    if (version.major < 0 || version.minor < 0 || version.patch < 0 || version.build < 0) {
        const int type = deviceData.deviceTypeId();
        if (type == 154)
            version = Tebik::FirmwareVersionNumber(0, 103, 0, 0);
        else if (isHmxModuleDeviceType(type))
            version = Tebik::FirmwareVersionNumber(1, 0, 6, 0);
        else
            version = Tebik::FirmwareVersionNumber(1, 0, 0, 0);
    }
    setFirmwareVersion(version);
}

void VirtualDeviceSpec::setHardwareFlags(quint32 flags)
{
    qToLittleEndian<quint32>(flags, firstBlock(deviceData).data() + HardwareFlagsOffset);
}

// Chooses by the type in the block, not by typeId. Demo content applies to amplifiers and beam
// columns; an HMX device ignores the flag. The result is null when an HMX type has no
// configuration, so callers have to check it.
std::unique_ptr<Tebik::MockDevice> VirtualDeviceSpec::createDevice(bool demoContent) const
{
    const int type = deviceData.deviceTypeId();
    if (type == 176 || type == 177)
        return createAmp2Device(demoContent);
    if (type == BsaDeviceType) {
        std::unique_ptr<Tebik::MockDevice> device = createBsaDevice();
        if (demoContent) {
            // The cast holds because createBsaDevice() makes nothing but a BsaMockDevice.
            auto *column = static_cast<BsaMockDevice *>(device.get());
            // Its model is named as the other demo devices' are.
            column->applyDescriptionEntries(
                {modelEntry(QStringLiteral("Virtual Device"), typeId.firstModelId(), std::nullopt, QString())});
            // Presets with the definition's channel count are ones the array designer can take in.
            const std::unique_ptr<Tebik::DPreset> live = column->livePreset()->clone();
            // The outputs are created before the loop, so that all eight channels get their
            // ratings. The edits go to a clone, and the column receives the finished preset in one
            // step.
            live->deviceItem()->setChildCount(QStringLiteral("output"), DemoBeamChannels);
            // As the array designer writes them from the definition: a preset taken from the column fits it,
            // and names the column it was made for.
            for (Tebik::TreeItem *output : live->deviceItem()->children(QStringLiteral("output"))) {
                output->setChildValue(QStringLiteral("impedance"), DemoBeamImpedance);
                output->setChildValue(QStringLiteral("maxw"), DemoBeamMaxPower);
                output->setChildValue(QStringLiteral("maxv"), DemoBeamMaxVolts);
            }
            if (Tebik::TreeItem *spec = live->deviceItem()->findChild(QStringLiteral("component-spec-mini")))
                typeId.writeToPreset(spec);
            column->setLivePreset(*live);
            column->installDemoLibrary(DemoBeamPresetNames);
        }
        return device;
    }
    return createHmxDevice(type);
}

std::unique_ptr<Tebik::MockDevice> VirtualDeviceSpec::createAmp2Device(bool demoContent) const
{
    // The preset follows typeId, while createDevice() came here by the type in the block, so the
    // two have to agree.
    const std::unique_ptr<Tebik::DPreset> preset = createDefaultPresetForType(repository, typeId);
    if (demoContent)
        fillDemoContent(*preset);
    auto device = std::make_unique<Amp2MockDevice>(deviceData, repository, typeId, takeVirtualDeviceUniqueId());
    device->setResponseInterval(ResponseInterval);
    device->setLivePreset(*preset);
    // The shaping function is handed over as a callback; it leaves the preset at position 0 with
    // the curve from fillDemoContent().
    if (demoContent)
        device->installDemoUserPresets(DemoAmplifierPresetNames, shapeDemoAmplifierPreset);
    return device;
}

std::unique_ptr<Tebik::MockDevice> VirtualDeviceSpec::createBsaDevice() const
{
    // The preset is looked up by configuration type 252, which is not the device type 273 that
    // leads here.
    const std::unique_ptr<Tebik::DPreset> preset = repository->createOwnedPreset(BsaConfigType);
    auto device = std::make_unique<BsaMockDevice>(*this, repository, takeVirtualDeviceUniqueId());
    device->setResponseInterval(ResponseInterval);
    device->setLivePreset(*preset);
    device->applyDescriptionEntries({modelEntry(modelName, typeId.firstModelId(), std::nullopt, QString())});
    return device;
}

std::unique_ptr<HmxMockDevice> VirtualDeviceSpec::createHmxDevice(int deviceType) const
{
    const int configType = configTypeForDeviceType(deviceType);
    // Checked before the device is made, so a refused type uses up no unique id.
    if (configType == 0 || !repository->presetDescription(configType)) {
        qCritical() << "No simulated device for device type" << deviceType << "without configuration";
        return nullptr;
    }
    const std::unique_ptr<Tebik::DPreset> preset = repository->createOwnedPreset(configType);
    auto device = std::make_unique<HmxMockDevice>(*this, repository, takeVirtualDeviceUniqueId());
    device->setResponseInterval(ResponseInterval);
    device->setLivePreset(*preset);
    return device;
}

// Changes this spec as it goes, and the changes stay even when null is returned. The device is
// built from the spec, so the flags, name, type, firmware and vendor all have to be in place
// before createHmxDevice().
std::unique_ptr<Tebik::MockDevice> VirtualDeviceSpec::createFromProject(const DbManager &project,
                                                                        const FirmwareRepositoryUniversal *firmware)
{
    const DemoDeviceSingletonTable *demo = project.demoDevices();
    const ProjectSettings *settings = project.projectSettings();

    Tebik::DeviceData::Block &block = firstBlock(deviceData);
    // Bit 3 is set for every project device. Bits 0 to 2 follow the demo table when there is one:
    // flags of 0 with the second analog input and Dante become 8 + 1 + 4 = 13.
    quint32 flags = qFromLittleEndian<quint32>(block.data() + HardwareFlagsOffset) | (1u << 3);
    const auto setFlag = [&flags](int bit, bool on) { flags = on ? flags | (1u << bit) : flags & ~(1u << bit); };
    if (demo) {
        setFlag(0, demo->value(QStringLiteral("has_analog2")).toBool());
        setFlag(1, demo->value(QStringLiteral("has_aes")).toBool());
        setFlag(2, demo->value(QStringLiteral("has_dante")).toBool());
        const QString name = demo->value(QStringLiteral("name")).toString();
        // A name that does not fit is passed over, and the spec keeps the one it had.
        if (fitsLatin1Name(name))
            setName(name);
    }
    setHardwareFlags(flags);
    const int type = projectDeviceTypeId(settings);
    // Writes the block directly, so typeId and the lock word stay as they were.
    qToLittleEndian<quint16>(quint16(type), firstBlock(deviceData).data() + DeviceTypeOffset);
    // Comes after the type is written, since both the lookup and the fallback read it from the
    // block.
    setLatestFirmware(firmware);
    deviceData.setVendorId(ProjectSettings::vendorId(settings));
    deviceData.setOptionFlag(0, settings && settings->isFullUserSelectionMode());

    std::unique_ptr<HmxMockDevice> device = createHmxDevice(type);
    if (!device)
        return nullptr;
    loadProjectIntoVirtualDevice(project, *device);
    return device;
}

// Binary presets win over the preset tables when the project has both. Broken presets in the
// tables stop the load: nothing is stored or recalled, and the description entries stay unchanged.
void loadProjectIntoVirtualDevice(const DbManager &project, HmxMockDevice &device)
{
    bool stored = true;
    if (project.hasBinaryPresets()) {
        const std::unique_ptr<BinaryPresetListSqlModel> binary = project.binaryPresetModel();
        // A missing model ends the loop at once and still counts as stored, so the recall and the
        // description entries follow.
        for (int row = 0; binary && row < binary->rowCount(); ++row)
            device.storeImage(binary->dataAt(row), false);
    } else if (const PresetListSqlModel *presets = project.presetModel()) {
        if (!presets->allPresetsUsable()) {
            qCritical() << "Project file used for MockDevice" << project.databaseName()
                        << "contains broken presets. Ignoring.";
            stored = false;
        } else {
            for (int row = 0; row < presets->rowCount(); ++row)
                device.storePreset(*presets->presetAt(row, true), false);
        }
    }
    if (!stored)
        return;

    // The recall waits until the rows are stored, so that the first preset is there to become the
    // live one.
    if (Tebik::PresetListSyncer *syncer = device.presetListSyncer())
        syncer->recallPreset(Tebik::PresetInfoList::Index(0, false, 0), 0);
    // The device data block goes back as it is; only the description entries after it change.
    device.createSubmitDeviceDataRequest(device.deviceData(), QByteArray("\x01\x04\x01\x00", 4), true, 255);
    if (const ProjectSettings *settings = project.projectSettings()) {
        device.createSubmitDeviceDataRequest(
            device.deviceData(),
            modelEntry(settings->modelName(), quint16(settings->modelId()), std::nullopt, QString()), true, 255);
    }
}

// Lays out the tag, the size, the name at 2, the model id at 26, a flag and the extra word at 28
// and 30, and the text at 32. Unused bytes stay zero.
QByteArray modelEntry(const QString &name, quint16 modelId, std::optional<quint16> extra, const QString &text)
{
    QByteArray entry(ModelEntrySize, '\0');
    entry[0] = char(ModelEntryTag);
    entry[1] = char(ModelEntrySize);
    // Longer names are cut. One of exactly 24 characters fills the field and leaves no zero byte
    // behind it.
    const QByteArray nameBytes = name.toLatin1().left(ModelNameWidth);
    std::memcpy(entry.data() + 2, nameBytes.constData(), size_t(nameBytes.size()));
    // GCC 12 takes QByteArray::data() for the array's 24-byte header and
    // warns of the stores past it; the entry holds ModelEntrySize (50) bytes,
    // so offsets 26 to 31 lie inside it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_GCC("-Wstringop-overflow")
    qToLittleEndian<quint16>(modelId, entry.data() + 26);
    // The flag word tells a given extra of 0 from none at all, as both store 0 in the word after
    // it.
    qToLittleEndian<quint16>(extra ? 1 : 0, entry.data() + 28);
    qToLittleEndian<quint16>(extra.value_or(0), entry.data() + 30);
    QT_WARNING_POP
    const QByteArray textBytes = text.toLatin1().left(ModelTextWidth);
    std::memcpy(entry.data() + 32, textBytes.constData(), size_t(textBytes.size()));
    return entry;
}

// Without settings the type is 0.
int projectDeviceTypeId(const Tebik::SqlSingeltonTable *settings)
{
    return settings ? settingsDeviceTypeId(*settings) : 0;
}

} // namespace Tebil
