/*
 * Computes where each area of an image starts. The constructor reserves the areas one after
 * another, so the order of those calls is the file layout and each kept offset depends on the
 * sizes before it. The offset methods then step inside an area, by a fixed stride per output or by
 * adding up the counts stored ahead of the wanted entry.
 */
#include "tebik/binpreset/tkro/tkroaddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/tkro/tkrorecords.h"
#include "tebik/preset/tree/presetdescription.h"

namespace TkroBin {

namespace {

// Adds the first entries in 64 bits, so byte counts cannot wrap; an index past the end gives the
// sum of the whole list. For counts 2, 0, 3 and first = 2 the result is 2.
quint64 sum(const QVector<quint8> &counts, int first)
{
    quint64 total = 0;
    for (int i = 0; i < first && i < counts.size(); ++i)
        total += counts.at(i);
    return total;
}

// Entries beyond the bands the layout has are dropped; missing ones count zero.
void fitLength(QVector<quint8> &counts, int length)
{
    counts.resize(length);
}

} // namespace

AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, int outputCount,
                               QVector<quint16> &outputTaps, quint16 inputTaps, quint16 blobLength,
                               QVector<quint8> &peakSubBands, QVector<quint8> &rmsSubBands, int biquadSlots)
    : mOutputs(checkedByteCount(outputCount, "outputs"))
    , mInputEqBands(checkedByteCount(Tebik::maxChildren(description, "input", "eq"), "input EQ bands"))
    , mBiquadSlots(checkedByteCount(biquadSlots, "biquad slots"))
    , mFilters(checkedByteCount(Tebik::maxChildren(description, "output", "filter"), "filters"))
    , mPeakBands(Tebik::peakLimiterSlots(description))
    , mRmsBands(Tebik::rmsLimiterSlots(description))
    , mInputTaps(inputTaps)
    , mBlobLength(blobLength)
{
    mOutputTaps.swap(outputTaps);
    mPeakSubBandCounts.swap(peakSubBands);
    mRmsSubBandCounts.swap(rmsSubBands);
    outputTaps.clear();
    peakSubBands.clear();
    rmsSubBands.clear();
    // Only the check matters here: limiterCount() later narrows this same sum to a byte.
    checkedByteCount(mPeakBands + mRmsBands, "band limiters");
    if (mOutputTaps.size() != mOutputs)
        throw Tebik::TreeExportFailure(
            QStringLiteral("%1 tap counts for %2 outputs").arg(mOutputTaps.size()).arg(mOutputs));
    // Gives each list one entry per output and band, the indexing the sub-band offsets rely on.
    // Four outputs with three bands make 12 entries.
    fitLength(mPeakSubBandCounts, mOutputs * mPeakBands);
    fitLength(mRmsSubBandCounts, mOutputs * mRmsBands);

    mTotalTaps = tapTotal(mInputTaps, mOutputTaps);

    const quint64 outs = quint64(mOutputs);
    // The returned offset is not kept, because deviceBlockOffset() answers with headerSize.
    reserveRegion(sizeof(tDevice));
    mInputRecords = reserveRegion(sizeof(tInput));
    mOutputRecords = reserveRegion(sizeof(tOutput) * outs);
    mPowerLimiter = reserveRegion(powerLimiterSize);
    // Takes no room; the call only yields an offset for the device record to store.
    mHardwareOutputs = reserveRegion(0);
    mInputEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mInputEqBands));
    mOutputBiquads = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mBiquadSlots) * outs);
    mOutputFilters = reserveRegion(sizeof(Tebik::tFilter) * quint64(mFilters) * outs);
    mOutputReserved = reserveRegion(outputReservedSize * outs);
    mPeakBandRecords = reserveRegion(sizeof(tBandPeaklimiter) * quint64(mPeakBands) * outs);
    mRmsBandRecords = reserveRegion(sizeof(tBandRmslimiter) * quint64(mRmsBands) * outs);
    // Sized by the sub-bands in use, unlike the EQ and filter areas above, which hold the full
    // number of slots for each output.
    mPeakSubBands = reserveRegion(sizeof(Tebik::tBiquad) * sum(mPeakSubBandCounts, mPeakSubBandCounts.size()));
    mRmsSubBands = reserveRegion(sizeof(Tebik::tBiquad) * sum(mRmsSubBandCounts, mRmsSubBandCounts.size()));
    mComponent = reserveRegion(sizeof(Tebik::tComponentSpecMini));
    mName = reserveRegion(nameFieldSize);
    mFilterSet = reserveRegion(filterSetFieldSize);
    mBlob = reserveRegion(mBlobLength);
    // Four bytes per tap, the input's taps first and then each output's, as outputFirOffset()
    // expects.
    mFir = reserveRegion(4 * quint64(mTotalTaps));
    mFirPad = reserveRegion(4 * quint64(mInputTaps));
}

AddressSchemer::~AddressSchemer() = default;

quint32 AddressSchemer::inputEqOffset(quint8 input) const
{
    return mInputEq + quint32(input) * quint32(mInputEqBands) * sizeof(Tebik::tBiquad);
}

// With 10 slots per output, output 2 starts 20 records into the area.
quint32 AddressSchemer::outputBiquadOffset(int output) const
{
    return mOutputBiquads + quint32(output) * quint32(mBiquadSlots) * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::outputFilterOffset(int output) const
{
    return mOutputFilters + quint32(output) * quint32(mFilters) * sizeof(Tebik::tFilter);
}

quint32 AddressSchemer::peakBandOffset(int output) const
{
    return mPeakBandRecords + quint32(output) * quint32(mPeakBands) * sizeof(tBandPeaklimiter);
}

quint32 AddressSchemer::rmsBandOffset(int output) const
{
    return mRmsBandRecords + quint32(output) * quint32(mRmsBands) * sizeof(tBandRmslimiter);
}

// For counts 2, 0, 3 band 2 starts two records in. A band without sub-bands gets the same offset
// as the band after it.
quint32 AddressSchemer::peakSubBandOffset(int k) const
{
    return mPeakSubBands + quint32(sizeof(Tebik::tBiquad) * sum(mPeakSubBandCounts, k));
}

quint32 AddressSchemer::rmsSubBandOffset(int k) const
{
    return mRmsSubBands + quint32(sizeof(Tebik::tBiquad) * sum(mRmsSubBandCounts, k));
}

// Skips the input's taps and those of the earlier outputs. With 100 input taps and 50 for output
// 0, output 1 starts 4 * 150 = 600 bytes into the area.
quint32 AddressSchemer::outputFirOffset(int output) const
{
    quint32 taps = mInputTaps;
    for (int i = 0; i < output && i < mOutputTaps.size(); ++i)
        taps += mOutputTaps.at(i);
    return mFir + 4 * taps;
}

} // namespace TkroBin
