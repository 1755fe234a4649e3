#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/binpreset/da/daamprecords.h"

#include <QVector>

namespace Tebik {
class PresetDescription;
}

namespace DAAmpBin {

/*!
 * Layout of a DA amplifier image: device record, operation modes, power
 * supplies, A inputs and B outputs per mode, power limiters, K power points
 * per output, then the texts. The image carries no CRC.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    //! Throws TreeExportFailure for counts beyond their 8-bit header fields.
    AddressSchemer(const Tebik::PresetDescription *description, int modes, int supplies, int inputsPerMode,
                   int outputsPerMode);

    quint8 inputCount() const override { return quint8(mInputs); }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 byte58() const override { return quint8(mModes); }
    quint8 byte54() const override { return quint8(mSupplies); }
    quint32 deviceBlockOffset() const override { return headerSize; }
    quint32 nameOffset() const override { return mTexts; }
    quint32 inputEqOffset(quint8) const override { return 0; }
    quint32 inputAuxOffset(quint8) const override { return 0; }
    quint32 channelNameOffset(quint8) const override { return 0; }
    quint32 inputDataOffset(quint8) const override { return 0; }
    quint32 crcLength() const override { return 0; }

    int pointsPerOutput() const { return mPoints; }
    quint32 modesOffset() const { return mModeRecords; }
    quint32 suppliesOffset() const { return mSupplyRecords; }
    quint32 modeInputsOffset(int mode) const;
    quint32 modeOutputsOffset(int mode) const;
    quint32 limiterOffset(int supply) const;
    //! Points of output g = mode x B + output.
    quint32 pointsOffset(int g) const;
    quint32 ampIdOffset() const { return mTexts + nameFieldSize; }
    quint32 modeNameOffset(int mode) const;
    //! Region starts, in image order.
    QVector<quint32> regionStarts() const;

private:
    int mModes = 0;
    int mSupplies = 0;
    int mInputs = 0;
    int mOutputs = 0;
    int mPoints = 0;
    quint32 mModeRecords = 0;
    quint32 mSupplyRecords = 0;
    quint32 mInputRecords = 0;
    quint32 mOutputRecords = 0;
    quint32 mLimiters = 0;
    quint32 mPointRecords = 0;
    quint32 mTexts = 0;
};

} // namespace DAAmpBin
