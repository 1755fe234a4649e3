/*
 * Computes where each area of a crossover image starts. The constructor takes the per-output
 * limits from the preset description and the tap counts from its caller, reserves one region after
 * another and keeps their starts. The offset methods then only add and multiply on those starts,
 * so they do not change the layout. Records have a fixed number per output, while the FIR taps
 * vary in length and need a running sum.
 */
#include "tebik/binpreset/da/daxoveraddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/da/daxoverrecords.h"
#include "tebik/preset/tree/presetdescription.h"

namespace DAXoverBin {

namespace {

constexpr quint32 kBiquad = sizeof(Tebik::tBiquad);

} // namespace

// The filter and limiter counts are the maxima of the description, so each output gets the same
// number of records whether the preset uses them or not.
AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, QVector<quint16> &outputTaps)
    : mFilters(Tebik::maxChildren(description, "output", "filter"))
    , mPeakBands(Tebik::maxChildren(description, "output", "band-peaklimiter"))
    , mRmsBands(Tebik::maxChildren(description, "output", "band-rmslimiter"))
{
    mOutputTaps.swap(outputTaps);
    outputTaps.clear();
    mOutputs = mOutputTaps.size();
    // outputCount() and limiterCount() return quint8, so 256 would come out as 0. Both limiter
    // kinds share one count, hence the sum.
    if (mOutputs > 255 || mFilters > 255 || mPeakBands + mRmsBands > 255)
        throw Tebik::TreeExportFailure(QStringLiteral("%1 outputs do not fit the image").arg(mOutputs));
    mTotalTaps = tapTotal(0, mOutputTaps);

    const quint64 n = quint64(mOutputs);
    // The order of these calls must agree with areaStarts(). The taps stay last because
    // crcLength() returns their start.
    reserveRegion(sizeof(tDevice));
    mOutputRecords = reserveRegion(sizeof(tOutput) * n);
    mSpeakerMeta = reserveRegion(sizeof(Tebik::tSpeakerMeta));
    mChannelMeta = reserveRegion(sizeof(Tebik::tSpeakerChannelMeta) * n);
    mName = reserveRegion(nameFieldSize);
    mBiquads = reserveRegion(kBiquad * biquadSlots * n);
    mFilterRecords = reserveRegion(sizeof(Tebik::tFilter) * quint64(mFilters) * n);
    mPeakBandRecords = reserveRegion(sizeof(tBandPeaklimiter) * quint64(mPeakBands) * n);
    mRmsBandRecords = reserveRegion(sizeof(tBandRmslimiter) * quint64(mRmsBands) * n);
    mPeakSubBands = reserveRegion(kBiquad * subBandsPerBand * quint64(mPeakBands) * n);
    mRmsSubBands = reserveRegion(kBiquad * subBandsPerBand * quint64(mRmsBands) * n);
    mFir = reserveRegion(4 * quint64(mTotalTaps));
}

AddressSchemer::~AddressSchemer() = default;

int AddressSchemer::biquadSlotsPerOutput()
{
    return biquadSlots;
}

quint32 AddressSchemer::channelMetaOffset(int output) const
{
    return mChannelMeta + quint32(output) * sizeof(Tebik::tSpeakerChannelMeta);
}

quint32 AddressSchemer::outputBiquadOffset(int output) const
{
    return mBiquads + quint32(output) * biquadSlots * kBiquad;
}

quint32 AddressSchemer::outputFilterOffset(int output) const
{
    return mFilterRecords + quint32(output * mFilters) * sizeof(Tebik::tFilter);
}

quint32 AddressSchemer::peakBandOffset(int output) const
{
    return mPeakBandRecords + quint32(output * mPeakBands) * sizeof(tBandPeaklimiter);
}

quint32 AddressSchemer::rmsBandOffset(int output) const
{
    return mRmsBandRecords + quint32(output * mRmsBands) * sizeof(tBandRmslimiter);
}

quint32 AddressSchemer::peakSubBandOffset(int output, int band) const
{
    // Bands are numbered through all outputs: with 2 peak bands per output, output 1 band 1 is
    // band 3, and its sub-bands start 12 biquad records into the area.
    return mPeakSubBands + quint32(output * mPeakBands + band) * subBandsPerBand * kBiquad;
}

quint32 AddressSchemer::rmsSubBandOffset(int output, int band) const
{
    return mRmsSubBands + quint32(output * mRmsBands + band) * subBandsPerBand * kBiquad;
}

quint32 AddressSchemer::outputFirOffset(int output) const
{
    quint32 taps = 0;
    // With tap counts 100, 200 and 50, output 2 starts 4 * 300 = 1200 bytes into the area.
    for (int i = 0; i < output && i < mOutputTaps.size(); ++i)
        taps += mOutputTaps.at(i);
    return mFir + 4 * taps;
}

QVector<quint32> AddressSchemer::areaStarts() const
{
    return {headerSize,    mOutputRecords,   mSpeakerMeta,     mChannelMeta,  mName,        mBiquads,
            mFilterRecords, mPeakBandRecords, mRmsBandRecords, mPeakSubBands, mRmsSubBands, mFir};
}

} // namespace DAXoverBin
