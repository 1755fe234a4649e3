/*
 * Converts a preset between its item tree and the binary image, in both directions. For writing,
 * buildSchemer() counts the inputs, outputs and taps the layout depends on, and fillBinary() fills
 * the records in place; both must skip the same outputs, or counts and records drift apart. For
 * reading, fillTree() sizes the child lists from the header and copies record by record. An
 * output's EQ bands are shared: equalizers and computed filter sections are packed into one array
 * when writing, and reading brings them back as plain EQ bands.
 */
#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"

#include "tebik/binpreset/hmx/hmxtags.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/mappermath.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <cstring>

using Tebik::binaryOf;
using Tebik::childBinary;
using Tebik::maxChildren;
using Tebik::nextSlot;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace HmxBin {

namespace {

// These strings do double duty: readers use them to address children, writers compare them with
// xmlTag(). A spelling that differs from the tree's tags would make a value fall through to the
// ignored-item branch on writing.
const QString kStereoLink = QStringLiteral("stereo-link");
const QString kSampleRate = QStringLiteral("samplerate");
const QString kAutoPreDelay = QStringLiteral("auto-pre-delay");
const QString kFallbackToAes = QStringLiteral("fallback-to-aes");
const QString kFallbackToAnalog = QStringLiteral("fallback-to-analog");
const QString kAnalogGain = QStringLiteral("analog-gain");
const QString kAesGain = QStringLiteral("aes-gain");
const QString kUltimoGain = QStringLiteral("ultimo-gain");
const QString kXoverType = QStringLiteral("xover-type");
const QString kDelay = QStringLiteral("delay");
const QString kPreFirDelay = QStringLiteral("pre-fir-delay");
const QString kInputType = QStringLiteral("inputtype");
const QString kLimiterConfigurable = QStringLiteral("limiter-configurable");
const QString kIsUserAmp = QStringLiteral("is-user-amp");
const QString kMaxV = QStringLiteral("maxv");
const QString kIgnoredByPowerLimiter = QStringLiteral("ignoredbypowerlimiter");
const QString kMeasurementId = QStringLiteral("measurement-id");
const QString kFir = QStringLiteral("fir");
const QString kLimiterType = QStringLiteral("limiter-type");
const QString kBandPeakLimiter = QStringLiteral("band-peaklimiter");
const QString kBandRmsLimiter = QStringLiteral("band-rmslimiter");
const QString kAttackRate = QStringLiteral("attack-rate");
const QString kThresholdVpk = QStringLiteral("threshold-vpk");
const QString kLookahead = QStringLiteral("lookahead");
const QString kCrossoverFir = QStringLiteral("crossover-fir");
const QString kTaps = QStringLiteral("taps");
const QString kUseOptimizer = QStringLiteral("use-optimizer");
const QString kLowPassOnly = QStringLiteral("low-pass-only");
const QString kEqualizeMeasurement = QStringLiteral("equalize-measurement");
const QString kCharacteristic = QStringLiteral("characteristic");
const QString kOrder = QStringLiteral("order");
const QString kFrequency = QStringLiteral("frequency");
const QString kQuality = QStringLiteral("quality");
const QString kTargetDelay = QStringLiteral("target-delay");
const QString kTargetSpl = QStringLiteral("target-spl");
const QString kSmoothing = QStringLiteral("smoothing-oct-fraction");
const QString kAlgorithmId = QStringLiteral("algorithm-id");
const QString kVirtual = QStringLiteral("virtual");
const QString kIirsConfigurable = QStringLiteral("iirs-configurable");
const QString kIrWindowing = QStringLiteral("ir-windowing");
const QString kWindowType = QStringLiteral("window-type");
const QString kWindowParameter = QStringLiteral("window-parameter");
const QString kOutputMap = QStringLiteral("output-map");

// Index of "Off" in the value list of "equalize-measurement".
constexpr int kEqualizeOff = 2;
// Crossover sections are designed at the devices' processing rate.
constexpr double kSectionSampleRate = 48000.0;
// Crossover-FIR settings are kept for a low and a high pass.
constexpr int kCrossoverFirPairs = 2;

// A missing child counts as false, so an output without a "virtual" item is a real one and a
// filter without an "active" item gets no design.
bool isTrue(const TreeItem *item, const QString &tag)
{
    const TreeItem *kid = item->findChild(tag);
    return kid && kid->value().toBool();
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

std::unique_ptr<Tebik::DPreset> PresetBinaryFileMapper::binaryToTree(const QByteArray &bytes) const
{
    try {
        return AbstractPresetBinaryFileMapper::binaryToTree(bytes);
    } catch (const Tebik::TreeItemError &e) {
        // Item errors raised while the tree is built are turned into a TreeImportFailure with a
        // fixed text, so the caller sees an import error; the detail goes to the log.
        qWarning() << "Failed to read binary:" << e.message();
        throw Tebik::TreeImportFailure(QStringLiteral("Failed to build tree."));
    }
}

// Works out the sizes the image layout depends on: inputs, outputs, hardware outputs and one tap
// count per stored output, in tree order. fillBinary() hands out output records by the same rules,
// so a change to which outputs are skipped has to be made in both places.
AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    QVector<quint16> taps;
    quint64 tapSum = 0;
    int outputs = 0;
    for (const TreeItem *output : device->children(kOutput)) {
        // Virtual outputs get neither a record nor an entry in taps, which keeps index n of taps
        // aligned with stored output n.
        if (isTrue(output, kVirtual))
            continue;
        const int type = output->childValue(kInputType).toInt();
        if (type > maxInputType)
            throw Tebik::TreeItemDataOutOfRange(type, kInputType);
        // A switched-off output keeps its record but gets no coefficient area, matching
        // fillBinary(), which does not write its taps.
        const quint64 count = type == inputTypeOff ? 0 : quint64(Tebik::firTapsOf(output).size());
        // The limit applies to the sum, not to each output: 40000 and 30000 taps both fit 16 bits,
        // yet 70000 together is refused.
        tapSum += count;
        // Checked before the count is cut to its 16-bit field.
        if (tapSum > 0xFFFF)
            throw Tebik::TreeExportFailure(
                QStringLiteral("%1 FIR coefficients do not fit the image (at most 65535)").arg(tapSum));
        taps.append(quint16(count));
        ++outputs;
    }
    return AddressSchemer(description(), device->childCount(kInput), outputs, device->childCount(kHardwareOutput),
                          taps);
}

// ---------------------------------------------------------------------------
// Reading

void PresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    preset.setConfigTypeId(int(header.presetTypeId()));
    TreeItem *item = preset.deviceItem();
    const TIAddr deviceAddr{kDevice};

    if (item->description()->allowsChild(kName))
        item->setChildValue(kName, device.name());
    Tebik::setChildBinaryIfAllowed(item, kSampleRate, device.sampleRate());
    Tebik::setChildBinaryIfAllowed(item, kAutoPreDelay, device.autoPreDelay());
    Tebik::setChildBinaryIfAllowed(item, kFallbackToAes, device.fallbackToAes());
    Tebik::setChildBinaryIfAllowed(item, kFallbackToAnalog, device.fallbackToAnalog());
    Tebik::setChildBinaryIfAllowed(item, kGain, device.gain());
    Tebik::setChildBinaryIfAllowed(item, kAnalogGain, device.analogGain());
    Tebik::setChildBinaryIfAllowed(item, kAesGain, device.aesGain());
    Tebik::setChildBinaryIfAllowed(item, kUltimoGain, device.ultimoGain());

    readStereoLinks(preset, device, header.inputCount());
    // The image keeps the resulting filters, not how they were designed.
    Tebik::setChildBinaryIfAllowed(item, kXoverType, 4);

    // The child lists are sized first because the loops fetch items by index with child(), for
    // exactly as many records as the header counts.
    preset.setChildCount(deviceAddr, kInput, header.inputCount());
    for (int i = 0; i < header.inputCount(); ++i)
        readInput(item->child(kInput, i), device.input(i), header.inputEqBandCount());

    preset.setChildCount(deviceAddr, kOutput, header.outputCount());
    for (int o = 0; o < header.outputCount(); ++o)
        readOutput(item->child(kOutput, o), device.output(o), header.outputEqBandCount());

    // byte59() carries the number of hardware output records; fillBinary() uses it as the limit
    // for the same records.
    const int hardwareOutputs = header.byte59();
    if (hardwareOutputs != 0 && item->description()->allowsChild(kHardwareOutput)) {
        preset.setChildCount(deviceAddr, kHardwareOutput, hardwareOutputs);
        for (int i = 0; i < hardwareOutputs; ++i) {
            const HardwareOutputView entry = device.hardwareOutput(i);
            TreeItem *hw = item->child(kHardwareOutput, i);
            const quint8 map = entry->outputMap;
            // 0xFF becomes -1 in the tree; other bytes are taken as they are, so 3 stays 3.
            // fillBinary() reverses this by storing a negative value as 0xFF.
            Tebik::setChildBinaryIfAllowed(hw, kOutputMap, map == 0xFF ? -1 : int(map));
            Tebik::setChildBinaryIfAllowed(hw, kPhaseInversion, entry->flags & 0x01);
        }
    }
}

void PresetBinaryFileMapper::readStereoLinks(Tebik::DPreset &preset, const DeviceBlock &device, int inputCount)
{
    if (!preset.deviceItem()->description()->allowsChild(kStereoLink))
        return;
    // One link fewer than there are inputs: 4 inputs give links 0 to 2.
    const int links = inputCount - 1;
    preset.setChildCount(TIAddr{kDevice}, kStereoLink, links);
    for (int i = 0; i < links; ++i)
        preset.setValue(TIAddr{kDevice, kStereoLink, i}, device.stereoLink(i), false);
}

void PresetBinaryFileMapper::writeStereoLinks(const TreeItem *device, const DeviceBlock &block)
{
    const QList<TreeItem *> links = device->children(kStereoLink);
    // Links past the eighth are dropped without an error.
    for (int i = 0; i < links.size() && i < 8; ++i)
        block.setStereoLink(i, links.at(i)->value().toBool());
}

void PresetBinaryFileMapper::readOutputEqsAndFilters(TreeItem *output, const OutputBlock &block, int bands) const
{
    Tebik::readEqBands(output, bands, [&block](int j) { return block.eqBand(j); });
    Tebik::readFilters(output, maxChildren(description(), kOutput, kFilter),
                       [&block](int j) { return block.filter(j); });
}

// EQ bands come back in record order, which may differ from the tree order they were written from:
// writeInput() puts special ones first.
void PresetBinaryFileMapper::readInput(TreeItem *item, const InputBlock &block, int bands) const
{
    Tebik::setChildBinaryIfAllowed(item, kDelay, block.delay());
    Tebik::setChildBinaryIfAllowed(item, kGain, block.gain());
    Tebik::setChildBinaryIfAllowed(item, kMute, block.mute());
    Tebik::setChildBinaryIfAllowed(item, kPhaseInversion, block.phaseInversion());
    Tebik::setChildBinaryIfAllowed(item, kInputType, block.inputType());
    Tebik::readEqBands(item, bands, [&block](int j) { return block.eqBand(j); });
}

void PresetBinaryFileMapper::readOutput(TreeItem *item, const OutputBlock &block, int bands) const
{
    // Read before the item is touched: coefficients outside the image throw here and leave the
    // output's item unchanged.
    const Tebik::FloatVector taps = Tebik::unscrambledTaps(block.firWords());

    Tebik::setChildBinaryIfAllowed(item, kDelay, block.delay());
    Tebik::setChildBinaryIfAllowed(item, kPostFirDelay, block.postFirDelay());
    // Not stored in the image but derived: a delay of 500 and a post-FIR delay of 120 give 380.
    // The result is negative when the post-FIR delay is the larger one.
    Tebik::setChildBinaryIfAllowed(item, kPreFirDelay, int(block.delay()) - int(block.postFirDelay()));
    Tebik::setChildBinaryIfAllowed(item, kGain, block.gain());
    Tebik::setChildBinaryIfAllowed(item, kMute, block.mute());
    Tebik::setChildBinaryIfAllowed(item, kPhaseInversion, block.phaseInversion());
    Tebik::setChildBinaryIfAllowed(item, kIsSpecial, block.isSpecial());
    Tebik::setChildBinaryIfAllowed(item, kLimiterConfigurable, block.limiterConfigurable());
    Tebik::setChildBinaryIfAllowed(item, kIsUserAmp, block.isUserAmp());
    Tebik::setChildBinaryIfAllowed(item, kExtGain, block.extGain());
    Tebik::setChildBinaryIfAllowed(item, kMaxV, block.maxV());
    Tebik::setChildBinaryIfAllowed(item, kMaxW, block.maxW());
    Tebik::setChildBinaryIfAllowed(item, kImpedance, block.impedance());
    Tebik::setChildBinaryIfAllowed(item, kIgnoredByPowerLimiter, block.ignoredByPowerLimiter());
    Tebik::setChildBinaryIfAllowed(item, kMeasurementId, block.measurementId());
    if (item->description()->allowsChild(kFir))
        item->setChildValue(kFir, QVariant::fromValue(taps));
    Tebik::setChildBinaryIfAllowed(item, kLimiterType, block.limiterType());
    Tebik::setChildBinaryIfAllowed(item, kInputType, block.inputType());

    readOutputEqsAndFilters(item, block, bands);

    // Taken from the item after the impedance was set above, as the peak thresholds below are
    // turned from power into volts with it. Reading it earlier would use the item's previous
    // impedance.
    const double ohms = item->childValue(kImpedance).toDouble();
    // An output switched off is written without its band filters; those records stay empty.
    const bool off = block.inputType() == inputTypeOff;
    // Both conditions count: a switched-off output whose band filter is marked valid is still
    // read, and a band of an output that is on is read even without that mark.
    auto readBandEq = [off](TreeItem *band, const Tebik::BiquadView &eq) {
        if (off && !(eq->flags & Tebik::BiquadFlags::valid))
            return;
        Tebik::readBiquad(band->child(kEq), eq);
    };

    // The band count comes from the description, as in writeOutput(), not from the header, so the
    // image has to be read with a description that has the same limits.
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    for (int j = 0; j < peakBands; ++j) {
        TreeItem *band = item->child(kBandPeakLimiter, j);
        const BandPeaklimiterBlock record = block.peakBand(j);
        readBandEq(band, record.eqBand());
        band->setChildBinaryValue(kAttackRate, record.attackRate());
        band->setChildBinaryValue(kReleaseRate, record.releaseRate());
        // The image holds a power, the tree a peak voltage, so this is set as a plain value
        // instead of a binary one.
        band->setChildValue(kThresholdVpk, Tebik::peakVoltageFromPower(record.powerThreshold(), ohms));
        band->setChildBinaryValue(kActive, record.isActive());
        band->setChildBinaryValue(kLookahead, record.lookahead());
    }
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    for (int j = 0; j < rmsBands; ++j) {
        TreeItem *band = item->child(kBandRmsLimiter, j);
        const BandRmslimiterBlock record = block.rmsBand(j);
        readBandEq(band, record.eqBand());
        band->setChildBinaryValue(kTimeConstant, record.timeConstant());
        band->setChildBinaryValue(kReleaseRate, record.releaseRate());
        band->setChildBinaryValue(kPowerThreshold, record.powerThreshold());
        band->setChildBinaryValue(kActive, record.isActive());
    }

    if (!item->description()->allowsChild(kCrossoverFir))
        return;
    TreeItem *xfir = item->child(kCrossoverFir);
    // Without coefficients the item keeps the tap number it already has instead of getting 0.
    if (!taps.isEmpty())
        Tebik::setChildBinaryIfAllowed(xfir, kTaps, taps.size());
    const Tebik::tCrossoverFir &x = *block.crossoverFir().record();
    static const QList<QPair<QString, int>> flagBits{
        {kActive, Tebik::CrossoverFirFlags::activeBit},
        {kUseOptimizer, Tebik::CrossoverFirFlags::useOptimizerBit},
        {kLowPassOnly, Tebik::CrossoverFirFlags::lowPassOnlyBit},
    };
    for (const auto &entry : flagBits)
        Tebik::setChildBinaryIfAllowed(xfir, entry.first, bitOf(x.flags, entry.second));
    // A set bit reads as 0, a clear one as 2. Entry 1 therefore comes back as 0 after a round
    // trip, see writeCrossoverFir().
    Tebik::setChildBinaryIfAllowed(xfir, kEqualizeMeasurement,
              bitOf(x.flags, Tebik::CrossoverFirFlags::equalizeMeasurementBit) ? 0 : kEqualizeOff);
    // The record's arrays are used for two pairs, and the tree may hold fewer; the smaller number
    // keeps both lookups in range.
    const int pairs = qMin(xfir->childCount(kCharacteristic), kCrossoverFirPairs);
    for (int k = 0; k < pairs; ++k) {
        xfir->child(kCharacteristic, k)->setBinaryValue(x.characteristic[k]);
        if (TreeItem *order = xfir->findChild(kOrder, k))
            order->setBinaryValue(x.order[k]);
        if (TreeItem *frequency = xfir->findChild(kFrequency, k))
            frequency->setBinaryValue(x.frequency[k]);
    }
    Tebik::setChildBinaryIfAllowed(xfir, kTargetDelay, x.targetDelay);
    Tebik::setChildBinaryIfAllowed(xfir, kSmoothing, x.smoothingOctFraction);
    Tebik::setChildBinaryIfAllowed(xfir, kAlgorithmId, x.algorithmId);
    Tebik::setChildBinaryIfAllowed(xfir, kTargetSpl, x.targetSpl);
}

// ---------------------------------------------------------------------------
// Writing

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();

    device.setName(item->childValue(kName).toString());
    device.setSampleRate(quint8(childBinary(item, kSampleRate)));
    device.setAutoPreDelay(childBinary(item, kAutoPreDelay) != 0);
    device.setAnalogGain(quint16(childBinary(item, kAnalogGain)));
    device.setAesGain(quint16(childBinary(item, kAesGain)));
    device.setUltimoGain(quint16(childBinary(item, kUltimoGain)));
    device.setXoverType(childBinary(item, kXoverType));
    device.setFallbackToAes(childBinary(item, kFallbackToAes) != 0);
    device.setFallbackToAnalog(childBinary(item, kFallbackToAnalog) != 0);

    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(4);
    writeStereoLinks(item, device);

    int inputs = 0;
    int outputs = 0;
    int hardwareOutputs = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kInput) {
            const int i = nextSlot(inputs, header.inputCount(), "inputs");
            writeInput(kid, device.input(i), header.inputEqBandCount());
        } else if (tag == kOutput) {
            // Skipped before nextSlot() is called, so a virtual output does not use up an output
            // record.
            if (isTrue(kid, kVirtual))
                continue;
            const int type = kid->childValue(kInputType).toInt();
            if (type > maxInputType)
                throw Tebik::TreeItemDataOutOfRange(type, kInputType);
            const OutputBlock block = device.output(nextSlot(outputs, header.outputCount(), "outputs"));
            if (type == inputTypeOff) {
                // A switched-off output uses its record but stores just these two fields. Its
                // gain, filters, limiters and taps are not carried over, and it comes back muted
                // after reading. readOutput() knows such records by their input type.
                block.setMute(true);
                block.setInputType(quint8(type));
            } else {
                writeOutput(kid, block);
            }
        } else if (tag == kHardwareOutput) {
            const HardwareOutputView entry =
                device.hardwareOutput(nextSlot(hardwareOutputs, header.byte59(), "hardware outputs"));
            const int map = childBinary(kid, kOutputMap);
            entry->outputMap = map < 0 ? 0xFF : quint8(map);
            // The bit is set but not cleared here, so the record has to start out with it zero.
            if (childBinary(kid, kPhaseInversion))
                entry->flags |= 0x01;
        }
    }
    // Has to stay last: an exception from a writer above leaves the function before the image is
    // marked complete.
    header.markComplete();
}

