/*
 * Converts a preset tree to a binary image and back. buildSchemer() measures the tree first, so
 * that the image has room for its taps, sub-bands and blob; fillBinary() then fills records whose
 * offsets and counts are already in place, and fillTree() reads them back, with the format version
 * deciding which fields exist. Writing walks the child items and picks a field by tag, while
 * reading asks for fields in a fixed order. EQs and designed filter sections share one row of
 * biquad slots per output.
 */
#include "tebik/binpreset/tkro/tkropresetbinaryfilemapper.h"

#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

using Tebik::binaryOf;
using Tebik::checkedListCount;
using Tebik::childBinary;
using Tebik::maxChildren;
using Tebik::nextSlot;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace TkroBin {

namespace {

// Writing and reading use the same tag constants, so a changed tag affects both directions at
// once.
const QString kDevice = QStringLiteral("device");
const QString kName = QStringLiteral("name");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kSampleRate = QStringLiteral("samplerate");
const QString kAnalogGain = QStringLiteral("analog-gain");
const QString kAesGain = QStringLiteral("aes-gain");
const QString kUltimoGain = QStringLiteral("ultimo-gain");
const QString kFallbackToAes = QStringLiteral("fallback-to-aes");
const QString kFallbackToAnalog = QStringLiteral("fallback-to-analog");
const QString kAlgorithmId = QStringLiteral("algorithm-id");
const QString kAlgorithmVersion = QStringLiteral("algorithm-version");
const QString kBeamBlob = QStringLiteral("beam-blob");
const QString kFilterSetId = QStringLiteral("filterset-id");
const QString kComponent = QStringLiteral("component-spec-mini");
const QString kDeviceTypeId = QStringLiteral("device-type-id");
const QString kVendorId = QStringLiteral("vendor-id");
const QString kComponentIdx = QStringLiteral("component-idx");
const QString kModelId = QStringLiteral("model-id");
const QString kDelay = QStringLiteral("delay");
const QString kGain = QStringLiteral("gain");
const QString kMute = QStringLiteral("mute");
const QString kPhaseInversion = QStringLiteral("phase-inversion");
const QString kInputType = QStringLiteral("inputtype");
const QString kEq = QStringLiteral("eq");
const QString kFir = QStringLiteral("fir");
const QString kFilter = QStringLiteral("filter");
const QString kImpedance = QStringLiteral("impedance");
const QString kMaxV = QStringLiteral("maxv");
const QString kMaxW = QStringLiteral("maxw");
const QString kExtGain = QStringLiteral("extgain");
const QString kIgnoredByPowerLimiter = QStringLiteral("ignoredbypowerlimiter");
const QString kBandPeakLimiter = QStringLiteral("band-peaklimiter");
const QString kBandRmsLimiter = QStringLiteral("band-rmslimiter");
const QString kPowerThreshold = QStringLiteral("powerthreshold");
const QString kActive = QStringLiteral("active");
const QString kTimeConstant = QStringLiteral("timeconstant");
const QString kReleaseRate = QStringLiteral("release-rate");
const QString kOrder = QStringLiteral("order");
const QString kFrequency = QStringLiteral("frequency");
const QString kQuality = QStringLiteral("quality");

// Filter sections of this family are designed at the devices' processing rate.
constexpr double kSectionSampleRate = 48000.0;
// Images before the blob length field carry a blob of this size.
constexpr quint16 kOldBlobLength = 512;

// Each biquad covers two orders, rounded up: order 4 gives 5 / 2 = 2 slots, order 3 gives 4 / 2 =
// 2, and order 0 gives none.
int filterSlots(const TreeItem *filter)
{
    return (filter->childValue(kOrder).toInt() + 1) / 2;
}

// Sub-band counts of one output's bands, padded with zero counts to the bands the layout has.
void appendSubBandCounts(const TreeItem *output, const QString &tag, int bandsPerOutput, QVector<quint8> &counts)
{
    int bands = 0;
    for (const TreeItem *band : output->children(tag)) {
        // Compares the old value and then increments. When the loop stops here, bands is already
        // above the limit and the padding loop below adds nothing.
        if (bands++ >= bandsPerOutput)
            break;
        const int eqs = band->childCount(kEq);
        // The count is kept in one byte, where 256 would wrap to 0.
        if (eqs > 255)
            throw Tebik::TreeExportFailure(QStringLiteral("%1 sub-band EQs do not fit a band").arg(eqs));
        counts.append(quint8(eqs));
    }
    // Padding per output keeps the flat index output * bandsPerOutput + band right for the outputs
    // that follow. An output with two of three bands, holding 2 and 1 EQs, appends 2, 1, 0.
    for (; bands < bandsPerOutput; ++bands)
        counts.append(0);
}

// Serves both band kinds. Without rms the time constant and release rate items are passed over, so
// these fields keep the zero of the fresh image. Items with other tags are skipped silently.
template <typename Block>
void writeBand(const TreeItem *item, const Block &block, bool rms)
{
    int sub = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kEq) {
            // The limit is the sub-band count that the layout stored in this record, taken from
            // the same tree, so the layout has to be in place before bands are written.
            const int j = nextSlot(sub, block.subBandCount(), "sub-band EQs");
            Tebik::writeBiquad(kid, block.subBand(j));
        } else if (tag == kPowerThreshold) {
            block.setPowerThreshold(quint16(binaryOf(kid)));
        } else if (tag == kActive) {
            block.setActive(binaryOf(kid) != 0);
        } else if (rms && tag == kTimeConstant) {
            block.setTimeConstant(quint16(binaryOf(kid)));
        } else if (rms && tag == kReleaseRate) {
            block.setReleaseRate(quint16(binaryOf(kid)));
        }
    }
}

