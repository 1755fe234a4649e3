#include "tebik/binpreset/xw/xwpresetbinaryfilemapper.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <functional>
#include <memory>

namespace XwBin {

using Tebik::binaryOf;
using Tebik::TreeExportFailure;
using Tebik::TreeImportFailure;
using Tebik::TreeItem;
namespace HardwareInputFlags = Tebik::HardwareInputFlags;

namespace {

const QString kDevice = QStringLiteral("device");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kHardwareInput = QStringLiteral("xhardwareinput");
const QString kName = QStringLiteral("name");
const QString kSampleRate = QStringLiteral("samplerate");
const QString kAlgorithmId = QStringLiteral("algorithm-id");
const QString kAlgorithmVersion = QStringLiteral("algorithm-version");
const QString kPowerLimiter = QStringLiteral("powerlimiter");
const QString kBeamBlob = QStringLiteral("beam-blob");
const QString kDelay = QStringLiteral("delay");
const QString kGain = QStringLiteral("gain");
const QString kMute = QStringLiteral("mute");
const QString kPhaseInversion = QStringLiteral("phase-inversion");
const QString kPhantomPower = QStringLiteral("phantom-power");
const QString kHighpass = QStringLiteral("highpass");
const QString kAttenuate = QStringLiteral("attenuate");
const QString kEq = QStringLiteral("eq");
const QString kNr = QStringLiteral("nr");
const QString kFir = QStringLiteral("fir");
const QString kPeakLimiter = QStringLiteral("peaklimiter");
const QString kRmsLimiter = QStringLiteral("rmslimiter");
const QString kPilotActive = QStringLiteral("pilot-active");
const QString kPilotFrequency = QStringLiteral("pilot-frequency");
const QString kPilotThreshold = QStringLiteral("pilot-threshold");
const QString kExtGain = QStringLiteral("extgain");
const QString kMaxV = QStringLiteral("maxv");
const QString kImpedance = QStringLiteral("impedance");
const QString kMaxW = QStringLiteral("maxw");
const QString kIgnoredByPowerLimiter = QStringLiteral("ignoredbypowerlimiter");
const QString kBandPeakLimiter = QStringLiteral("band-peaklimiter");
const QString kBandRmsLimiter = QStringLiteral("band-rmslimiter");
const QString kActive = QStringLiteral("active");
const QString kAesSpdifSwitch = QStringLiteral("aesspdifswitch");
const QString kStereoChannel = QStringLiteral("stereo-channel");
const QString kInputType = QStringLiteral("xw-inputtype");

bool isOn(const TreeItem *item)
{
    return binaryOf(item) != 0;
}

Tebik::FloatVector tapsOf(const TreeItem *item)
{
    return item->value().value<Tebik::FloatVector>();
}

void setFlagChild(TreeItem *item, const QString &tag, bool on)
{
    item->setChildBinaryValue(tag, on ? 1 : 0);
}

// The next EQ band of a channel, refused when the channel's band array is full.
Tebik::BiquadView nextBand(uint &cursor, int bandCount, const QString &channel, int index,
                           const std::function<Tebik::BiquadView(int)> &band)
{
    if (cursor >= uint(bandCount))
        throw TreeExportFailure(QStringLiteral("%1 %2 needs more than the %3 EQ bands of the image")
                                    .arg(channel)
                                    .arg(index)
                                    .arg(bandCount));
    return band(int(cursor++));
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    return AddressSchemer(description(), preset.deviceItem()->childCount(kOutput));
}

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    const AddressSchemer schemer = buildSchemer(preset);
    const TreeItem *device = preset.deviceItem();
    Tebik::FileBlock header = file.header();
    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(formatVersion);
    const DeviceBlock block = file.deviceBlock();