void PresetBinaryFileMapper::writeInput(const TreeItem *item, const InputBlock &block, int eqBands) const
{
    // Special EQ bands take the first slots in tree order and ordinary ones follow. A tree with an
    // ordinary, a special and another ordinary band stores the second one in slot 0, the first in
    // slot 1 and the third in slot 2.
    int slot = 0;
    QList<const TreeItem *> ordinary;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block.setDelay(quint16(binaryOf(kid)));
        } else if (tag == kGain) {
            block.setGain(quint16(binaryOf(kid)));
        } else if (tag == kMute) {
            block.setMute(binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setPhaseInversion(binaryOf(kid) != 0);
        } else if (tag == kInputType) {
            block.setInputType(quint8(binaryOf(kid)));
        } else if (tag == kEq) {
            if (isTrue(kid, kIsSpecial))
                Tebik::writeBiquad(kid, block.eqBand(nextSlot(slot, eqBands, "input EQ bands")));
            else
                ordinary.append(kid);
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of input)";
        }
    }
    // The slot counter carries on from the special bands, so both groups share the limit of
    // eqBands.
    for (const TreeItem *eq : qAsConst(ordinary))
        Tebik::writeBiquad(eq, block.eqBand(nextSlot(slot, eqBands, "input EQ bands")));
}

