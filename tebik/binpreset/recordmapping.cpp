#include "tebik/binpreset/recordmapping.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <cmath>

namespace Tebik {

namespace {

const QString kActive = QStringLiteral("active");
const QString kEqType = QStringLiteral("eqtype");
const QString kGain = QStringLiteral("gain");
const QString kFrequency = QStringLiteral("frequency");
const QString kQuality = QStringLiteral("quality");
const QString kIsSpecial = QStringLiteral("is-special");
const QString kFilterType = QStringLiteral("filtertype");
const QString kCharacteristic = QStringLiteral("characteristic");
const QString kOrder = QStringLiteral("order");
const QString kMaxOrder = QStringLiteral("max-order");
const QString kAttackRate = QStringLiteral("attack-rate");
const QString kTimeConstant = QStringLiteral("timeconstant");
const QString kReleaseRate = QStringLiteral("release-rate");
const QString kPowerThreshold = QStringLiteral("powerthreshold");
const QString kLookahead = QStringLiteral("lookahead");
const QString kEq = QStringLiteral("eq");
const QString kFilter = QStringLiteral("filter");

bool allows(const TreeItem *item, const QString &tag)
{
    return item->description()->allowsChild(tag);
}

void fillBandValues(TreeItem *eqItem, const tBiquad &band)
{
    if (allows(eqItem, kIsSpecial))
        eqItem->setChildBinaryValue(kIsSpecial, band.flags & BiquadFlags::special);
    eqItem->setChildBinaryValue(kEqType, (band.flags >> BiquadFlags::eqTypeShift) & 0x0F);
    eqItem->setChildBinaryValue(kGain, band.gain);
    eqItem->setChildBinaryValue(kFrequency, band.frequency);
    eqItem->setChildBinaryValue(kQuality, static_cast<int>(band.quality));
    eqItem->setChildBinaryValue(kActive, (band.flags & BiquadFlags::active) ? 1 : 0);
}

bool isValidEq(const tBiquad &band)
{
    return (band.flags & BiquadFlags::valid) && (band.flags & BiquadFlags::isEq);
}

} // namespace

void readBiquad(TreeItem *eqItem, const BiquadView &band)
{
    const tBiquad &b = *band.record();
    if (!(b.flags & BiquadFlags::valid))
        throw TreeImportFailure(QStringLiteral("EQ is not marked valid"));
    if (!(b.flags & BiquadFlags::isEq))
        throw TreeImportFailure(QStringLiteral("EQ is not marked as an EQ"));
    fillBandValues(eqItem, b);
}

void writeBiquad(const TreeItem *eqItem, const BiquadView &band)
{
    tBiquad &b = *band.record();
    for (const TreeItem *kid : eqItem->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kEqType) {
            b.flags |= static_cast<quint16>((binaryOf(kid) & 0x0F) << BiquadFlags::eqTypeShift);
        } else if (tag == kGain) {
            b.gain = static_cast<quint16>(binaryOf(kid));
        } else if (tag == kFrequency) {
            b.frequency = static_cast<quint16>(binaryOf(kid));
        } else if (tag == kQuality) {
            b.quality = static_cast<quint32>(binaryOf(kid));
        } else if (tag == kActive) {
            if (binaryOf(kid))
                b.flags |= BiquadFlags::active;
        } else if (tag == kIsSpecial) {
            if (binaryOf(kid))
                b.flags |= BiquadFlags::special;
        } else {
            qWarning() << "Ignoring item of tag" << tag << "in EQ.";
        }
    }
    b.flags |= BiquadFlags::valid | BiquadFlags::isEq;
}

void readEqBands(TreeItem *item, int count, const std::function<BiquadView(int)> &band)
{
    item->clearChildren(kEq);
    for (int j = 0; j < count; ++j) {
        const BiquadView record = band(j);
        if (isValidEq(*record.record()))
            fillBandValues(item->addChild(kEq), *record.record());
    }
}

void readFilter(TreeItem *filterItem, const FilterView &record)
{
    const tFilter &f = *record.record();
    if (allows(filterItem, kIsSpecial))
        filterItem->setChildBinaryValue(kIsSpecial, (f.flags & 0x04) ? 1 : 0);
    if (allows(filterItem, kMaxOrder))
        filterItem->setChildBinaryValue(kMaxOrder, f.maxOrder);
    filterItem->setChildBinaryValue(kFilterType, f.filterType);
    filterItem->setChildBinaryValue(kCharacteristic, f.characteristic);
    filterItem->setChildBinaryValue(kOrder, f.order);
    filterItem->setChildBinaryValue(kFrequency, f.frequency);
    filterItem->setChildBinaryValue(kActive, f.flags & 0x01);
}

void writeFilter(const TreeItem *filterItem, const FilterView &record)
{
    tFilter &f = *record.record();
    for (const TreeItem *kid : filterItem->childItems()) {
        const QString tag = kid->xmlTag();
        if (tag == kFilterType) {
            f.filterType = static_cast<quint8>(binaryOf(kid));
        } else if (tag == kCharacteristic) {
            f.characteristic = static_cast<quint8>(binaryOf(kid));
        } else if (tag == kOrder) {
            f.order = static_cast<quint8>(binaryOf(kid));
        } else if (tag == kFrequency) {
            f.frequency = static_cast<quint16>(binaryOf(kid));
        } else if (tag == kMaxOrder) {
            f.maxOrder = static_cast<quint8>(binaryOf(kid));
        } else if (tag == kActive) {
            if (binaryOf(kid))
                f.flags |= 0x01;
        } else if (tag == kIsSpecial) {
            if (binaryOf(kid))
                f.flags |= 0x04;
        } else {
            qWarning() << "Ignoring item of tag" << tag << "in filter.";
        }
    }
    f.flags |= 0x02;
}

