#include "tebik/binpreset/xw/xwaddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/xw/xwrecords.h"
#include "tebik/preset/tree/presetdescription.h"

namespace XwBin {

namespace {

// The image keeps these counts in 8-bit fields.
int checkedCount(int count, const char *what)
{
    if (count < 0 || count > 255)
        throw Tebik::TreeExportFailure(
            QStringLiteral("Too many %1 for the image: %2 (at most 255)").arg(QLatin1String(what)).arg(count));
    return count;
}

} // namespace

AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, int outputCount)
{
    mInputs = checkedCount(Tebik::maxChildren(description, "device", "input"), "inputs");
    mOutputs = checkedCount(outputCount, "outputs");
    mBeamParameters = checkedCount(Tebik::maxChildren(description, "device", "beam-parameter"), "beam parameters");
    mHardwareInputCount = checkedCount(Tebik::maxChildren(description, "device", "xhardwareinput"), "hardware inputs");
    mInputEqBands = checkedCount(Tebik::maxChildren(description, "input", "eq"), "input EQ bands");
    mOutputEqBands = checkedCount(Tebik::maxChildren(description, "output", "eq"), "output EQ bands");
    mMountAngleCount = Tebik::maxChildren(description, "device", "mount-angle");

    const quint64 ni = quint64(mInputs);
    const quint64 no = quint64(mOutputs);
    const quint64 bl = quint64(bandLimitersPerOutput);
    mDevice = reserveRegion(sizeof(tDeviceSetup));
    mInputRecords = reserveRegion(ni * sizeof(tInput));
    mOutputRecords = reserveRegion(no * sizeof(tOutput));
    mPowerLimiter = reserveRegion(sizeof(Tebik::tLimiter));
    mHardwareInputs = reserveRegion(quint64(mHardwareInputCount) * sizeof(Tebik::tHardwareInput));
    mInputEq = reserveRegion(ni * quint64(mInputEqBands) * sizeof(Tebik::tBiquad));
    mOutputEq = reserveRegion(no * quint64(mOutputEqBands) * sizeof(Tebik::tBiquad));
    mBandLimiterEq = reserveRegion(no * bl * bandLimiterEqBands * sizeof(Tebik::tBiquad));
    mBandLimiterTable = reserveRegion(no * bl * sizeof(Tebik::tBandLimiter));
    mBeamAreaSize = mBeamParameters > 0 ? quint32(mBeamParameters) * 12u : quint32(beamTextSize);
    mBeam = reserveRegion(mBeamAreaSize);
    mMountAngles = reserveRegion(quint64(qMax(0, mMountAngleCount)) * 2u);
    mInputFir = reserveRegion(ni * inputFirTaps * sizeof(float));
    mOutputFir = reserveRegion(no * outputFirTaps * sizeof(float));
    mNames = reserveRegion((1 + ni + no) * quint64(nameFieldSize));
}

quint8 AddressSchemer::limiterCount() const
{
    return quint8(bandLimitersPerOutput);
}

quint32 AddressSchemer::inputEqOffset(quint8 input) const
{
    return mInputEq + quint32(input) * quint32(mInputEqBands) * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::inputAuxOffset(quint8) const
{
    return mBandLimiterTable;
}

quint32 AddressSchemer::channelNameOffset(quint8 channel) const
{
    return mNames + (quint32(channel) + 1) * nameFieldSize;
}

quint32 AddressSchemer::inputDataOffset(quint8 input) const
{
    return mInputFir + quint32(input) * inputFirTaps * sizeof(float);
}

quint32 AddressSchemer::outputEqOffset(int output) const
{
    return mOutputEq + quint32(output) * quint32(mOutputEqBands) * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::outputFirOffset(int output) const
{
    return mOutputFir + quint32(output) * outputFirTaps * sizeof(float);
}

quint32 AddressSchemer::bandLimiterEqOffset(int output, int limiter) const
{
    return mBandLimiterEq
           + (quint32(output) * bandLimitersPerOutput + quint32(limiter)) * bandLimiterEqBands * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::bandLimiterTableOffset(int output) const
{
    return mBandLimiterTable + quint32(output) * bandLimitersPerOutput * sizeof(Tebik::tBandLimiter);
}

quint32 AddressSchemer::outputNameOffset(int output) const
{
    return mNames + (1 + quint32(mInputs) + quint32(output)) * nameFieldSize;
}

} // namespace XwBin