// Fills a band item from its record. Each sub-band has to be a valid EQ, because readBiquad()
// throws for one that is not, whereas the output's own EQ slots are filtered by readEqBands().
template <typename Block>
void readBand(TreeItem *item, const Block &block, bool rms, quint32 version)
{
    // Images before version 2 are read as having exactly one sub-band, whatever the count byte
    // holds.
    const int count = version >= 2 ? block.subBandCount() : 1;
    // Creates or removes "eq" children first, so that child(kEq, j) exists for each j in the loop.
    item->setChildCount(kEq, count);
    for (int j = 0; j < count; ++j)
        Tebik::readBiquad(item->child(kEq, j), block.subBand(j));
    if (rms) {
        item->setChildBinaryValue(kTimeConstant, block.timeConstant());
        item->setChildBinaryValue(kReleaseRate, block.releaseRate());
    }
    item->setChildBinaryValue(kPowerThreshold, block.powerThreshold());
    item->setChildBinaryValue(kActive, block.isActive());
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

// Measures the tree and chooses the layout without writing any image bytes. The lists gain entries
// in output order, which is the order in which the schemer numbers outputs and bands.
AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    const quint16 inputTaps = tapCount(Tebik::firTapsOf(device->findChild(kInput)));
    const int peakBands = Tebik::peakLimiterSlots(description());
    const int rmsBands = Tebik::rmsLimiterSlots(description());

    QVector<quint16> outputTaps;
    QVector<quint8> peakCounts;
    QVector<quint8> rmsCounts;
    int maxBiquads = 0;
    const QList<TreeItem *> outputs = device->children(kOutput);
    for (const TreeItem *output : outputs) {
        outputTaps.append(tapCount(Tebik::firTapsOf(output)));
        appendSubBandCounts(output, kBandPeakLimiter, peakBands, peakCounts);
        appendSubBandCounts(output, kBandRmsLimiter, rmsBands, rmsCounts);
        // Plain EQs and filter stages draw on the same slots. Six EQs with filters of order 4 and
        // 3 need 6 + 2 + 2 = 10. Inactive filters are counted too, though they are given no slot
        // later, so this is an upper bound.
        int biquads = output->childCount(kEq);
        for (const TreeItem *filter : output->children(kFilter))
            biquads += filterSlots(filter);
        maxBiquads = qMax(maxBiquads, biquads);
    }

    // One byte more than the text, for the terminating zero; an empty text still makes a field of
    // length 1.
    int blobLength = device->childValue(kBeamBlob).toString().size() + 1;
    if (blobLength > maxBlobLength) {
        qWarning() << "beamBlobLength" << blobLength << "exceeds max size" << maxBlobLength << ": omitting blob";
        // A blob that is too long is left out as a whole, not cut, and the export goes on with a
        // field of length 0.
        blobLength = 0;
    }
    // Only the fullest output needs checking, because each output gets the same number of slots.
    if (maxBiquads > outputBiquadSlots)
        throw Tebik::TreeImportFailure(QStringLiteral("Max number of biquads per output (%1) exceeded: %2")
                                           .arg(outputBiquadSlots)
                                           .arg(maxBiquads));
    // Passes the fixed slot count and not maxBiquads, so the slot area depends on the number of
    // outputs but not on how many EQs they use. The three lists are empty after this call.
    return AddressSchemer(description(), outputs.size(), outputTaps, inputTaps, quint16(blobLength), peakCounts,
                          rmsCounts, outputBiquadSlots);
}