// Scalars and limiter bands are stored as the items come by, while most EQ slots are handed out
// after the loop. The slot order is special EQs, special filters, ordinary EQs, active ordinary
// filters, whatever order the tree has. For example, one special EQ, a special filter of maximum
// order 8, two ordinary EQs and an active fourth-order filter take slot 0, slots 1 to 4, slots 5
// and 6, and slots 7 and 8.
void PresetBinaryFileMapper::writeOutput(const TreeItem *item, const OutputBlock &block) const
{
    // Looked up before the loop because a peak band may come before the impedance item.
    const double ohms = item->childValue(kImpedance).toDouble();
    const int filters = maxChildren(description(), kOutput, kFilter);
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    int slot = 0;
    int filter = 0;
    int peak = 0;
    int rms = 0;
    QList<const TreeItem *> ordinaryEqs;
    QList<const TreeItem *> specialFilters;
    QList<const TreeItem *> ordinaryFilters;

    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block.setDelay(quint16(binaryOf(kid)));
        } else if (tag == kPostFirDelay) {
            block.setPostFirDelay(quint16(binaryOf(kid)));
        } else if (tag == kGain) {
            block.setGain(quint16(binaryOf(kid)));
        } else if (tag == kMute) {
            block.setMute(binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setPhaseInversion(binaryOf(kid) != 0);
        } else if (tag == kIsSpecial) {
            block.setSpecial(binaryOf(kid) != 0);
        } else if (tag == kLimiterConfigurable) {
            block.setLimiterConfigurable(binaryOf(kid) != 0);
        } else if (tag == kIsUserAmp) {
            block.setUserAmp(binaryOf(kid) != 0);
        } else if (tag == kEq) {
            if (isTrue(kid, kIsSpecial))
                Tebik::writeBiquad(kid, block.eqBand(nextSlot(slot, outputEqBands, "output EQ bands")));
            else
                ordinaryEqs.append(kid);
        } else if (tag == kFilter) {
            // The filter record is written for active and inactive filters alike; the list merely
            // queues the filter for its EQ sections, which need the slots after the special EQs.
            Tebik::writeFilter(kid, block.filter(nextSlot(filter, filters, "filters")));
            (isTrue(kid, kIsSpecial) ? specialFilters : ordinaryFilters).append(kid);
        } else if (tag == kExtGain) {
            block.setExtGain(quint16(binaryOf(kid)));
        } else if (tag == kMaxV) {
            block.setMaxV(quint16(binaryOf(kid)));
        } else if (tag == kImpedance) {
            block.setImpedance(quint16(binaryOf(kid)));
        } else if (tag == kIgnoredByPowerLimiter) {
            block.setIgnoredByPowerLimiter(binaryOf(kid) != 0);
        } else if (tag == kMaxW) {
            block.setMaxW(quint16(binaryOf(kid)));
        } else if (tag == kBandPeakLimiter) {
            writePeakBand(kid, block.peakBand(nextSlot(peak, peakBands, "peak band limiters")), ohms);
        } else if (tag == kBandRmsLimiter) {
            writeRmsBand(kid, block.rmsBand(nextSlot(rms, rmsBands, "RMS band limiters")));
        } else if (tag == kMeasurementId) {
            block.setMeasurementId(quint16(binaryOf(kid)));
        } else if (tag == kInputType) {
            block.setInputType(quint8(binaryOf(kid)));
        } else if (tag == kFir) {
            const Tebik::FloatVector taps = Tebik::tapsOfValue(kid->value());
            if (!taps.isEmpty()) {
                // The CRC covers the scrambled words as they stand in the image, not the float
                // taps. setFirWords() comes first and throws if the words do not fit tapCount(),
                // in which case the CRC stays as it was. Tap count and offset must already be in
                // the record.
                const QVector<quint32> words = Tebik::scrambledWords(taps);
                block.setFirWords(words);
                block.setFirCrc(Tebik::tapCrc(words));
            }
        } else if (tag == kCrossoverFir) {
            writeCrossoverFir(kid, block.crossoverFir());
        } else if (tag == kLimiterType) {
            block.setLimiterType(binaryOf(kid));
        } else if (tag == kActive || tag == kPreFirDelay || tag == kVirtual || tag == kIirsConfigurable) {
            // Not part of the image.
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }

    // Special filters are sized by their maximum order, so the slots they take stay the same when
    // the order changes or the filter is switched off.
    for (const TreeItem *f : qAsConst(specialFilters))
        writeFilterSections(f, f->childValue(kMaxOrder).toInt(), true, block, slot);
    for (const TreeItem *eq : qAsConst(ordinaryEqs))
        Tebik::writeBiquad(eq, block.eqBand(nextSlot(slot, outputEqBands, "output EQ bands")));
    for (const TreeItem *f : qAsConst(ordinaryFilters)) {
        // Inactive ordinary filters take no EQ slot; their settings are still in the filter
        // record.
        if (isTrue(f, kActive))
            writeFilterSections(f, f->childValue(kOrder).toInt(), false, block, slot);
    }
}

