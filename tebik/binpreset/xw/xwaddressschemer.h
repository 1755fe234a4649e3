#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"

namespace Tebik {
class PresetDescription;
}

namespace XwBin {

/*!
 * Layout of an XW image: the device record at 60, then inputs, outputs, the
 * power limiter, hardware inputs, EQ bands, band limiters, beam area, mount
 * angles, FIR taps and the name table, each region rounded up to 4 bytes.
 * All counts except the output count come from the description's maxima.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    /*!
     * Throws TreeExportFailure when a count does not fit the image's 8-bit
     * count fields (for example more than 255 outputs).
     */
    AddressSchemer(const Tebik::PresetDescription *description, int outputCount);

    quint8 inputCount() const override { return quint8(mInputs); }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 inputEqBandCount() const override { return quint8(mInputEqBands); }
    quint8 outputEqBandCount() const override { return quint8(mOutputEqBands); }
    quint8 limiterCount() const override;
    quint32 deviceBlockOffset() const override { return mDevice; }
    quint32 nameOffset() const override { return mNames; }
    quint32 inputEqOffset(quint8 input) const override;
    //! Inputs have no limiter area: every input points at the band-limiter table.
    quint32 inputAuxOffset(quint8 input) const override;
    quint32 channelNameOffset(quint8 channel) const override;
    quint32 inputDataOffset(quint8 input) const override;
    quint32 crcLength() const override { return 0; }

    quint32 outputEqOffset(int output) const;
    quint32 outputFirOffset(int output) const;
    quint32 bandLimiterEqOffset(int output, int limiter) const;
    quint32 bandLimiterTableOffset(int output) const;
    quint32 outputNameOffset(int output) const;

    quint32 inputsOffset() const { return mInputRecords; }
    quint32 outputsOffset() const { return mOutputRecords; }
    quint32 powerLimiterOffset() const { return mPowerLimiter; }
    quint32 hardwareInputsOffset() const { return mHardwareInputs; }
    quint32 beamOffset() const { return mBeam; }
    //! Bytes of the beam area; the beam text needs 256 of them.
    quint32 beamAreaSize() const { return mBeamAreaSize; }
    quint32 mountAngleOffset() const { return mMountAngles; }

    int beamParameterCount() const { return mBeamParameters; }
    int hardwareInputCount() const { return mHardwareInputCount; }

private:
    int mInputs = 0;
    int mOutputs = 0;
    int mBeamParameters = 0;
    int mHardwareInputCount = 0;
    int mInputEqBands = 0;
    int mOutputEqBands = 0;
    int mMountAngleCount = 0;

    quint32 mDevice = 0;
    quint32 mInputRecords = 0;
    quint32 mOutputRecords = 0;
    quint32 mPowerLimiter = 0;
    quint32 mHardwareInputs = 0;
    quint32 mInputEq = 0;
    quint32 mOutputEq = 0;
    quint32 mBandLimiterEq = 0;
    quint32 mBandLimiterTable = 0;
    quint32 mBeam = 0;
    quint32 mBeamAreaSize = 0;
    quint32 mMountAngles = 0;
    quint32 mInputFir = 0;
    quint32 mOutputFir = 0;
    quint32 mNames = 0;
};

} // namespace XwBin