// ---------------------------------------------------------------------------
// Writing

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    // The views taken here point into the file's bytes, so each assignment below changes the image
    // directly.
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();

    device.setName(item->childValue(kName).toString());
    device->sampleRate = quint8(childBinary(item, kSampleRate));
    device->analogGain = quint16(childBinary(item, kAnalogGain));
    device->aesGain = quint16(childBinary(item, kAesGain));
    device->ultimoGain = quint16(childBinary(item, kUltimoGain));
    // Bit 1 stands for the AES fallback and bit 0 for the analog one; fillTree() reads the same
    // two bits.
    device.setStatusBit(1, childBinary(item, kFallbackToAes) != 0);
    device.setStatusBit(0, childBinary(item, kFallbackToAnalog) != 0);
    device->algorithmId = quint8(childBinary(item, kAlgorithmId));
    device->algorithmVersion = quint8(childBinary(item, kAlgorithmVersion));
    device.setBlob(item->childValue(kBeamBlob).toString());
    device.setFilterSet(item->childValue(kFilterSetId).toString());

    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(formatVersion);

    const TreeItem *spec = item->child(kComponent);
    const ComponentView component = device.component();
    component->deviceTypeId = quint16(spec->childValue(kDeviceTypeId).toUInt());
    component->vendorId = quint8(spec->childValue(kVendorId).toUInt());
    const QList<TreeItem *> models = spec->children(kModelId);
    // Checked before the loop below, which indexes the record's model id array by position.
    if (models.size() > maxModelIds)
        throw Tebik::TreeExportFailure(
            QStringLiteral("Max number of components exceeded: %1 > %2").arg(models.size()).arg(maxModelIds));
    component->modelIdCount = quint8(models.size());
    // The index selects among several models, so with none or one it is stored as 0 whatever the
    // item says.
    component->componentIdx = models.size() >= 2 ? quint8(spec->childValue(kComponentIdx).toUInt()) : 0;
    for (int i = 0; i < models.size(); ++i)
        component->modelIds[i] = quint16(models.at(i)->value().toUInt());

    // Input and output items are counted separately, so their order among the other children has
    // no effect on the record they get.
    int inputs = 0;
    int outputs = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kInput) {
            // Called only for its check against the input count; the index is dropped because
            // there is a single input record.
            nextSlot(inputs, header.inputCount(), "inputs");
            writeInput(kid, device.input(), header.inputEqBandCount());
        } else if (tag == kOutput) {
            // The type is examined before a record is claimed, so a value outside 0 to
            // maxInputType ends the export with an exception.
            const int type = kid->childValue(kInputType).toInt();
            if (type < 0 || type > maxInputType)
                throw Tebik::TreeItemDataOutOfRange(type, kInputType);
            // An output that is switched off claims its record as well, which keeps later outputs
            // at their own positions.
            const OutputBlock block = device.output(nextSlot(outputs, header.outputCount(), "outputs"));
            if (type == inputTypeOff) {
                // Bit 0 is the mute bit. A switched-off output stores just this and its type; its
                // gain, EQs, filters and taps are not written.
                block.setStatusBit(0, true);
                block->inputType = quint8(type);
            } else {
                writeOutput(kid, block, header.outputEqBandCount());
            }
        }
    }
    // Comes last, after all records are filled; an exception above leaves the function before this
    // point.
    header.markComplete();
}

