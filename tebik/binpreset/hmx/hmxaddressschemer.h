#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/binpreset/hmx/hmxrecords.h"

#include <QVector>

namespace Tebik {
class PresetDescription;
}

namespace HmxBin {

/*!
 * Layout of an HMX image: header, device record, input and output records,
 * the power-limiter record, hardware outputs, the EQ, filter, crossover-FIR
 * and band-limiter areas, the name field and last the FIR coefficients,
 * each area rounded up to 4 bytes. The CRC covers everything before the
 * coefficients. EQ, filter and band-limiter counts come from the description.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    /*!
     * Takes over \a tapCounts (one per output record; left empty). Throws
     * TreeExportFailure when a count does not fit its 8-bit header field, the
     * tap list does not match the outputs, or the coefficients sum to 65536
     * or more, which the 16-bit total cannot carry.
     */
    AddressSchemer(const Tebik::PresetDescription *description, int inputs, int outputs, int hardwareOutputs,
                   QVector<quint16> &tapCounts);

    quint8 inputCount() const override { return quint8(mInputs); }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 word48() const override { return 0; }
    quint8 byte59() const override { return quint8(mHardwareOutputs); }
    quint8 byte58() const override { return 1; }
    quint8 inputEqBandCount() const override { return quint8(mInputEqBands); }
    quint8 outputEqBandCount() const override { return quint8(outputEqBands); }
    quint8 byte54() const override { return 0; }
    quint8 limiterCount() const override { return quint8(mPeakBands + mRmsBands); }
    quint32 deviceBlockOffset() const override { return mDevice; }
    quint32 nameOffset() const override { return mName; }
    quint32 auxOffset() const override { return 0; }
    quint32 inputEqOffset(quint8 input) const override;
    quint32 crcLength() const override { return mFir; }

    int filtersPerOutput() const { return mFilters; }
    int peakBandsPerOutput() const { return mPeakBands; }
    int rmsBandsPerOutput() const { return mRmsBands; }

    quint32 inputsOffset() const { return mInputRecords; }
    quint32 outputsOffset() const { return mOutputRecords; }
    quint32 powerLimiterOffset() const { return mPowerLimiter; }
    quint32 hardwareOutputsOffset() const { return mHardwareOutputRecords; }
    quint32 outputEqOffset(quint8 output) const;
    quint32 outputFilterOffset(quint8 output) const;
    quint32 crossoverFirOffset(quint8 output) const;
    quint32 peakBandOffset(quint8 output) const;
    quint32 rmsBandOffset(quint8 output) const;
    quint32 peakBandEqOffset(quint8 band) const;
    quint32 rmsBandEqOffset(quint8 band) const;
    quint16 tapCount(quint8 output) const;
    quint32 firOffset(quint8 output) const;
    //! Start of the coefficient area, where the CRC stops.
    quint32 firAreaOffset() const { return mFir; }
    quint16 totalTaps() const { return mTotalTaps; }
    const QVector<quint16> &tapCounts() const { return mTapCounts; }

private:
    int mInputs = 0;
    int mOutputs = 0;
    int mHardwareOutputs = 0;
    int mInputEqBands = 0;
    int mFilters = 0;
    int mPeakBands = 0;
    int mRmsBands = 0;
    QVector<quint16> mTapCounts;
    quint16 mTotalTaps = 0;

    quint32 mDevice = 0;
    quint32 mInputRecords = 0;
    quint32 mOutputRecords = 0;
    quint32 mPowerLimiter = 0;
    quint32 mHardwareOutputRecords = 0;
    quint32 mInputEq = 0;
    quint32 mOutputEq = 0;
    quint32 mOutputFilters = 0;
    quint32 mCrossoverFir = 0;
    quint32 mPeakBandRecords = 0;
    quint32 mRmsBandRecords = 0;
    quint32 mPeakBandEq = 0;
    quint32 mRmsBandEq = 0;
    quint32 mName = 0;
    quint32 mFir = 0;
};

} // namespace HmxBin
