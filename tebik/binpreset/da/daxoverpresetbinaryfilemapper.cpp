/*
 * Converts crossover presets between the preset tree and the binary image. For an export,
 * buildSchemer() sizes the image from the FIR taps of the tree, then fillBinary() writes the
 * device fields, the speaker metadata and each output. For an import, fillTree() goes the other
 * way and sets the number of outputs from the file header. Both directions share the tag names and
 * the text field table, so a field added to one side needs its counterpart on the other.
 */
#include "tebik/binpreset/da/daxoverpresetbinaryfilemapper.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/mappermath.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/binpreset/tkro/tkropresetbinaryfilemapper.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <cmath>

using Tebik::binaryOf;
using Tebik::childBinary;
using Tebik::maxChildren;
using Tebik::nextSlot;
using Tebik::TIAddr;
using Tebik::TreeItem;
using TkroMapper = TkroBin::PresetBinaryFileMapper;

namespace DAXoverBin {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kName = QStringLiteral("name");
const QString kOutput = QStringLiteral("output");
const QString kSampleRate = QStringLiteral("samplerate");
const QString kAutoPreDelay = QStringLiteral("auto-pre-delay");
const QString kXoverType = QStringLiteral("xover-type");
const QString kSpeakerMeta = QStringLiteral("speaker-meta");
const QString kNominalBand = QStringLiteral("nominal-band");
const QString kDelay = QStringLiteral("delay");
const QString kGain = QStringLiteral("gain");
const QString kImpedance = QStringLiteral("impedance");
const QString kFirLatency = QStringLiteral("fir-latency");
const QString kMute = QStringLiteral("mute");
const QString kPhaseInversion = QStringLiteral("phase-inversion");
const QString kEq = QStringLiteral("eq");
const QString kFilter = QStringLiteral("filter");
const QString kFir = QStringLiteral("fir");
const QString kBandPeakLimiter = QStringLiteral("band-peaklimiter");
const QString kBandRmsLimiter = QStringLiteral("band-rmslimiter");
const QString kChannelMeta = QStringLiteral("speaker-channel-meta");
const QString kChannelCategory = QStringLiteral("speaker-channel-category");
const QString kPowerThreshold = QStringLiteral("powerthreshold");
const QString kThresholdVpk = QStringLiteral("threshold-vpk");
const QString kHoldTime = QStringLiteral("hold-time");
const QString kActive = QStringLiteral("active");
const QString kAttackRate = QStringLiteral("attack-rate");
const QString kReleaseRate = QStringLiteral("release-rate");
const QString kLookahead = QStringLiteral("lookahead");
const QString kTimeConstant = QStringLiteral("timeconstant");

// Output children the image has no field for.
const QStringList kSkippedOutputTags = {
    QStringLiteral("pre-fir-delay"), QStringLiteral("post-fir-delay"), QStringLiteral("measurement-id"),
    QStringLiteral("extgain"),       QStringLiteral("limiter-type"),   QStringLiteral("crossover-fir"),
    QStringLiteral("is-eq-pre-fir")};

// Ties a child of the speaker metadata item to its place in the record. Export and import walk the
// same table, which keeps both sides on the same offset and width.
struct TextField
{
    const char *tag;
    std::size_t offset;
    int width;
};

// The offsets follow the struct, but the widths are typed by hand and must match the field sizes
// in tSpeakerMeta. A width that is too large would reach into the next field.
const TextField kMetaTexts[] = {
    {"product-line-id", offsetof(Tebik::tSpeakerMeta, productLineId), 16},
    {"product-line-name", offsetof(Tebik::tSpeakerMeta, productLineName), 24},
    {"speaker-component-id", offsetof(Tebik::tSpeakerMeta, speakerComponentId), 16},
    {"speaker-component-name", offsetof(Tebik::tSpeakerMeta, speakerComponentName), 24},
    {"preset-id", offsetof(Tebik::tSpeakerMeta, presetId), 16},
    {"preset-display-name", offsetof(Tebik::tSpeakerMeta, presetDisplayName), 24},
    {"description", offsetof(Tebik::tSpeakerMeta, description), 281},
};

// The record holds the threshold as a power, so the impedance of the output is needed here.
// readOutput() turns it back into a peak voltage.
void writePeakBand(const TreeItem *item, const BandPeaklimiterBlock &block, double ohms)
{
    int sub = 0;
    // EQs fill the sub-band slots in tree order. With fewer EQs than slots the rest stay
    // unwritten, and readSubBands() passes over records without the valid flag.
    for (const TreeItem *eq : item->children(kEq))
        Tebik::writeBiquad(eq, block.subBand(nextSlot(sub, subBandsPerBand, "sub-band EQs")));
    block->powerThreshold = Tebik::peakPowerThreshold(item, ohms);
    block->holdTime = quint8(childBinary(item, kHoldTime));
    block.setStatusBit(0, childBinary(item, kActive) != 0);
    block->attackRate = quint16(childBinary(item, kAttackRate));
    block->releaseRate = quint16(childBinary(item, kReleaseRate));
    block.setStatusBit(1, childBinary(item, kLookahead) != 0);
}

// Unlike the peak limiter, the threshold is already a power in the tree and is copied as its
// binary value, so no impedance is needed.
void writeRmsBand(const TreeItem *item, const BandRmslimiterBlock &block)
{
    int sub = 0;
    for (const TreeItem *eq : item->children(kEq))
        Tebik::writeBiquad(eq, block.subBand(nextSlot(sub, subBandsPerBand, "sub-band EQs")));
    block->timeConstant = quint16(childBinary(item, kTimeConstant));
    block->releaseRate = quint16(childBinary(item, kReleaseRate));
    block->powerThreshold = quint16(childBinary(item, kPowerThreshold));
    block.setStatusBit(0, childBinary(item, kActive) != 0);
}

// Replaces the EQs of a band with the valid records. Gaps close up on the way: if only slots 0 and
// 2 are valid, the band gets EQs 0 and 1, and the next export writes them to slots 0 and 1.
template <typename Block>
void readSubBands(TreeItem *band, const Block &block, int count)
{
    band->clearChildren(kEq);
    for (int j = 0; j < count; ++j) {
        const Tebik::BiquadView record = block.subBand(j);
        if (record->flags & Tebik::BiquadFlags::valid)
            Tebik::readBiquad(band->addChild(kEq), record);
    }
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : AbstractPresetBinaryFileMapper(description)
{
}

PresetBinaryFileMapper::~PresetBinaryFileMapper() = default;

// Collects one tap count per output in tree order. fillBinary() hands out the output records in
// the same order, so each output meets the tap space reserved for it.
AddressSchemer PresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    QVector<quint16> taps;
    for (const TreeItem *output : preset.deviceItem()->children(kOutput))
        taps.append(TkroBin::tapCount(Tebik::firTapsOf(output)));
    return AddressSchemer(description(), taps);
}

// ---------------------------------------------------------------------------
// Writing

void PresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    // The image must already be laid out, because the name, metadata and output views used below
    // follow offsets stored in it.
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();

