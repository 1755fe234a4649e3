#include "tebik/binpreset/da/daamppresetbinaryfilemapper.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

using Tebik::childBinary;
using Tebik::maxChildren;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace DAAmpBin {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kName = QStringLiteral("name");
const QString kAmpId = QStringLiteral("amp-id");
const QString kMode = QStringLiteral("operation-mode");
const QString kModeId = QStringLiteral("amp-mode-id");
const QString kSupply = QStringLiteral("power-supply");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kChannelTag = QStringLiteral("channel-tag");
const QString kSensitivity = QStringLiteral("sensitivity");
const QString kOutputRef = QStringLiteral("output-ref");
const QString kSupplyRef = QStringLiteral("power-supply-ref");
const QString kPhaseInversion = QStringLiteral("phase-inversion");
const QString kMaxVPeak = QStringLiteral("max-v-peak");
const QString kMaxAPeak = QStringLiteral("max-a-peak");
const QString kExtGain = QStringLiteral("extgain");
const QString kPoint = QStringLiteral("power-characteristic");
const QString kImpedance = QStringLiteral("impedance");
const QString kMaxW = QStringLiteral("maxw");
const QString kLimiter = QStringLiteral("powerlimiter");
const QString kTimeConstant = QStringLiteral("timeconstant");
const QString kPowerThreshold = QStringLiteral("powerthreshold");
const QString kShutDown = QStringLiteral("shut-down-temperature");
const QString kStartTempLim = QStringLiteral("start-temp-lim-temperature");
const QString kActive = QStringLiteral("active");
const QString kTempMonActive = QStringLiteral("temp-mon-active");

constexpr quint16 kInUse = 0x0001;
constexpr quint16 kPointInUse = 0x8000;

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    const QList<TreeItem *> modes = device->children(kMode);
    int inputs = 0;
    int outputs = 0;
    for (const TreeItem *mode : modes) {
        inputs = qMax(inputs, mode->childCount(kInput));
        outputs = qMax(outputs, mode->childCount(kOutput));
    }
    return AddressSchemer(description(), modes.size(), device->childCount(kSupply), inputs, outputs);
}

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();
    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(0);
    device.setName(item->childValue(kName).toString());
    device.setAmpId(item->childValue(kAmpId).toString());

    const int points = maxChildren(description(), kOutput, kPoint);
    const QList<TreeItem *> modes = item->children(kMode);
    for (int i = 0; i < header.byte58() && i < modes.size(); ++i) {
        const TreeItem *mode = modes.at(i);
        const OperationModeBlock block = device.mode(i);
        TkroBin::setTextFieldAt(block, block->nameOffset, modeNameSize, mode->childValue(kModeId).toString());
        const QList<TreeItem *> inputs = mode->children(kInput);
        for (int j = 0; j < inputs.size(); ++j) {
            const TreeItem *in = inputs.at(j);
            const InputBlock record = block.input(j);
            record->flags |= kInUse;
            record->sensitivity = quint16(childBinary(in, kSensitivity));
            record->outputRef = quint8(childBinary(in, kOutputRef));
            record->powerSupplyRef = quint8(childBinary(in, kSupplyRef));
            Tebik::writeFixedText(record->channelTag, channelTagSize, in->childValue(kChannelTag).toString());
            Tebik::setBitsOf(record->flags, 0x0002, childBinary(in, kPhaseInversion) != 0);
        }
        const QList<TreeItem *> outputs = mode->children(kOutput);
        for (int j = 0; j < outputs.size(); ++j) {
            const TreeItem *out = outputs.at(j);
            const OutputBlock record = block.output(j);
            record->flags |= kInUse;
            record->maxVPeak = quint16(childBinary(out, kMaxVPeak));
            record->maxAPeak = quint16(childBinary(out, kMaxAPeak));
            record->extGain = quint16(childBinary(out, kExtGain));
            Tebik::writeFixedText(record->channelTag, channelTagSize, out->childValue(kChannelTag).toString());
            int k = 0;
            for (const TreeItem *point : out->children(kPoint)) {
                const PowerCharacteristicView p = record.point(Tebik::nextSlot(k, points, "power points"));
                p->impedance = quint16(childBinary(point, kImpedance));
                p->maxW = quint16(childBinary(point, kMaxW));
                p->flags |= kPointInUse;
            }
        }
    }

    const QList<TreeItem *> supplies = item->children(kSupply);
    for (int i = 0; i < header.byte54() && i < supplies.size(); ++i) {
        const TreeItem *supply = supplies.at(i);
        const PowerSupplyBlock block = device.supply(i);
        block->maxW = quint16(childBinary(supply, kMaxW));
        const TreeItem *limiter = supply->child(kLimiter);
        const PowerlimiterBlock record = block.limiter();
        record->timeConstant = quint16(childBinary(limiter, kTimeConstant));
        record->powerThreshold = quint16(childBinary(limiter, kPowerThreshold));
        record->shutDownTemperature = quint8(childBinary(limiter, kShutDown));
        record->startTempLimTemperature = quint8(childBinary(limiter, kStartTempLim));
        Tebik::setBitsOf(record->flags, 0x0001, childBinary(limiter, kActive) != 0);
        Tebik::setBitsOf(record->flags, 0x0002, childBinary(limiter, kTempMonActive) != 0);
    }
    header.markComplete();
}

void PresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    TreeItem *item = preset.deviceItem();
    const TIAddr deviceAddr{kDevice};

    preset.setConfigTypeId(int(header.presetTypeId()));
    item->setChildValue(kName, device.name());
    item->setChildValue(kAmpId, device.ampId());

    const int modes = header.byte58();
    const int supplies = header.byte54();
    const int points = maxChildren(description(), kOutput, kPoint);
    preset.setChildCount(deviceAddr, kMode, modes);
    for (int i = 0; i < modes; ++i) {
        TreeItem *mode = item->child(kMode, i);
        const OperationModeBlock block = device.mode(i);
        mode->setChildValue(kModeId, TkroBin::textFieldAt(block, block->nameOffset, modeNameSize));
        mode->clearChildren(kInput);
        mode->clearChildren(kOutput);
        for (int j = 0; j < header.inputCount(); ++j) {
            const InputBlock record = block.input(j);
            if (!(record->flags & kInUse))
                break;
            TreeItem *in = mode->addChild(kInput);
            in->setChildBinaryValue(kSensitivity, record->sensitivity);
            in->setChildBinaryValue(kOutputRef, record->outputRef);
            in->setChildBinaryValue(kSupplyRef, record->powerSupplyRef);
            in->setChildValue(kChannelTag, Tebik::fixedText(record->channelTag, channelTagSize, false));
            in->setChildBinaryValue(kPhaseInversion, (record->flags & 0x0002) != 0);
        }
        for (int j = 0; j < header.outputCount(); ++j) {
            const OutputBlock record = block.output(j);
            if (!(record->flags & kInUse))
                break;
            TreeItem *out = mode->addChild(kOutput);
            out->setChildBinaryValue(kMaxVPeak, record->maxVPeak);
            out->setChildBinaryValue(kMaxAPeak, record->maxAPeak);
            out->setChildBinaryValue(kExtGain, record->extGain);
            out->setChildValue(kChannelTag, Tebik::fixedText(record->channelTag, channelTagSize, false));
            out->clearChildren(kPoint);
            for (int k = 0; k < points; ++k) {
                const PowerCharacteristicView p = record.point(k);
                if (!(p->flags & kPointInUse))
                    break;
                TreeItem *point = out->addChild(kPoint);
                point->setChildBinaryValue(kImpedance, p->impedance);
                point->setChildBinaryValue(kMaxW, p->maxW);
            }
        }
    }

    preset.setChildCount(deviceAddr, kSupply, supplies);
    for (int i = 0; i < supplies; ++i) {
        TreeItem *supply = item->child(kSupply, i);
        const PowerSupplyBlock block = device.supply(i);
        supply->setChildBinaryValue(kMaxW, block->maxW);
        TreeItem *limiter = supply->child(kLimiter);
        const PowerlimiterBlock record = block.limiter();
        limiter->setChildBinaryValue(kTimeConstant, record->timeConstant);
        limiter->setChildBinaryValue(kPowerThreshold, record->powerThreshold);
        limiter->setChildBinaryValue(kShutDown, record->shutDownTemperature);
        limiter->setChildBinaryValue(kStartTempLim, record->startTempLimTemperature);
        limiter->setChildBinaryValue(kActive, (record->flags & 0x0001) != 0);
        limiter->setChildBinaryValue(kTempMonActive, (record->flags & 0x0002) != 0);
    }
}

} // namespace DAAmpBin