// Stores a filter as a run of sections in the output's EQ bands, from slot on. sizeOrder decides
// how many bands are taken, the design how many are filled; surplus bands are marked valid but not
// active. A special filter of maximum order 8 whose design has two sections thus takes four bands
// and fills the first two.
void PresetBinaryFileMapper::writeFilterSections(const TreeItem *filter, int sizeOrder, bool special,
                                                 const OutputBlock &block, int &slot) const
{
    // Rounds up, as an odd order needs one more section: order 5 gives 3, order 4 gives 2. Order 0
    // takes no band.
    const int count = (sizeOrder + 1) / 2;
    if (count <= 0)
        return;
    // Tested for the whole run before the first band is written, so a filter that does not fit
    // leaves no partial run behind.
    if (slot + count > outputEqBands)
        throw Tebik::TreeExportFailure(QStringLiteral("Filter sections need EQ band %1, the image holds %2")
                                           .arg(slot + count)
                                           .arg(outputEqBands));
    const bool active = isTrue(filter, kActive);
    std::unique_ptr<Tebik::IirFilter> design;
    // An inactive filter has no design, so its bands fall to the else branch below: reserved, with
    // the active bit cleared.
    if (active)
        design = Tebik::crossoverIirFromItem(filter, kSectionSampleRate);
    const Tebik::TreeItemDescription *frequency = description()->itemDescription(kFrequency);
    const Tebik::TreeItemDescription *quality = description()->itemDescription(kQuality);
    for (int k = 0; k < count; ++k) {
        const Tebik::BiquadView band = block.eqBand(slot + k);
        quint16 flags = band->flags | Tebik::BiquadFlags::valid;
        if (special)
            flags |= Tebik::BiquadFlags::special;
        if (design && k < int(design->sections().size())) {
            const Tebik::BiquadParam &section = design->sections().at(std::size_t(k))->param();
            if (!frequency || !quality)
                throw Tebik::TreeExportFailure(QStringLiteral("The description cannot encode filter sections"));
            band->frequency = quint16(frequency->binaryValue(section.frequency));
            band->quality = quint32(quality->binaryValue(section.quality));
            flags |= Tebik::BiquadFlags::active;
            // The old type is cleared before the new one goes in, since OR alone would mix them: a
            // 1 left from before and a new 2 would give 3.
            flags = quint16((flags & ~0x0F00) | ((section.eqtype & 0x0F) << Tebik::BiquadFlags::eqTypeShift));
        } else {
            flags &= quint16(~Tebik::BiquadFlags::active);
        }
        band->flags = flags;
    }
    // The caller's counter moves by the full run, filled or not, so the next equalizer or filter
    // starts behind it.
    slot += count;
}