    device.setName(item->childValue(kName).toString());
    device->sampleRate = quint8(childBinary(item, kSampleRate));
    device.setAutoPreDelay(childBinary(item, kAutoPreDelay) != 0);
    device.setXoverType(childBinary(item, kXoverType));
    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(0);

    const TreeItem *meta = item->child(kSpeakerMeta);
    const SpeakerMetaView metaRecord = device.speakerMeta();
    // The table holds byte offsets, so the record is addressed as raw bytes.
    char *metaBytes = reinterpret_cast<char *>(metaRecord.record());
    for (const TextField &field : kMetaTexts)
        Tebik::writeFixedText(metaBytes + field.offset, field.width,
                              meta->childValue(QLatin1String(field.tag)).toString(), true);
    // The record has room for two bands and both are read by index below, so the count is checked
    // first. Bands after the second are not exported.
    const QList<TreeItem *> bands = meta->children(kNominalBand);
    if (bands.size() < 2)
        throw Tebik::TreeExportFailure(
            QStringLiteral("Speaker metadata needs 2 nominal bands, has %1").arg(bands.size()));
    metaRecord->nominalBand[0] = quint16(binaryOf(bands.at(0)));
    metaRecord->nominalBand[1] = quint16(binaryOf(bands.at(1)));

    const double sampleRate = Tebik::sampleRateOf(&preset);
    int outputs = 0;
    for (const TreeItem *output : item->children(kOutput))
        writeOutput(output, device.output(nextSlot(outputs, header.outputCount(), "outputs")),
                    sampleRate);
    // Comes last, so an exception from any step above leaves the image unmarked.
    header.markComplete();
}