    for (const TreeItem *kid : device->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kInput) {
            const int i = kid->position();
            if (i >= schemer.inputCount())
                throw TreeExportFailure(
                    QStringLiteral("Input %1 has no record in the image (%2 inputs)").arg(i).arg(schemer.inputCount()));
            writeInput(kid, block.input(i), schemer);
        } else if (tag == kOutput) {
            writeOutput(kid, block.output(kid->position()), schemer);
        } else if (tag == kHardwareInput) {
            const int k = kid->position();
            if (k >= schemer.hardwareInputCount())
                throw TreeExportFailure(QStringLiteral("Hardware input %1 has no record in the image (%2 records)")
                                            .arg(k)
                                            .arg(schemer.hardwareInputCount()));
            writeHardwareInput(kid, block.hardwareInput(k));
        } else if (tag == kName) {
            block.setName(kid->value().toString());
        } else if (tag == kSampleRate) {
            block->sampleRate = quint8(binaryOf(kid));
        } else if (tag == kAlgorithmId) {
            block->algorithmId = quint8(binaryOf(kid));
        } else if (tag == kAlgorithmVersion) {
            block->algorithmVersion = quint8(binaryOf(kid));
        } else if (tag == kPowerLimiter) {
            Tebik::writeLimiter(kid, block.powerLimiter());
        } else if (tag == kBeamBlob) {
            // Beam parameters may leave an area shorter than the text field; the text must not run on.
            if (schemer.beamAreaSize() < quint32(beamTextSize))
                throw TreeExportFailure(QStringLiteral("Beam area of %1 bytes cannot hold the %2-byte beam text")
                                            .arg(schemer.beamAreaSize())
                                            .arg(beamTextSize));
            block.setBeamText(kid->value().toString());
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of device)";
        }
    }
    header.markComplete();
}

void PresetBinaryFileMapper::writeInput(const TreeItem *item, const InputBlock &block,
                                        const AddressSchemer &schemer) const
{
    const int index = item->position();
    block.setFlag(InputFlags::inUse, true);
    uint cursor = Tebik::filterBiquadCount(item);
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block->delay = quint16(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kMute) {
            block.setFlag(InputFlags::mute, isOn(kid));
        } else if (tag == kPhaseInversion) {
            block.setFlag(InputFlags::phaseInversion, isOn(kid));
        } else if (tag == kPhantomPower) {
            block.setFlag(InputFlags::phantomPower, isOn(kid));
        } else if (tag == kHighpass) {
            block.setFlag(InputFlags::highpass, isOn(kid));
        } else if (tag == kAttenuate) {
            block.setFlag(InputFlags::attenuate, isOn(kid));
        } else if (tag == kEq) {
            const Tebik::BiquadView band = nextBand(cursor, schemer.inputEqBandCount(), QStringLiteral("Input"), index,
                                                    [&block](int j) { return block.eqBand(j); });
            Tebik::writeBiquad(kid, band);
        } else if (tag == kNr) {
        } else if (tag == kFir) {
            block.setFirTaps(tapsOf(kid));
        } else if (tag == kPeakLimiter || tag == kRmsLimiter) {
            // The layout reserves no limiter area for inputs.
            throw TreeExportFailure(
                QStringLiteral("Input %1: the image has no place for the %2 item").arg(index).arg(tag));
        } else if (tag == kPilotActive) {
            block.setFlag(InputFlags::pilotActive, isOn(kid));
        } else if (tag == kPilotFrequency) {
            block->pilotFrequency = quint16(binaryOf(kid));
        } else if (tag == kPilotThreshold) {
            block->pilotThreshold = quint8(binaryOf(kid));
        } else {
            qWarning() << "Ignoring item with tag" << tag << "(child of input)";
        }
    }
}

