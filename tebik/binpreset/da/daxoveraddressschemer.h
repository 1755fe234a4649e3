#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"

#include <QVector>

namespace Tebik {
class PresetDescription;
}

namespace DAXoverBin {

/*!
 * Layout of a crossover preset image: header, device and output records,
 * speaker and channel metadata, name, then per output 32 biquad slots, the
 * filter and band-limiter records, 4 sub-band EQs per band, and last the FIR
 * taps. The CRC stops at the taps.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    /*!
     * Takes over \a outputTaps (left empty); one entry per output. Throws
     * TreeExportFailure for more than 255 outputs or more than 65535 taps.
     */
    AddressSchemer(const Tebik::PresetDescription *description, QVector<quint16> &outputTaps);
    ~AddressSchemer() override;

    quint8 inputCount() const override { return 0; }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 outputEqBandCount() const override { return quint8(biquadSlotsPerOutput()); }
    quint8 limiterCount() const override { return quint8(mPeakBands + mRmsBands); }
    quint32 deviceBlockOffset() const override { return headerSize; }
    quint32 nameOffset() const override { return mName; }
    quint32 inputEqOffset(quint8) const override { return 0; }
    quint32 inputAuxOffset(quint8) const override { return 0; }
    quint32 channelNameOffset(quint8) const override { return 0; }
    quint32 inputDataOffset(quint8) const override { return 0; }
    quint32 crcLength() const override { return mFir; }

    static int biquadSlotsPerOutput();
    int filtersPerOutput() const { return mFilters; }
    int peakBandsPerOutput() const { return mPeakBands; }
    int rmsBandsPerOutput() const { return mRmsBands; }

    quint32 outputsOffset() const { return mOutputRecords; }
    quint32 speakerMetaOffset() const { return mSpeakerMeta; }
    quint32 channelMetaOffset(int output) const;
    quint32 outputBiquadOffset(int output) const;
    quint32 outputFilterOffset(int output) const;
    quint32 peakBandOffset(int output) const;
    quint32 rmsBandOffset(int output) const;
    quint32 peakSubBandOffset(int output, int band) const;
    quint32 rmsSubBandOffset(int output, int band) const;
    quint32 outputFirOffset(int output) const;
    quint32 firAreaOffset() const { return mFir; }
    quint16 outputTaps(int output) const { return mOutputTaps.value(output); }
    quint16 totalTaps() const { return mTotalTaps; }

    // Area starts, in image order.
    QVector<quint32> areaStarts() const;

private:
    int mOutputs = 0;
    int mFilters = 0;
    int mPeakBands = 0;
    int mRmsBands = 0;
    QVector<quint16> mOutputTaps;
    quint16 mTotalTaps = 0;

    quint32 mOutputRecords = 0;
    quint32 mSpeakerMeta = 0;
    quint32 mChannelMeta = 0;
    quint32 mName = 0;
    quint32 mBiquads = 0;
    quint32 mFilterRecords = 0;
    quint32 mPeakBandRecords = 0;
    quint32 mRmsBandRecords = 0;
    quint32 mPeakSubBands = 0;
    quint32 mRmsSubBands = 0;
    quint32 mFir = 0;
};

} // namespace DAXoverBin
