#include "tebik/binpreset/da/daglobalpresetbinaryfilemapper.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <cstddef>

using Tebik::binaryOf;
using Tebik::childBinary;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace DAGlobalBin {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kName = QStringLiteral("name");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kAmp = QStringLiteral("amp");
const QString kSampleRate = QStringLiteral("samplerate");
const QString kAnalogGain = QStringLiteral("analog-gain");
const QString kAesGain = QStringLiteral("aes-gain");
const QString kUltimoGain = QStringLiteral("ultimo-gain");
const QString kFallbackToAnalog = QStringLiteral("fallback-to-analog");
const QString kFallbackToAes = QStringLiteral("fallback-to-aes");
const QString kSpeakerPresetRef = QStringLiteral("speaker-preset-ref");
const QString kEq = QStringLiteral("eq");
const QString kColour = QStringLiteral("colour");
const QString kGain = QStringLiteral("gain");
const QString kDelay192 = QStringLiteral("delay192");
const QString kInputType = QStringLiteral("inputtype");
const QString kMute = QStringLiteral("mute");
const QString kSolo = QStringLiteral("solo");
const QString kBypassDelay = QStringLiteral("bypass-delay");
const QString kBypassEq = QStringLiteral("bypass-eq");
const QString kPhaseInversion = QStringLiteral("phase-inversion");
const QString kInputRef = QStringLiteral("input-ref");
const QString kChannelId = QStringLiteral("speaker-component-channel-id");
const QString kAmpRef = QStringLiteral("amp-ref");
const QString kAmpChannel = QStringLiteral("amp-channel");
const QString kAmpId = QStringLiteral("amp-id");
const QString kOpMode = QStringLiteral("op-mode");

struct TextField
{
    const char *tag;
    std::size_t offset;
};

const TextField kRefTexts[] = {
    {"product-line-id", offsetof(Tebik::tSpeakerPresetRef, productLineId)},
    {"speaker-component-id", offsetof(Tebik::tSpeakerPresetRef, speakerComponentId)},
    {"preset-id", offsetof(Tebik::tSpeakerPresetRef, presetId)},
};

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    return AddressSchemer(description(), device->childCount(kOutput), device->childCount(kAmp),
                          preset.deviceTypeId());
}

// ---------------------------------------------------------------------------
// Writing

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();

    device.setName(item->childValue(kName).toString());
    device->sampleRate = quint8(childBinary(item, kSampleRate));
    device->analogGain = quint16(childBinary(item, kAnalogGain));
    device->aesGain = quint16(childBinary(item, kAesGain));
    device->ultimoGain = quint16(childBinary(item, kUltimoGain));
    device.setStatusBit(0, item->childValue(kFallbackToAnalog).toBool());
    device.setStatusBit(1, item->childValue(kFallbackToAes).toBool());
    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(0);

    const QList<TreeItem *> outputs = item->children(kOutput);
    QList<int> routed;
    for (const TreeItem *output : outputs)
        routed.append(output->childValue(kInputRef).toInt());

    for (int i = 0; i < outputs.size(); ++i) {
        const OutputBlock block = device.output(i);
        for (const TreeItem *kid : outputs.at(i)->childItems()) {
            const QString tag = kid->xmlTag();
            if (tag == kMute)
                block.setMute(kid->value().toBool());
            else if (tag == kInputRef)
                block->inputRef = quint8(binaryOf(kid));
            else if (tag == kChannelId)
                block->speakerComponentChannel = quint8(binaryOf(kid));
            else if (tag == kAmpRef)
                block->ampRef = quint8(binaryOf(kid));
            else if (tag == kAmpChannel)
                block->ampChannel = quint8(binaryOf(kid));
            else if (tag != kSolo)
                qWarning() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }

    const QList<TreeItem *> inputs = item->children(kInput);
    // Input records exist once per output; an input without one would be lost.
    if (inputs.size() > outputs.size())
        throw Tebik::TreeExportFailure(
            QStringLiteral("%1 inputs do not fit the %2 input records").arg(inputs.size()).arg(outputs.size()));
    for (int i = 0; i < inputs.size(); ++i) {
        const InputBlock block = device.input(i);
        writeInput(inputs.at(i), block, header.inputEqBandCount());
        block.setStatusBit(InputStatus::inUseBit, true);
        block.setStatusBit(InputStatus::routedBit, routed.contains(i));
    }

    const QList<TreeItem *> amps = item->children(kAmp);
    for (int i = 0; i < device->ampCount && i < amps.size(); ++i) {
        const AmpView amp = device.amp(i);
        Tebik::writeFixedText(amp->ampId, ampIdSize, amps.at(i)->childValue(kAmpId).toString(), true);
        amp->opMode = quint8(childBinary(amps.at(i), kOpMode));
    }
    header.markComplete();
}