void PresetBinaryFileMapper::writeOutput(const TreeItem *item, const OutputBlock &block,
                                         const AddressSchemer &schemer) const
{
    const int index = item->position();
    block.setFlag(OutputFlags::inUse, true);
    uint cursor = Tebik::filterBiquadCount(item);
    int limiter = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block->delay = quint16(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kExtGain) {
            block->externalGain = quint16(binaryOf(kid));
        } else if (tag == kMaxV) {
            block->maxVoltage = quint16(binaryOf(kid));
        } else if (tag == kImpedance) {
            block->loadImpedance = quint16(binaryOf(kid));
        } else if (tag == kMaxW) {
            block->maxPower = quint16(binaryOf(kid));
        } else if (tag == kMute) {
            block.setFlag(OutputFlags::mute, isOn(kid));
        } else if (tag == kPhaseInversion) {
            block.setFlag(OutputFlags::phaseInversion, isOn(kid));
        } else if (tag == kIgnoredByPowerLimiter) {
            block.setFlag(OutputFlags::ignoredByPowerLimiter, isOn(kid));
        } else if (tag == kEq) {
            const Tebik::BiquadView band = nextBand(cursor, schemer.outputEqBandCount(), QStringLiteral("Output"),
                                                    index, [&block](int j) { return block.eqBand(j); });
            Tebik::writeBiquad(kid, band);
        } else if (tag == kName) {
            block.setName(kid->value().toString());
        } else if (tag == kNr) {
        } else if (tag == kFir) {
            block.setFirTaps(tapsOf(kid));
        } else if (tag == kBandRmsLimiter || tag == kBandPeakLimiter) {
            if (limiter >= bandLimitersPerOutput)
                throw TreeExportFailure(QStringLiteral("Output %1 has more than the %2 band limiters of the image")
                                            .arg(index)
                                            .arg(bandLimitersPerOutput));
            Tebik::writeBandLimiter(kid, block.bandLimiter(limiter++), bandLimiterEqBands);
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }
}

void PresetBinaryFileMapper::writeHardwareInput(const TreeItem *item, const HardwareInputView &block) const
{
    quint16 flags = block->flags;
    Tebik::setBitsOf(flags, HardwareInputFlags::active, isOn(item->child(kActive)));
    Tebik::setBitsOf(flags, HardwareInputFlags::aesSpdifSwitch, isOn(item->child(kAesSpdifSwitch)));
    const int stereo = binaryOf(item->child(kStereoChannel));
    if (stereo == 1)
        flags |= HardwareInputFlags::stereoChannel1;
    else if (stereo == 2)
        flags |= HardwareInputFlags::stereoChannel2;
    block->flags = flags;
    block->gain = quint16(binaryOf(item->child(kGain)));
    block->inputType = quint8(binaryOf(item->child(kInputType)));
}

void PresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    const Tebik::FileBlock header = file.header();
    if (!header.isComplete())
        throw TreeImportFailure(QStringLiteral("File not valid"));
    if (header.headerFlags() & biquadsCalculatedFlag)
        throw TreeImportFailure(QStringLiteral("Biquads already calculated"));
    const quint32 version = header.formatVersion();
    qDebug() << "Reading binary file version" << version << "...";

    const Tebik::TreeItemDescription *deviceDescription = description()->itemDescription(kDevice);
    if (!deviceDescription)
        throw TreeImportFailure(QStringLiteral("Subtree root not found"));
    // Built aside, so that a failure leaves the preset as it was.
    std::unique_ptr<TreeItem> device(new TreeItem(deviceDescription, true));
    const DeviceBlock block = file.deviceBlock();

    device->setChildBinaryValue(kSampleRate, block->sampleRate);
    device->setChildValue(kName, block.name());
    device->setChildBinaryValue(kAlgorithmId, block->algorithmId);
    device->setChildBinaryValue(kAlgorithmVersion, block->algorithmVersion);
    device->setChildValue(kBeamBlob, block.beamText());
    Tebik::readLimiter(device->child(kPowerLimiter), block.powerLimiter());

    device->clearChildren(kHardwareInput);
    for (int k = 0; k < block->hardwareInputCount; ++k) {
        TreeItem *item = device->addChild(kHardwareInput);
        if (!item) {
            qCritical() << "Failed to create xhardwareinput.";
            continue;
        }
        readHardwareInput(item, block.hardwareInput(k));
    }

    device->clearChildren(kInput);
    for (int i = 0; i < header.inputCount(); ++i) {
        const InputBlock input = block.input(i);
        if (!input.isInUse())
            continue;
        readInput(device->addChild(kInput), input, version, header.inputEqBandCount());
    }

    device->clearChildren(kOutput);
    for (int o = 0; o < header.outputCount(); ++o) {
        const OutputBlock output = block.output(o);
        if (!output.isInUse())
            continue;
        readOutput(device->addChild(kOutput), output, version, header.outputEqBandCount(), header.limiterCount(),
                   block->bandLimiterEqCount);
    }

    preset.replaceDeviceItem(device.release());
    preset.setConfigTypeId(int(header.presetTypeId()));
}