// Takes the impedance from the caller because the band item holds its threshold as a voltage while
// the record stores a power; readOutput() does the reverse with the output's impedance.
void PresetBinaryFileMapper::writePeakBand(const TreeItem *item, const BandPeaklimiterBlock &block,
                                           double ohms) const
{
    Tebik::writeBiquad(item->child(kEq), block.eqBand());
    block.setAttackRate(quint16(childBinary(item, kAttackRate)));
    block.setReleaseRate(quint16(childBinary(item, kReleaseRate)));
    block.setActive(childBinary(item, kActive) != 0);
    block.setLookahead(childBinary(item, kLookahead) != 0);
    block.setPowerThreshold(Tebik::peakPowerThreshold(item, ohms));
}

// Unlike in the peak band, the threshold is a power in the tree too, so its binary value is stored
// directly and no impedance is needed.
void PresetBinaryFileMapper::writeRmsBand(const TreeItem *item, const BandRmslimiterBlock &block) const
{
    Tebik::writeBiquad(item->child(kEq), block.eqBand());
    block.setTimeConstant(quint16(childBinary(item, kTimeConstant)));
    block.setReleaseRate(quint16(childBinary(item, kReleaseRate)));
    block.setPowerThreshold(quint16(childBinary(item, kPowerThreshold)));
    block.setActive(childBinary(item, kActive) != 0);
}