void readFilters(TreeItem *item, int count, const std::function<FilterView(int)> &filter)
{
    item->clearChildren(kFilter);
    for (int j = 0; j < count; ++j) {
        const FilterView record = filter(j);
        if (record->flags & 0x02)
            readFilter(item->addChild(kFilter), record);
    }
}

void readLimiter(TreeItem *limiterItem, const LimiterView &record)
{
    const tLimiter &l = *record.record();
    if (!(l.flags & LimiterFlags::valid))
        return;
    const int kind = (l.flags & LimiterFlags::kindMask) >> LimiterFlags::kindShift;
    const bool active = l.flags & LimiterFlags::active;
    if (kind == LimiterFlags::peakKind) {
        limiterItem->setChildBinaryValue(kAttackRate, l.attackOrTimeConstant);
        limiterItem->setChildBinaryValue(kReleaseRate, l.releaseRate);
        limiterItem->setChildBinaryValue(kActive, active);
        limiterItem->setChildBinaryValue(kLookahead, (l.flags & LimiterFlags::lookahead) ? 1 : 0);
        limiterItem->setChildBinaryValue(kPowerThreshold, l.powerThreshold);
    } else {
        limiterItem->setChildBinaryValue(kTimeConstant, l.attackOrTimeConstant);
        limiterItem->setChildBinaryValue(kReleaseRate, l.releaseRate);
        limiterItem->setChildBinaryValue(kActive, active);
        limiterItem->setChildBinaryValue(kPowerThreshold, l.powerThreshold);
    }
}

void writeLimiter(const TreeItem *limiterItem, const LimiterView &record)
{
    tLimiter &l = *record.record();
    const QString tag = limiterItem->xmlTag();
    int kind = LimiterFlags::otherKind;
    if (tag == QLatin1String("peaklimiter")) {
        l.attackOrTimeConstant = static_cast<quint16>(childBinary(limiterItem, kAttackRate));
        l.powerThreshold = static_cast<quint16>(childBinary(limiterItem, kPowerThreshold));
        if (childBinary(limiterItem, kLookahead))
            l.flags |= LimiterFlags::lookahead;
        kind = LimiterFlags::peakKind;
    } else {
        l.attackOrTimeConstant = static_cast<quint16>(childBinary(limiterItem, kTimeConstant));
        l.powerThreshold = static_cast<quint16>(childBinary(limiterItem, kPowerThreshold));
        kind = tag == QLatin1String("rmslimiter") ? LimiterFlags::rmsKind : LimiterFlags::otherKind;
    }
    l.flags |= static_cast<quint8>(kind << LimiterFlags::kindShift);
    l.releaseRate = static_cast<quint16>(childBinary(limiterItem, kReleaseRate));
    if (childBinary(limiterItem, kActive))
        l.flags |= LimiterFlags::active;
    l.flags |= LimiterFlags::valid;
}

void readBandLimiter(TreeItem *item, const BandLimiterBlock &block, int bandCount)
{
    if (!block.isValid())
        return;
    const int kind = block.kind();
    if (kind == LimiterFlags::peakKind) {
        item->setChildBinaryValue(kAttackRate, block.attackRate());
        item->setChildBinaryValue(kLookahead, block.lookahead() ? 1 : 0);
    } else if (kind == LimiterFlags::rmsKind) {
        item->setChildBinaryValue(kTimeConstant, block.timeConstant());
    }
    item->setChildBinaryValue(kReleaseRate, block.releaseRate());
    item->setChildBinaryValue(kPowerThreshold, block.powerThreshold());
    item->setChildBinaryValue(kActive, block.isActive() ? 1 : 0);

    readEqBands(item, bandCount, [&block](int i) { return block.eqBand(i); });
}

void writeBandLimiter(const TreeItem *item, const BandLimiterBlock &block, int bandCount)
{
    const QList<TreeItem *> bands = item->children(kEq);
    if (bands.size() > bandCount)
        throw TreeExportFailure(QStringLiteral("%1 has %2 EQ bands, only %3 fit")
                                    .arg(item->xmlTag())
                                    .arg(bands.size())
                                    .arg(bandCount));
    // Every band must lie inside the image before the first byte is written.
    if (!bands.isEmpty())
        block.eqBand(bands.size() - 1);

    if (item->xmlTag() == QLatin1String("band-peaklimiter")) {
        block.setAttackRate(static_cast<quint16>(childBinary(item, kAttackRate)));
        block.setKind(LimiterFlags::peakKind);
        block.setLookahead(childBinary(item, kLookahead) != 0);
    } else {
        block.setTimeConstant(static_cast<quint16>(childBinary(item, kTimeConstant)));
        block.setKind(LimiterFlags::rmsKind);
    }
    for (int i = 0; i < bands.size(); ++i)
        writeBiquad(bands.at(i), block.eqBand(i));
    block.setReleaseRate(static_cast<quint16>(childBinary(item, kReleaseRate)));
    block.setPowerThreshold(static_cast<quint16>(childBinary(item, kPowerThreshold)));
    block.setActive(childBinary(item, kActive) != 0);
    block.setValid(true);
}

uint filterBiquadCount(const TreeItem *item)
{
    uint count = 0;
    for (const TreeItem *filter : item->children(kFilter)) {
        const double order = filter->childValue(kOrder).toDouble();
        if (order > 0.0)
            count += static_cast<uint>(std::ceil(order * 0.5));
    }
    return count;
}

} // namespace Tebik
