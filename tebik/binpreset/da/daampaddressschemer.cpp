/*
 * Computes where each part of a DA amplifier image starts. The constructor checks the counts and
 * reserves the regions one after another; the accessors then only add multiples of a record size
 * to the stored starts. The sequence of reserveRegion calls is therefore the image layout itself,
 * and regionStarts has to list the regions in the same sequence.
 */
#include "tebik/binpreset/da/daampaddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/da/daamprecords.h"
#include "tebik/preset/tree/presetdescription.h"

#include <QVector>

namespace DAAmpBin {

namespace {

// Lets 0 to 255 through unchanged and throws from 256 on, so the getters can narrow the counts to
// quint8 without loss.
int byteCount(int value, const char *what)
{
    if (value < 0 || value > 255)
        throw Tebik::TreeExportFailure(
            QStringLiteral("%1 %2 do not fit the image").arg(value).arg(QLatin1String(what)));
    return value;
}

} // namespace

// Without a description there are no power points, and their region is empty.
AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, int modes, int supplies,
                               int inputsPerMode, int outputsPerMode)
    : mModes(byteCount(modes, "operation modes"))
    , mSupplies(byteCount(supplies, "power supplies"))
    , mInputs(byteCount(inputsPerMode, "inputs"))
    , mOutputs(byteCount(outputsPerMode, "outputs"))
    , mPoints(description
                  ? byteCount(description->maxChildren(QStringLiteral("output"), QStringLiteral("power-characteristic")),
                              "power points")
                  : 0)
{
    // Widened so that the products below are formed in 64 bits and cannot wrap before
    // reserveRegion receives them.
    const quint64 m = quint64(mModes);
    // The result is not stored because the device record comes first, at headerSize, as
    // deviceBlockOffset reports.
    reserveRegion(sizeof(tDevice));
    mModeRecords = reserveRegion(sizeof(tOperationMode) * m);
    mSupplyRecords = reserveRegion(sizeof(tPowerSupply) * quint64(mSupplies));
    mInputRecords = reserveRegion(sizeof(tInput) * m * quint64(mInputs));
    mOutputRecords = reserveRegion(sizeof(tOutput) * m * quint64(mOutputs));
    mLimiters = reserveRegion(sizeof(tPowerlimiter) * quint64(mSupplies));
    mPointRecords = reserveRegion(sizeof(Tebik::tPowerCharacteristic) * m * quint64(mOutputs) * quint64(mPoints));
    mTexts = reserveRegion(textAreaFixedSize + modeNameSize * m);
}

quint32 AddressSchemer::modeInputsOffset(int mode) const
{
    return mInputRecords + quint32(mode * mInputs) * sizeof(tInput);
}

quint32 AddressSchemer::modeOutputsOffset(int mode) const
{
    return mOutputRecords + quint32(mode * mOutputs) * sizeof(tOutput);
}

quint32 AddressSchemer::limiterOffset(int supply) const
{
    return mLimiters + quint32(supply) * sizeof(tPowerlimiter);
}

// Outputs are counted through all modes: with 4 outputs per mode, output 2 of mode 1 is g = 6, and
// 6 * mPoints records precede its points.
quint32 AddressSchemer::pointsOffset(int g) const
{
    return mPointRecords + quint32(g * mPoints) * sizeof(Tebik::tPowerCharacteristic);
}

quint32 AddressSchemer::modeNameOffset(int mode) const
{
    return mTexts + textAreaFixedSize + quint32(mode) * modeNameSize;
}

QVector<quint32> AddressSchemer::regionStarts() const
{
    return {headerSize, mModeRecords, mSupplyRecords, mInputRecords, mOutputRecords, mLimiters, mPointRecords, mTexts};
}

} // namespace DAAmpBin