void PresetBinaryFileMapper::writeCrossoverFir(const TreeItem *item, const CrossoverFirView &view) const
{
    // A reference into the image, so the assignments below write the record directly.
    Tebik::tCrossoverFir &x = *view.record();
    // Characteristic, order and frequency are placed by the item's own position(), not by a
    // running counter, so the three kinds may be mixed in the tree. Position 2 or a negative one
    // throws instead of writing past the two entries.
    auto pairIndex = [](const TreeItem *kid) {
        const int p = kid->position();
        if (p < 0 || p >= kCrossoverFirPairs)
            throw Tebik::TreeExportFailure(
                QStringLiteral("Crossover-FIR %1 %2 has no place in the image").arg(kid->xmlTag()).arg(p));
        return p;
    };
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kActive) {
            setBitOf(x.flags, Tebik::CrossoverFirFlags::activeBit, binaryOf(kid) != 0);
        } else if (tag == kLowPassOnly) {
            setBitOf(x.flags, Tebik::CrossoverFirFlags::lowPassOnlyBit, binaryOf(kid) != 0);
        } else if (tag == kUseOptimizer) {
            setBitOf(x.flags, Tebik::CrossoverFirFlags::useOptimizerBit, binaryOf(kid) != 0);
        } else if (tag == kEqualizeMeasurement) {
            // One bit: "FR Only" is stored like "FR And Phase".
            setBitOf(x.flags, Tebik::CrossoverFirFlags::equalizeMeasurementBit, binaryOf(kid) != kEqualizeOff);
        } else if (tag == kCharacteristic) {
            x.characteristic[pairIndex(kid)] = quint8(binaryOf(kid));
        } else if (tag == kOrder) {
            x.order[pairIndex(kid)] = quint8(binaryOf(kid));
        } else if (tag == kFrequency) {
            x.frequency[pairIndex(kid)] = quint16(binaryOf(kid));
        } else if (tag == kTargetDelay) {
            x.targetDelay = quint16(binaryOf(kid));
        } else if (tag == kSmoothing) {
            x.smoothingOctFraction = quint8(binaryOf(kid));
        } else if (tag == kTargetSpl) {
            x.targetSpl = quint8(binaryOf(kid));
        } else if (tag == kAlgorithmId) {
            x.algorithmId = quint8(binaryOf(kid));
        } else if (tag == kTaps || tag == kIrWindowing || tag == kWindowType || tag == kWindowParameter) {
            // Design settings the device does not keep.
        } else {
            qWarning() << "Ignoring unexpected item with tag" << tag << "on crossover-fir";
        }
    }
}

// Collects what matchingCrcLength() works on: the image bytes, the CRC stored in the header and
// the FIR offset of the device block. Both fields are read from the image as it stands, so they
// must be filled in before the call.
quint32 PresetBinaryFileMapper::patchedCrcLength(BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    return Tebik::matchingCrcLength(file.data(), file.size(), header.crc(), device.firOffset());
}

} // namespace HmxBin