// Works in two passes. The first sends each child to its field by tag, and the second adds the
// biquad sections of the filters behind the EQs.
void PresetBinaryFileMapper::writeOutput(const TreeItem *item, const OutputBlock &block, double sampleRate) const
{
    // Read ahead of the loop because a peak limiter may come before the impedance among the
    // children.
    const double ohms = item->childValue(kImpedance).toDouble();
    const int filters = maxChildren(description(), kOutput, kFilter);
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    // Each repeated tag has its own counter, so EQs, filters and limiters may be mixed in any
    // order. This one is still needed after the loop.
    int slot = 0;
    int filter = 0;
    int peak = 0;
    int rms = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kDelay) {
            block->delay = quint32(binaryOf(kid));
        } else if (tag == kGain) {
            block->gain = quint16(binaryOf(kid));
        } else if (tag == kImpedance) {
            block->impedance = quint16(binaryOf(kid));
        } else if (tag == kFirLatency) {
            block->firLatency = quint16(binaryOf(kid));
        } else if (tag == kMute) {
            block.setStatusBit(0, binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setStatusBit(1, binaryOf(kid) != 0);
        } else if (tag == kEq) {
            Tebik::writeBiquad(kid, block.biquad(nextSlot(slot, biquadSlots, "output EQ bands")));
        } else if (tag == kFilter) {
            Tebik::writeFilter(kid, block.filter(nextSlot(filter, filters, "filters")));
        } else if (tag == kBandPeakLimiter) {
            writePeakBand(kid, block.peakBand(nextSlot(peak, peakBands, "peak band limiters")), ohms);
        } else if (tag == kBandRmsLimiter) {
            writeRmsBand(kid, block.rmsBand(nextSlot(rms, rmsBands, "RMS band limiters")));
        } else if (tag == kFir) {
            // The room for these taps was reserved from the counts taken in buildSchemer(), so the
            // taps in the tree must not change between the two calls.
            TkroBin::setFirTapsAt(block, Tebik::tapsOfValue(kid->value()));
        } else if (tag == kChannelMeta) {
            block.channelMeta()->category = quint8(childBinary(kid, kChannelCategory));
        } else if (!kSkippedOutputTags.contains(tag)) {
            // Tags in kSkippedOutputTags are dropped silently. Other unknown tags are logged and
            // the export goes on without them.
            qWarning() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }
    // At this point slot equals the number of EQs written: after 5 EQs in slots 0 to 4, the filter
    // sections begin at slot 5. Doing this inside the loop could let a filter take a slot ahead of
    // a later EQ. The lambda lets the shared routine reach the slots without knowing this record
    // type.
    const TkroMapper::SlotAccess access = [&block](int i) { return block.biquad(i); };
    for (const TreeItem *f : item->children(kFilter))
        TkroMapper::writeFilterSections(f, sampleRate, description(), access, biquadSlots, slot);
}

// Takes the start of the taps from the image itself, since no schemer is at hand here. In an image
// written by layout() this is the same value as crcLength().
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
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    TreeItem *item = preset.deviceItem();

    preset.setConfigTypeId(int(header.presetTypeId()));
    item->setChildValue(kName, device.name());
    item->setChildBinaryValue(kSampleRate, device->sampleRate);
    item->setChildBinaryValue(kAutoPreDelay, device.autoPreDelay());
    item->setChildBinaryValue(kXoverType, device.xoverType());

    TreeItem *meta = item->child(kSpeakerMeta);
    const SpeakerMetaView metaRecord = device.speakerMeta();
    const char *metaBytes = reinterpret_cast<const char *>(metaRecord.record());
    for (const TextField &field : kMetaTexts)
        meta->setChildValue(QLatin1String(field.tag), Tebik::fixedText(metaBytes + field.offset, field.width, true));
    meta->child(kNominalBand, 0)->setBinaryValue(metaRecord->nominalBand[0]);
    meta->child(kNominalBand, 1)->setBinaryValue(metaRecord->nominalBand[1]);

    // Sets the number of output items to that of the file before the loop asks for them by index.
    preset.setChildCount(TIAddr{kDevice}, kOutput, header.outputCount());
    // The slot count comes from the file, so it passes through checkedListCount() with the bound
    // of 32 slots before it is used as an index limit.
    for (int i = 0; i < header.outputCount(); ++i)
        readOutput(item->child(kOutput, i), device.output(i),
                   Tebik::checkedListCount(header.outputEqBandCount(), biquadSlots, "biquad slots"));
}

