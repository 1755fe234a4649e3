/*
 * Fills a user preset's tree from an image and an image from its tree, taking inputs, stereo links
 * and the reading of EQs and filters from the full-preset mapper, while limiters and the writing
 * of outputs are handled here. Reading follows the counts in the image header; writing walks the
 * tree, where an item's place among siblings of the same tag picks its record. The image has to be
 * laid out with the counts from buildSchemer() before fillBinary() runs. Writing an output ends
 * with a step that consults the base preset found in the preset's context.
 */
#include "tebik/binpreset/hmx/hmxuserpresetbinaryfilemapper.h"

#include "tebik/binpreset/hmx/hmxtags.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

using Tebik::binaryOf;
using Tebik::childBinary;
using Tebik::maxChildren;
using Tebik::nextSlot;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace HmxBin {

namespace {

const QString kContext = QStringLiteral("context");
const QString kBasePreset = QStringLiteral("base-preset");
const QString kBase = QStringLiteral("base");
const QString kPresetIdx = QStringLiteral("preset-idx");
const QString kPeakLimiter = QStringLiteral("peaklimiter");
const QString kRmsLimiter = QStringLiteral("rmslimiter");

} // namespace

UserPresetBinaryFileMapper::UserPresetBinaryFileMapper(const Tebik::PresetDescription *description)
    : PresetBinaryFileMapper(description)
{
}

UserPresetBinaryFileMapper::~UserPresetBinaryFileMapper() = default;

AddressSchemer UserPresetBinaryFileMapper::buildSchemer(const Tebik::DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    const int outputs = device->childCount(kOutput);
    // One zero per output, since a user preset carries no coefficients.
    QVector<quint16> taps(outputs, 0);
    return AddressSchemer(description(), device->childCount(kInput), outputs, device->childCount(kHardwareOutput),
                          taps);
}

void UserPresetBinaryFileMapper::fillTree(Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const int limiters = header.limiterCount();
    // Checked before the preset is touched, so a rejected image leaves the tree as it was. With 2,
    // readOutput() takes one peak and one RMS limiter from each configurable output; with 0 it
    // takes none.
    if (limiters != 0 && limiters != 2)
        throw Tebik::TreeImportFailure(QStringLiteral("Unsupported number of limiters in User Preset: %1").arg(limiters));
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    preset.setConfigTypeId(int(header.presetTypeId()));
    TreeItem *item = preset.deviceItem();
    const TIAddr deviceAddr{kDevice};

    item->setChildValue(kName, device.name());
    item->child(kBase)->setChildBinaryValue(kPresetIdx, header.userPresetByte());
    readStereoLinks(preset, device, header.inputCount());

    // The count is set before the loop fetches the items by index.
    preset.setChildCount(deviceAddr, kInput, header.inputCount());
    // Input items the user description lacks are skipped.
    for (int i = 0; i < header.inputCount(); ++i) {
        const InputBlock block = device.input(i);
        readInput(item->child(kInput, i), block, header.inputEqBandCount());
    }

    preset.setChildCount(deviceAddr, kOutput, header.outputCount());
    for (int o = 0; o < header.outputCount(); ++o)
        readOutput(item->child(kOutput, o), device.output(o), header.outputEqBandCount(), limiters);
}

void UserPresetBinaryFileMapper::readOutput(TreeItem *item, const OutputBlock &block, int bands,
                                            int limiters) const
{
    Tebik::setChildBinaryIfAllowed(item, kPostFirDelay, block.postFirDelay());
    Tebik::setChildBinaryIfAllowed(item, kGain, block.gain());
    Tebik::setChildBinaryIfAllowed(item, kMute, block.mute());
    Tebik::setChildBinaryIfAllowed(item, kPhaseInversion, block.phaseInversion());
    Tebik::setChildBinaryIfAllowed(item, kActive, block.isActive());
    readOutputEqsAndFilters(item, block, bands);

    // An output that stops here gets no limiter items, and writeOutput() in turn leaves the
    // configurable flag alone when the pair is absent, so the state survives a round trip.
    if (limiters != 2 || !block.limiterConfigurable())
        return;
    item->addChild(kExtGain)->setBinaryValue(block.extGain());
    item->addChild(kMaxW)->setBinaryValue(block.maxW());
    item->addChild(kImpedance)->setBinaryValue(block.impedance());
    // Only band 0 of each kind is used. The peak record's attack rate, release rate and look-ahead
    // bit are not carried into the tree.
    const BandPeaklimiterBlock peakBand = block.peakBand(0);
    TreeItem *peak = item->addChild(kPeakLimiter);
    peak->setChildBinaryValue(kPowerThreshold, peakBand.powerThreshold());
    peak->setChildBinaryValue(kActive, peakBand.isActive());
    const BandRmslimiterBlock rmsBand = block.rmsBand(0);
    TreeItem *rms = item->addChild(kRmsLimiter);
    rms->setChildBinaryValue(kTimeConstant, rmsBand.timeConstant());
    rms->setChildBinaryValue(kReleaseRate, rmsBand.releaseRate());
    rms->setChildBinaryValue(kPowerThreshold, rmsBand.powerThreshold());
    rms->setChildBinaryValue(kActive, rmsBand.isActive());
}

void UserPresetBinaryFileMapper::fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const
{
    Tebik::FileBlock header = file.header();
    const DeviceBlock device = header.deviceBlock<DeviceBlock>();
    const TreeItem *item = preset.deviceItem();

    device.setName(item->childValue(kName).toString());
    header.setPresetTypeId(quint32(preset.configTypeId()));
    header.setFormatVersion(1);
    // The base preset is named by index in a single byte, so the index has to lie between 0 and
    // 255.
    header.setUserPresetByte(quint8(item->child(kBase)->childValue(kPresetIdx).toInt()));
    writeStereoLinks(item, device);

    const int peakBands = Tebik::peakLimiterSlots(description());
    const int rmsBands = Tebik::rmsLimiterSlots(description());
    // Separate counters, so inputs and outputs may be interleaved in the tree: the second input
    // goes to input record 1 wherever it stands among the outputs.
    int inputs = 0;
    int outputs = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kInput) {
            writeInput(kid, device.input(nextSlot(inputs, header.inputCount(), "inputs")),
                       header.inputEqBandCount());
        } else if (tag == kOutput) {
            const int o = nextSlot(outputs, header.outputCount(), "outputs");
            writeOutput(preset, kid, o, device.output(o), peakBands, rmsBands);
        }
    }
    // Has to stay last: when a step above throws, this call is not reached and the image is not
    // marked complete.
    header.markComplete();
}