void PresetBinaryFileMapper::writeInput(const TreeItem *item, const InputBlock &block, int eqBands) const
{
    int eq = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kName) {
            TkroBin::setTextFieldAt(block, block->nameOffset, nameFieldSize, kid->value().toString());
        } else if (tag == kSpeakerPresetRef) {
            char *ref = reinterpret_cast<char *>(block.speakerPresetRef().record());
            for (const TextField &field : kRefTexts)
                Tebik::writeFixedText(ref + field.offset, speakerTextSize,
                                      kid->childValue(QLatin1String(field.tag)).toString(), true);
        } else if (tag == kEq) {
            Tebik::writeBiquad(kid, block.eqBand(Tebik::nextSlot(eq, eqBands, "input EQ bands")));
        } else if (tag == kColour) {
            block->colour = quint32(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kDelay192) {
            block->delay = quint32(binaryOf(kid));
        } else if (tag == kInputType) {
            block->inputType = quint8(binaryOf(kid));
        } else if (tag == kMute) {
            block.setStatusBit(InputStatus::muteBit, kid->value().toBool());
        } else if (tag == kBypassDelay) {
            block.setStatusBit(InputStatus::bypassDelayBit, kid->value().toBool());
        } else if (tag == kBypassEq) {
            block.setStatusBit(InputStatus::bypassEqBit, kid->value().toBool());
        } else if (tag == kPhaseInversion) {
            block.setStatusBit(InputStatus::phaseInversionBit, binaryOf(kid) != 0);
        } else if (tag != kSolo) {
            qWarning() << "Ignoring item with tag" << tag << "(child of input)";
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

void PresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    TreeItem *item = preset.deviceItem();
    const TIAddr deviceAddr{kDevice};

    preset.setConfigTypeId(int(header.presetTypeId()));
    item->setChildValue(kName, device.name());
    item->setChildBinaryValue(kAnalogGain, device->analogGain);
    item->setChildBinaryValue(kAesGain, device->aesGain);
    item->setChildBinaryValue(kUltimoGain, device->ultimoGain);
    item->setChildBinaryValue(kSampleRate, device->sampleRate);
    item->setChildBinaryValue(kFallbackToAnalog, device.statusBit(0));
    item->setChildBinaryValue(kFallbackToAes, device.statusBit(1));

    const int eqBands = Tebik::checkedListCount(header.inputEqBandCount(),
                                                Tebik::maxChildren(description(), kInput, kEq), "input EQ bands");
    preset.setChildCount(deviceAddr, kInput, 0);
    for (int i = 0; i < header.inputCount(); ++i) {
        const InputBlock block = device.input(i);
        if (!block.statusBit(InputStatus::inUseBit))
            continue;
        readInput(item->addChild(kInput), block, eqBands);
    }

    preset.setChildCount(deviceAddr, kOutput, header.outputCount());
    for (int i = 0; i < header.outputCount(); ++i) {
        const OutputBlock block = device.output(i);
        TreeItem *output = item->child(kOutput, i);
        output->setChildBinaryValue(kChannelId, block->speakerComponentChannel);
        output->setChildBinaryValue(kInputRef, block->inputRef);
        output->setChildBinaryValue(kAmpRef, block->ampRef);
        output->setChildBinaryValue(kAmpChannel, block->ampChannel);
        output->setChildBinaryValue(kMute, block.mute());
    }

    const int amps = device->ampCount;
    // The amplifier area holds at most as many records as the largest device has.
    if (amps > maxAmpRecords)
        throw Tebik::TreeImportFailure(
            QStringLiteral("%1 amplifier records exceed the %2 an image holds").arg(amps).arg(maxAmpRecords));
    preset.setChildCount(deviceAddr, kAmp, 0);
    for (int i = 0; i < amps; ++i) {
        const AmpView record = device.amp(i);
        TreeItem *amp = item->addChild(kAmp);
        amp->setChildValue(kAmpId, Tebik::fixedText(record->ampId, ampIdSize, true));
        amp->setChildBinaryValue(kOpMode, record->opMode);
    }
}

void PresetBinaryFileMapper::readInput(TreeItem *item, const InputBlock &block, int eqBands) const
{
    item->setChildValue(kName, TkroBin::textFieldAt(block, block->nameOffset, nameFieldSize));
    item->setChildBinaryValue(kColour, int(block->colour));
    item->setChildBinaryValue(kGain, block->gain);
    item->setChildBinaryValue(kDelay192, int(block->delay));
    item->setChildBinaryValue(kMute, block.statusBit(InputStatus::muteBit));
    item->setChildBinaryValue(kBypassDelay, block.statusBit(InputStatus::bypassDelayBit));
    item->setChildBinaryValue(kBypassEq, block.statusBit(InputStatus::bypassEqBit));
    item->setChildBinaryValue(kPhaseInversion, block.statusBit(InputStatus::phaseInversionBit));
    item->setChildBinaryValue(kInputType, block->inputType);
    TreeItem *ref = item->child(kSpeakerPresetRef);
    const char *refBytes = reinterpret_cast<const char *>(block.speakerPresetRef().record());
    for (const TextField &field : kRefTexts)
        ref->setChildValue(QLatin1String(field.tag), Tebik::fixedText(refBytes + field.offset, speakerTextSize, true));
    Tebik::readEqBands(item, eqBands, [&block](int j) { return block.eqBand(j); });
}

} // namespace DAGlobalBin
