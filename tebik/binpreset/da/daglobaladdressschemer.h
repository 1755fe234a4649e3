#pragma once

#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/preset/device/devicetypeid.h"

namespace Tebik {
class PresetDescription;
}

namespace DAGlobalBin {

/*!
 * Layout of a DA global preset image: device record, B input and B output
 * records, the amplifier records the device type allows, B speaker preset
 * references, E EQ bands per input, then the preset name and one name per
 * input. The CRC covers the whole image.
 */
class AddressSchemer : public Tebik::AbstractAddressSchemer
{
public:
    //! Throws TreeExportFailure for more than 255 outputs.
    AddressSchemer(const Tebik::PresetDescription *description, int outputs, int amps,
                   const Tebik::DeviceSpecMini &deviceTypeId);

    //! The most amplifier records a device type allows: 4, 8, or 0 for devices without amplifier blocks.
    static int maxAmps(const Tebik::DeviceSpecMini &deviceTypeId);

    quint8 inputCount() const override { return quint8(mOutputs); }
    quint8 outputCount() const override { return quint8(mOutputs); }
    quint8 inputEqBandCount() const override { return quint8(mEqBands); }
    quint32 deviceBlockOffset() const override { return headerSize; }
    quint32 nameOffset() const override { return mNames; }
    quint32 inputEqOffset(quint8 input) const override;
    quint32 inputAuxOffset(quint8) const override { return 0; }
    quint32 channelNameOffset(quint8 channel) const override;
    quint32 inputDataOffset(quint8) const override { return 0; }
    quint32 crcLength() const override { return imageSize(); }

    int amps() const { return mAmps; }
    int ampsMax() const { return mAmpsMax; }
    quint32 inputsOffset() const { return mInputs; }
    quint32 outputsOffset() const { return mOutputRecords; }
    quint32 ampsOffset() const { return mAmpRecords; }
    quint32 speakerPresetRefOffset(int input) const;

private:
    int mOutputs = 0;
    int mEqBands = 0;
    int mAmpsMax = 0;
    int mAmps = 0;
    quint32 mInputs = 0;
    quint32 mOutputRecords = 0;
    quint32 mAmpRecords = 0;
    quint32 mRefs = 0;
    quint32 mEq = 0;
    quint32 mNames = 0;
};

} // namespace DAGlobalBin