void UserPresetBinaryFileMapper::writeOutput(const Tebik::DPreset &preset, const TreeItem *item, int index,
                                             const OutputBlock &block, int peakBands, int rmsBands) const
{
    // The limiters count as configurable only when both items exist; a "maxw" item on top of them
    // marks a user amplifier. Settled before the loop because it depends on which children are
    // present, not on their order.
    if (item->hasChild(kPeakLimiter) && item->hasChild(kRmsLimiter)) {
        block.setLimiterConfigurable(true);
        if (item->hasChild(kMaxW))
            block.setUserAmp(true);
    }

    // Filter records are bounded by what the description allows, EQ bands by the fixed 32 records
    // of an output.
    const int filters = maxChildren(description(), kOutput, kFilter);
    // Shared by the loop and the base-preset step below: three "eq" items take records 0 to 2, so
    // the first special section goes to record 3. The loop therefore has to finish first.
    int slot = 0;
    int filter = 0;
    for (const TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kPostFirDelay) {
            block.setPostFirDelay(quint16(binaryOf(kid)));
        } else if (tag == kGain) {
            block.setGain(quint16(binaryOf(kid)));
        } else if (tag == kMute) {
            block.setMute(binaryOf(kid) != 0);
        } else if (tag == kPhaseInversion) {
            block.setPhaseInversion(binaryOf(kid) != 0);
        } else if (tag == kEq) {
            Tebik::writeBiquad(kid, block.eqBand(nextSlot(slot, outputEqBands, "output EQ bands")));
        } else if (tag == kFilter) {
            Tebik::writeFilter(kid, block.filter(nextSlot(filter, filters, "filters")));
        } else if (tag == kExtGain) {
            block.setExtGain(quint16(binaryOf(kid)));
        } else if (tag == kImpedance) {
            block.setImpedance(quint16(binaryOf(kid)));
        } else if (tag == kMaxW) {
            block.setMaxW(quint16(binaryOf(kid)));
        } else if (tag == kPeakLimiter) {
            // The counter starts anew for each item, so the limiter goes to record 0, the one
            // readOutput() reads. The RMS limiter works the same way.
            int first = 0;
            const BandPeaklimiterBlock band = block.peakBand(nextSlot(first, peakBands, "peak limiters"));
            band.setPowerThreshold(quint16(childBinary(kid, kPowerThreshold)));
            band.setActive(childBinary(kid, kActive) != 0);
        } else if (tag == kRmsLimiter) {
            int first = 0;
            const BandRmslimiterBlock band = block.rmsBand(nextSlot(first, rmsBands, "RMS limiters"));
            band.setTimeConstant(quint16(childBinary(kid, kTimeConstant)));
            band.setReleaseRate(quint16(childBinary(kid, kReleaseRate)));
            band.setPowerThreshold(quint16(childBinary(kid, kPowerThreshold)));
            band.setActive(childBinary(kid, kActive) != 0);
        } else if (tag == kActive) {
            block.setActive(binaryOf(kid) != 0);
        } else {
            // An unknown tag is logged and skipped, so it does not stop the export.
            qDebug() << "Ignoring item with tag" << tag << "(child of output)";
        }
    }

    // Filters the base preset marks special take EQ band records sized by the base filter.
    const Tebik::DPreset *base = preset.value(TIAddr{kContext, kBasePreset}).value<Tebik::DPreset *>();
    // The pointer is null when the context holds no base preset; the output then keeps just what
    // the loop wrote.
    if (!base)
        return;
    const QList<TreeItem *> userFilters = item->children(kFilter);
    // Base and user outputs are matched by index, so the base preset must list its outputs in the
    // same order.
    const QList<TreeItem *> baseFilters =
        base->items(Tebik::TIBAList{TIAddr{kDevice, kOutput, index}, kFilter, Tebik::TIBA::Wildcard{}});
    // Counts user filters used so far. Base filters that are not special do not advance it: if the
    // base has an ordinary filter followed by two special ones, user filters 0 and 1 pair with
    // base filters 1 and 2.
    int next = 0;
    for (const TreeItem *baseFilter : baseFilters) {
        const TreeItem *special = baseFilter->findChild(kIsSpecial);
        if (!special || !special->value().toBool())
            continue;
        // A missing user filter takes no EQ records; the loop goes on so that each unmatched
        // special filter is reported.
        if (next >= userFilters.size()) {
            qWarning() << "User preset output" << index << "lacks a filter for special base filter"
                       << baseFilter->position();
            continue;
        }
        // The base filter's order sets the size, not the user's choice: order 4 takes (4 + 1) / 2
        // = 2 records, order 5 takes 3. An inactive user filter still uses up its records, so the
        // sections after it keep their places.
        writeFilterSections(userFilters.at(next), baseFilter->childValue(kMaxOrder).toInt(), false, block, slot);
        ++next;
    }
}

} // namespace HmxBin