// Picks the field by the child's tag, so a child that is absent leaves its field as it was in the
// fresh image. Unknown tags are logged and do not stop the export.
void PresetBinaryFileMapper::writeInput(const TreeItem *item, const InputBlock &block, int eqBands) const
{
    int eq = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block->delay = quint16(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kInputType) {
            block->inputType = quint8(binaryOf(kid));
        } else if (tag == kMute) {
            block.setStatusBit(0, binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setStatusBit(1, binaryOf(kid) != 0);
        } else if (tag == kEq) {
            // The running index gives the bands their slots in the order of the "eq" children.
            Tebik::writeBiquad(kid, block.eqBand(nextSlot(eq, eqBands, "input EQ bands")));
        } else if (tag == kFir) {
            setFirTapsAt(block, Tebik::tapsOfValue(kid->value()));
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of input)";
        }
    }
}

// Works in two passes: first the children in tree order, then the biquad sections of the filters.
// The second pass starts where the EQs ended, so EQs come first in the slots even if a filter
// precedes them in the tree.
void PresetBinaryFileMapper::writeOutput(const TreeItem *item, const OutputBlock &block, int slots) const
{
    const int filters = maxChildren(description(), kOutput, kFilter);
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    int slot = 0;
    int filter = 0;
    int peak = 0;
    int rms = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block->delay = quint16(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kImpedance) {
            block->impedance = quint16(binaryOf(kid));
        } else if (tag == kMaxV) {
            block->maxV = quint16(binaryOf(kid));
        } else if (tag == kMaxW) {
            block->maxW = quint16(binaryOf(kid));
        } else if (tag == kExtGain) {
            block->extGain = quint16(binaryOf(kid));
        } else if (tag == kInputType) {
            block->inputType = quint8(binaryOf(kid));
        } else if (tag == kMute) {
            block.setStatusBit(0, binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setStatusBit(1, binaryOf(kid) != 0);
        } else if (tag == kIgnoredByPowerLimiter) {
            block.setStatusBit(2, binaryOf(kid) != 0);
        } else if (tag == kEq) {
            // After this loop slot equals the number of EQs written, and the section pass takes it
            // over as its start.
            Tebik::writeBiquad(kid, block.biquad(nextSlot(slot, slots, "output EQ bands")));
        } else if (tag == kFilter) {
            // Stores the filter's own parameters. Its computed sections go to the biquad slots
            // further down, so an active filter appears in the image in both forms.
            Tebik::writeFilter(kid, block.filter(nextSlot(filter, filters, "filters")));
        } else if (tag == kBandPeakLimiter) {
            writeBand(kid, block.peakBand(nextSlot(peak, peakBands, "peak band limiters")), false);
        } else if (tag == kBandRmsLimiter) {
            writeBand(kid, block.rmsBand(nextSlot(rms, rmsBands, "RMS band limiters")), true);
        } else if (tag == kFir) {
            setFirTapsAt(block, Tebik::tapsOfValue(kid->value()));
        } else {
            qDebug() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }
    // Hides the output's record type behind a function from slot number to band, so
    // writeFilterSections() needs to know nothing about the output's layout.
    const SlotAccess access = [&block](int i) { return block.biquad(i); };
    // slot is passed by reference and moves on with each filter. After five EQs, active filters of
    // order 4 and 3 take slots 5 to 6 and 7 to 8.
    for (const TreeItem *f : item->children(kFilter))
        writeFilterSections(f, kSectionSampleRate, description(), access, slots, slot);
}

void PresetBinaryFileMapper::writeFilterSections(const TreeItem *filter, double sampleRate,
                                                 const Tebik::PresetDescription *description,
                                                 const SlotAccess &slots, int slotCount, int &slot)
{
    // An inactive filter uses no slots, so the next active one follows directly; its parameters
    // are still in its filter record.
    if (!filter->childValue(kActive).toBool())
        return;
    const int count = filterSlots(filter);
    if (count <= 0)
        return;
    // Checks the whole run before the first slot is touched. With 10 slots, a filter of two stages
    // fits at slot 8 (8 + 2 = 10) but not at slot 9.
    if (slot + count > slotCount)
        throw Tebik::TreeExportFailure(QStringLiteral("Filter sections need biquad slot %1, the output has %2")
                                           .arg(slot + count)
                                           .arg(slotCount));
    const std::unique_ptr<Tebik::IirFilter> design = Tebik::crossoverIirFromItem(filter, sampleRate);
    // The binary encoding of frequency and quality comes from the item descriptions, which may be
    // absent. That matters only once there is a section to encode, so the check waits inside the
    // loop.
    const Tebik::TreeItemDescription *frequency = description ? description->itemDescription(kFrequency) : nullptr;
    const Tebik::TreeItemDescription *quality = description ? description->itemDescription(kQuality) : nullptr;
    // Without a design the number of sections is 0, and each reserved slot is then marked valid
    // only.
    const int sections = design ? int(design->sections().size()) : 0;
    for (int k = 0; k < count; ++k) {
        const Tebik::BiquadView band = slots(slot + k);
        if (k < sections) {
            if (!frequency || !quality)
                throw Tebik::TreeExportFailure(QStringLiteral("The description cannot encode filter sections"));
            const Tebik::BiquadParam &section = design->sections().at(std::size_t(k))->param();
            band->frequency = quint16(frequency->binaryValue(section.frequency));
            band->quality = quint32(quality->binaryValue(section.quality));
            // Keeps the low four bits of the type and moves them to their place beside the valid
            // and active bits, so a larger type value cannot spill into other flags.
            band->flags = quint16(Tebik::BiquadFlags::valid | Tebik::BiquadFlags::active
                                  | ((section.eqtype & 0x0F) << Tebik::BiquadFlags::eqTypeShift));
        } else {
            // The design gave fewer sections than the order reserves. The slot is marked valid but
            // not active, and its frequency and quality are not written.
            band->flags = Tebik::BiquadFlags::valid;
        }
    }
    // Advances by the reserved count, not by the number of sections, in step with the counting in
    // buildSchemer().
    slot += count;
}

// Offers the start of the FIR area, as stored in the device record, as the length to match against
// the header's CRC. This is the same end that the schemer reports in crcLength().
quint32 PresetBinaryFileMapper::patchedCrcLength(BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    return Tebik::matchingCrcLength(file.data(), file.size(), header.crc(),
                                    header.deviceBlock<DeviceBlock>()->firOffset);
}

// ---------------------------------------------------------------------------
// Reading

void PresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    // The version read from the header decides below which fields are taken from the image;
    // children for fields that are too new for it keep the value they already had.
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    TreeItem *item = preset.deviceItem();
    const quint32 version = header.formatVersion();
    // Puts the fixed length into the record itself, in the loaded image, because blob() takes its
    // width from there. It must therefore happen before blob() is called below.
    if (version < 4)
        device->blobLength = kOldBlobLength;

    preset.setConfigTypeId(int(header.presetTypeId()));
    item->setChildValue(kName, device.name());
    item->setChildBinaryValue(kSampleRate, device->sampleRate);
    item->setChildBinaryValue(kFallbackToAes, device.statusBit(1));
    item->setChildBinaryValue(kFallbackToAnalog, device.statusBit(0));
    item->setChildBinaryValue(kAnalogGain, device->analogGain);
    item->setChildBinaryValue(kAesGain, device->aesGain);
    item->setChildBinaryValue(kUltimoGain, device->ultimoGain);
    item->setChildBinaryValue(kAlgorithmId, device->algorithmId);
    item->setChildBinaryValue(kAlgorithmVersion, device->algorithmVersion);
    item->setChildValue(kBeamBlob, device.blob());
    if (version >= 3)
        item->setChildValue(kFilterSetId, device.filterSet());
    // The component offset is followed only from version 5 on, so an older image is not asked for
    // such a record.
    if (version >= 5) {
        const ComponentView component = device.component();
        const int models = component->modelIdCount;
        // The count comes from the image, so it is checked before it sizes the child list and
        // bounds the loop over the record's fixed array.
        if (models > maxModelIds)
            throw Tebik::TreeImportFailure(
                QStringLiteral("Max number of components exceeded: %1 > %2").arg(models).arg(maxModelIds));
        TreeItem *spec = item->child(kComponent);
        spec->setChildBinaryValue(kDeviceTypeId, component->deviceTypeId);
        spec->setChildBinaryValue(kVendorId, component->vendorId);
        spec->setChildBinaryValue(kComponentIdx, component->componentIdx);
        // Sets the number of model id children first, so each index in the loop has an item to
        // receive its value.
        spec->setChildCount(kModelId, models);
        for (int i = 0; i < models; ++i)
            spec->child(kModelId, i)->setValue(int(component->modelIds[i]));
    }

    const TIAddr deviceAddr{kDevice};
    // The tree gets as many input items as the header states, and each of them is filled from the
    // one input record.
    preset.setChildCount(deviceAddr, kInput, header.inputCount());
    for (TreeItem *input : item->children(kInput))
        readInput(input, device.input(),
                  checkedListCount(header.inputEqBandCount(), maxChildren(description(), kInput, kEq), "input EQ bands"));

    preset.setChildCount(deviceAddr, kOutput, header.outputCount());
    // The stored slot count is checked against the number this family lays out, while the version
    // is passed on for the sub-band rule in readBand().
    for (int i = 0; i < header.outputCount(); ++i)
        readOutput(item->child(kOutput, i), device.output(i),
                   checkedListCount(header.outputEqBandCount(), outputBiquadSlots, "biquad slots"), version);
}

