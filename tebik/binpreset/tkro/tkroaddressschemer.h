#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"

#include <QVector>

namespace Tebik {
class PresetDescription;
}

namespace TkroBin {

/*!
 * Layout of a TKRO image: header, device, input and output records, the
 * power-limiter record, the EQ, filter, reserved and band-limiter areas, the
 * sub-band EQ areas, component record, name, filter-set and blob fields,
 * then the FIR taps and a zero pad as long as the input's taps. Each area is
 * rounded up to 4 bytes; the CRC stops at the FIR area.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    /*!
     * Takes over the three lists (left empty). Sub-band lists shorter than
     * output count x bands per output are padded with zero counts. Throws
     * TreeExportFailure for more than 255 outputs, output taps that do not
     * match the outputs, or more than 65535 taps in all.
     */
    AddressSchemer(const Tebik::PresetDescription *description, int outputCount, QVector<quint16> &outputTaps,
                   quint16 inputTaps, quint16 blobLength, QVector<quint8> &peakSubBands,
                   QVector<quint8> &rmsSubBands, int biquadSlots);
    ~AddressSchemer() override;

    quint8 inputCount() const override { return 1; }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 word48() const override { return 0; }
    quint8 byte59() const override { return 0; }
    quint8 byte58() const override { return 1; }
    quint8 inputEqBandCount() const override { return quint8(mInputEqBands); }
    quint8 outputEqBandCount() const override { return quint8(mBiquadSlots); }
    quint8 byte54() const override { return 0; }
    quint8 limiterCount() const override { return quint8(mPeakBands + mRmsBands); }
    quint32 deviceBlockOffset() const override { return headerSize; }
    quint32 nameOffset() const override { return mName; }
    quint32 auxOffset() const override { return 0; }
    quint32 inputEqOffset(quint8 input) const override;
    quint32 inputAuxOffset(quint8) const override { return 0; }
    quint32 channelNameOffset(quint8) const override { return 0; }
    quint32 inputDataOffset(quint8) const override { return mFir; }
    quint32 crcLength() const override { return mFir; }

    int filtersPerOutput() const { return mFilters; }
    int peakBandsPerOutput() const { return mPeakBands; }
    int rmsBandsPerOutput() const { return mRmsBands; }

    quint32 inputsOffset() const { return mInputRecords; }
    quint32 outputsOffset() const { return mOutputRecords; }
    quint32 powerLimiterOffset() const { return mPowerLimiter; }
    quint32 hardwareOutputsOffset() const { return mHardwareOutputs; }
    quint32 inputEqAreaOffset() const { return mInputEq; }
    quint32 outputBiquadAreaOffset() const { return mOutputBiquads; }
    quint32 outputFilterAreaOffset() const { return mOutputFilters; }
    quint32 outputReservedOffset() const { return mOutputReserved; }
    quint32 peakBandAreaOffset() const { return mPeakBandRecords; }
    quint32 rmsBandAreaOffset() const { return mRmsBandRecords; }
    quint32 peakSubBandAreaOffset() const { return mPeakSubBands; }
    quint32 rmsSubBandAreaOffset() const { return mRmsSubBands; }
    quint32 componentOffset() const { return mComponent; }
    quint32 filterSetOffset() const { return mFilterSet; }
    quint32 blobOffset() const { return mBlob; }
    quint32 firAreaOffset() const { return mFir; }
    quint32 firPadOffset() const { return mFirPad; }

    quint32 outputBiquadOffset(int output) const;
    quint32 outputFilterOffset(int output) const;
    quint32 peakBandOffset(int output) const;
    quint32 rmsBandOffset(int output) const;
    //! Band k counts output by output, band by band.
    quint32 peakSubBandOffset(int k) const;
    quint32 rmsSubBandOffset(int k) const;
    quint32 outputFirOffset(int output) const;
    quint16 outputTaps(int output) const { return mOutputTaps.value(output); }
    quint16 inputTaps() const { return mInputTaps; }
    quint16 totalTaps() const { return mTotalTaps; }
    quint16 blobLength() const { return mBlobLength; }
    quint8 peakSubBandCount(int k) const { return mPeakSubBandCounts.value(k); }
    quint8 rmsSubBandCount(int k) const { return mRmsSubBandCounts.value(k); }

private:
    int mOutputs = 0;
    int mInputEqBands = 0;
    int mBiquadSlots = 0;
    int mFilters = 0;
    int mPeakBands = 0;
    int mRmsBands = 0;
    QVector<quint8> mPeakSubBandCounts;
    QVector<quint8> mRmsSubBandCounts;
    QVector<quint16> mOutputTaps;
    quint16 mInputTaps = 0;
    quint16 mTotalTaps = 0;
    quint16 mBlobLength = 0;

    quint32 mInputRecords = 0;
    quint32 mOutputRecords = 0;
    quint32 mPowerLimiter = 0;
    quint32 mHardwareOutputs = 0;
    quint32 mInputEq = 0;
    quint32 mOutputBiquads = 0;
    quint32 mOutputFilters = 0;
    quint32 mOutputReserved = 0;
    quint32 mPeakBandRecords = 0;
    quint32 mRmsBandRecords = 0;
    quint32 mPeakSubBands = 0;
    quint32 mRmsSubBands = 0;
    quint32 mComponent = 0;
    quint32 mName = 0;
    quint32 mFilterSet = 0;
    quint32 mBlob = 0;
    quint32 mFir = 0;
    quint32 mFirPad = 0;
};

} // namespace TkroBin