// Reads the plain fields first, then the EQs and filters, and the limiter bands last, because the
// peak thresholds depend on the impedance set earlier.
void PresetBinaryFileMapper::readOutput(TreeItem *item, const OutputBlock &block, int slots) const
{
    // Fetched before the item is touched, so a failure here leaves this output item unchanged.
    const Tebik::FloatVector taps = TkroBin::firTapsAt(block);
    item->setChildBinaryValue(kDelay, int(block->delay));
    item->setChildBinaryValue(kGain, block->gain);
    item->setChildBinaryValue(kMute, block.statusBit(0));
    item->setChildBinaryValue(kPhaseInversion, block.statusBit(1));
    item->setChildBinaryValue(kImpedance, block->impedance);
    item->setChildValue(kFir, QVariant::fromValue(taps));
    item->setChildBinaryValue(kFirLatency, block->firLatency);

    Tebik::readEqBands(item, slots, [&block](int j) { return block.biquad(j); });
    Tebik::readFilters(item, maxChildren(description(), kOutput, kFilter),
                       [&block](int j) { return block.filter(j); });

    // Read back from the tree instead of the record, because the tree turns the binary value into
    // the real one. The impedance must therefore be set above this line.
    const double ohms = item->childValue(kImpedance).toDouble();
    // The description may allow a different number of sub-bands than the record holds. With 6
    // allowed only the 4 existing records are read, and with 2 allowed only the first 2.
    const int subBands = qMin(maxChildren(description(), kBandPeakLimiter, kEq), subBandsPerBand);
    const int peakBands = maxChildren(description(), kOutput, kBandPeakLimiter);
    for (int i = 0; i < peakBands; ++i) {
        TreeItem *band = item->child(kBandPeakLimiter, i);
        const BandPeaklimiterBlock record = block.peakBand(i);
        readSubBands(band, record, subBands);
        band->setChildBinaryValue(kAttackRate, record->attackRate);
        band->setChildBinaryValue(kReleaseRate, record->releaseRate);
        // The tree keeps a peak voltage here, so the stored power is converted with the impedance
        // of this output.
        band->setChildValue(kThresholdVpk, Tebik::peakVoltageFromPower(record->powerThreshold, ohms));
        band->setChildBinaryValue(kHoldTime, record->holdTime);
        band->setChildBinaryValue(kActive, record.statusBit(0));
        band->setChildBinaryValue(kLookahead, record.statusBit(1));
    }
    const int rmsSubBands = qMin(maxChildren(description(), kBandRmsLimiter, kEq), subBandsPerBand);
    const int rmsBands = maxChildren(description(), kOutput, kBandRmsLimiter);
    for (int i = 0; i < rmsBands; ++i) {
        TreeItem *band = item->child(kBandRmsLimiter, i);
        const BandRmslimiterBlock record = block.rmsBand(i);
        readSubBands(band, record, rmsSubBands);
        band->setChildBinaryValue(kTimeConstant, record->timeConstant);
        band->setChildBinaryValue(kReleaseRate, record->releaseRate);
        // Copied as it is stored, matching writeRmsBand().
        band->setChildBinaryValue(kPowerThreshold, record->powerThreshold);
        band->setChildBinaryValue(kActive, record.statusBit(0));
    }
    // The metadata item is optional: without it the category in the image is not taken over, and
    // no item is created for it.
    if (TreeItem *meta = item->findChild(kChannelMeta))
        meta->setChildBinaryValue(kChannelCategory, block.channelMeta()->category);
}

} // namespace DAXoverBin