void PresetBinaryFileMapper::readInput(TreeItem *item, const InputBlock &block, quint32 version, int eqBands) const
{
    item->setChildBinaryValue(kDelay, block->delay);
    item->setChildBinaryValue(kGain, block->gain);
    setFlagChild(item, kMute, block.flag(InputFlags::mute));
    setFlagChild(item, kPhaseInversion, block.flag(InputFlags::phaseInversion));
    setFlagChild(item, kAttenuate, block.flag(InputFlags::attenuate));
    item->setChildValue(kFir, QVariant::fromValue(block.firTaps()));
    if (version >= 2) {
        setFlagChild(item, kPilotActive, block.flag(InputFlags::pilotActive));
        item->setChildBinaryValue(kPilotFrequency, block->pilotFrequency);
        item->setChildBinaryValue(kPilotThreshold, block->pilotThreshold);
    }
    Tebik::readEqBands(item, eqBands, [&block](int j) { return block.eqBand(j); });
}

void PresetBinaryFileMapper::readOutput(TreeItem *item, const OutputBlock &block, quint32 version, int eqBands,
                                        int limiterCount, int bandLimiterBands) const
{
    item->setChildValue(kName, block.name());
    item->setChildBinaryValue(kDelay, block->delay);
    item->setChildBinaryValue(kMaxW, block->maxPower);
    item->setChildBinaryValue(kMaxV, block->maxVoltage);
    item->setChildBinaryValue(kImpedance, block->loadImpedance);
    item->setChildBinaryValue(kExtGain, block->externalGain);
    setFlagChild(item, kMute, block.flag(OutputFlags::mute));
    item->setChildValue(kFir, QVariant::fromValue(block.firTaps()));
    Tebik::readEqBands(item, eqBands, [&block](int j) { return block.eqBand(j); });
    if (version < 1)
        return;
    int peak = 0;
    int rms = 0;
    for (int k = 0; k < limiterCount; ++k) {
        const Tebik::BandLimiterBlock limiter = block.bandLimiter(k);
        TreeItem *target = nullptr;
        if (limiter.kind() == Tebik::LimiterFlags::peakKind) {
            target = item->child(kBandPeakLimiter, peak++);
        } else if (limiter.kind() == Tebik::LimiterFlags::rmsKind) {
            target = item->child(kBandRmsLimiter, rms++);
        } else {
            qWarning() << "Could not identify type of limiter! I will skip this outputItem!";
            continue;
        }
        Tebik::readBandLimiter(target, limiter, bandLimiterBands);
    }
}

void PresetBinaryFileMapper::readHardwareInput(TreeItem *item, const HardwareInputView &block) const
{
    item->setChildBinaryValue(kGain, block->gain);
    item->setChildBinaryValue(kInputType, block->inputType);
    setFlagChild(item, kActive, block->flags & HardwareInputFlags::active);
    setFlagChild(item, kAesSpdifSwitch, block->flags & HardwareInputFlags::aesSpdifSwitch);
    int stereo = 0;
    if (block->flags & HardwareInputFlags::stereoChannel2)
        stereo = 2;
    else if (block->flags & HardwareInputFlags::stereoChannel1)
        stereo = 1;
    item->setChildBinaryValue(kStereoChannel, stereo);
}

} // namespace XwBin