// Reads the bits that writeInput() sets: 0 for mute and 1 for phase inversion. A change of bit
// numbers has to be made in both methods.
void PresetBinaryFileMapper::readInput(TreeItem *item, const InputBlock &block, int eqBands) const
{
    item->setChildBinaryValue(kDelay, block->delay);
    item->setChildBinaryValue(kGain, block->gain);
    item->setChildBinaryValue(kMute, block.statusBit(0));
    item->setChildBinaryValue(kPhaseInversion, block.statusBit(1));
    item->setChildBinaryValue(kInputType, block->inputType);
    item->setChildValue(kFir, QVariant::fromValue(firTapsAt(block)));
    // Replaces the item's "eq" children, so bands that were in the tree before do not survive the
    // import.
    Tebik::readEqBands(item, eqBands, [&block](int j) { return block.eqBand(j); });
}

void PresetBinaryFileMapper::readOutput(TreeItem *item, const OutputBlock &block, int slots, quint32 version) const
{
    // Fetched before any child is set, so an exception raised here leaves this output's item as it
    // was.
    const Tebik::FloatVector taps = firTapsAt(block);
    item->setChildBinaryValue(kDelay, block->delay);
    item->setChildBinaryValue(kGain, block->gain);
    item->setChildBinaryValue(kMute, block.statusBit(0));
    item->setChildBinaryValue(kPhaseInversion, block.statusBit(1));
    item->setChildBinaryValue(kExtGain, block->extGain);
    item->setChildBinaryValue(kMaxV, block->maxV);
    item->setChildBinaryValue(kMaxW, block->maxW);
    item->setChildBinaryValue(kImpedance, block->impedance);
    // Bit 2 is used by outputs only; bits 0 and 1 have the same meaning as in the input record.
    item->setChildBinaryValue(kIgnoredByPowerLimiter, block.statusBit(2));
    item->setChildValue(kFir, QVariant::fromValue(taps));
    item->setChildBinaryValue(kInputType, block->inputType);

    // Looks through all slots, including those that hold filter sections, and keeps the ones
    // marked as valid EQs.
    Tebik::readEqBands(item, slots, [&block](int j) { return block.biquad(j); });
    // Filters are restored from their own records and are not worked out from the biquad sections.
    Tebik::readFilters(item, maxChildren(description(), kOutput, kFilter),
                       [&block](int j) { return block.filter(j); });
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    // The number of bands comes from the description, not from the image, and no child count is
    // set here, so the output item must already have its band children.
    for (int j = 0; j < peakBands; ++j)
        readBand(item->child(kBandPeakLimiter, j), block.peakBand(j), false, version);
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    // Passing true also reads the time constant and release rate, which the peak bands above leave
    // out.
    for (int j = 0; j < rmsBands; ++j)
        readBand(item->child(kBandRmsLimiter, j), block.rmsBand(j), true, version);
}

} // namespace TkroBin
