/*
 * Computes where each area of an image lies before any byte is written. The constructor checks the
 * counts, then reserves the areas one after another; the order of these calls is the order in the
 * image. The offset getters add multiples of a record size to the area starts, so per-output
 * blocks are equally long, except for the coefficients, whose position depends on the tap counts
 * of the outputs before.
 */
#include "tebik/binpreset/hmx/hmxaddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/preset/tree/presetdescription.h"

namespace HmxBin {

AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, int inputs, int outputs,
                               int hardwareOutputs, QVector<quint16> &tapCounts)
    : mInputs(checkedByteCount(inputs, "inputs"))
    , mOutputs(checkedByteCount(outputs, "outputs"))
    , mHardwareOutputs(checkedByteCount(hardwareOutputs, "hardware outputs"))
    , mInputEqBands(checkedByteCount(Tebik::maxChildren(description, "input", "eq"), "input EQ bands"))
    , mFilters(Tebik::maxChildren(description, "output", "filter"))
    , mPeakBands(Tebik::peakLimiterSlots(description))
    , mRmsBands(Tebik::rmsLimiterSlots(description))
{
    mTapCounts.swap(tapCounts);
    tapCounts.clear();
    // The header holds peak and RMS bands as one 8-bit sum, so two counts that fit alone can still
    // fail together, such as 200 and 100.
    checkedByteCount(mPeakBands + mRmsBands, "band limiters");
    if (mTapCounts.size() != mOutputs)
        throw Tebik::TreeExportFailure(
            QStringLiteral("%1 tap counts for %2 outputs").arg(mTapCounts.size()).arg(mOutputs));
    // The device record and the header CRC range carry the total in 16 bits.
    mTotalTaps = tapTotal(0, mTapCounts);

    // 64-bit factors keep the products below from wrapping before reserveRegion() sees them.
    const quint64 outs = quint64(mOutputs);
    mDevice = reserveRegion(sizeof(tDevice));
    mInputRecords = reserveRegion(sizeof(tInput) * quint64(mInputs));
    mOutputRecords = reserveRegion(sizeof(tOutput) * outs);
    mPowerLimiter = reserveRegion(sizeof(Tebik::tLimiter));
    mHardwareOutputRecords = reserveRegion(sizeof(Tebik::tHardwareoutput) * quint64(mHardwareOutputs));
    mInputEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mInputEqBands) * quint64(mInputs));
    mOutputEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(outputEqBands) * outs);
    mOutputFilters = reserveRegion(sizeof(Tebik::tFilter) * quint64(mFilters) * outs);
    mCrossoverFir = reserveRegion(sizeof(Tebik::tCrossoverFir) * outs);
    mPeakBandRecords = reserveRegion(sizeof(tBandPeaklimiter) * quint64(mPeakBands) * outs);
    mRmsBandRecords = reserveRegion(sizeof(tBandRmslimiter) * quint64(mRmsBands) * outs);
    mPeakBandEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mPeakBands) * outs);
    mRmsBandEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mRmsBands) * outs);
    mName = reserveRegion(nameFieldSize);
    // Reserved last because crcLength() returns this start: an area placed after it would fall
    // outside the checksum. Each tap takes 4 bytes.
    mFir = reserveRegion(4 * quint64(mTotalTaps));
}

quint32 AddressSchemer::inputEqOffset(quint8 input) const
{
    return mInputEq + quint32(input) * sizeof(Tebik::tBiquad) * quint32(mInputEqBands);
}

quint32 AddressSchemer::outputEqOffset(quint8 output) const
{
    return mOutputEq + quint32(output) * sizeof(Tebik::tBiquad) * outputEqBands;
}

quint32 AddressSchemer::outputFilterOffset(quint8 output) const
{
    return mOutputFilters + quint32(output) * sizeof(Tebik::tFilter) * quint32(mFilters);
}

quint32 AddressSchemer::crossoverFirOffset(quint8 output) const
{
    return mCrossoverFir + quint32(output) * sizeof(Tebik::tCrossoverFir);
}

quint32 AddressSchemer::peakBandOffset(quint8 output) const
{
    return mPeakBandRecords + quint32(output) * sizeof(tBandPeaklimiter) * quint32(mPeakBands);
}

quint32 AddressSchemer::rmsBandOffset(quint8 output) const
{
    return mRmsBandRecords + quint32(output) * sizeof(tBandRmslimiter) * quint32(mRmsBands);
}

quint32 AddressSchemer::peakBandEqOffset(quint8 band) const
{
    // The index runs across all outputs, so the caller combines output and band number before the
    // call.
    return mPeakBandEq + quint32(band) * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::rmsBandEqOffset(quint8 band) const
{
    return mRmsBandEq + quint32(band) * sizeof(Tebik::tBiquad);
}

quint16 AddressSchemer::tapCount(quint8 output) const
{
    // An output without an entry counts as having no taps.
    return output < mTapCounts.size() ? mTapCounts.at(output) : 0;
}

quint32 AddressSchemer::firOffset(quint8 output) const
{
    // Sums the taps of the preceding outputs: with counts 100, 200 and 50, output 2 starts 300
    // taps or 1200 bytes into the area.
    quint32 before = 0;
    for (int o = 0; o < output && o < mTapCounts.size(); ++o)
        before += mTapCounts.at(o);
    return mFir + 4 * before;
}

} // namespace HmxBin
