#include "tebik/binpreset/da/daglobaladdressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryrecords.h"
#include "tebik/binpreset/da/daglobalrecords.h"
#include "tebik/preset/tree/presetdescription.h"

#include <QDebug>

namespace DAGlobalBin {

AddressSchemer::AddressSchemer(const Tebik::PresetDescription *description, int outputs, int amps,
                               const Tebik::DeviceSpecMini &deviceTypeId)
    : mOutputs(outputs)
    , mEqBands(description ? description->maxChildren(QStringLiteral("input"), QStringLiteral("eq")) : 0)
    , mAmpsMax(maxAmps(deviceTypeId))
    , mAmps(qBound(0, amps, mAmpsMax))
{
    if (mOutputs < 0 || mOutputs > 255 || mEqBands > 255)
        throw Tebik::TreeExportFailure(QStringLiteral("%1 outputs do not fit the image").arg(mOutputs));
    qDebug().noquote() << "Building schemer for" << deviceTypeId.toString() << ", nAmpsMax=" << mAmpsMax
                       << ", nAmps=" << mAmps;
    const quint64 b = quint64(mOutputs);
    reserveRegion(sizeof(tDevice));
    mInputs = reserveRegion(sizeof(tInput) * b);
    mOutputRecords = reserveRegion(sizeof(tOutput) * b);
    mAmpRecords = reserveRegion(sizeof(Tebik::tAmp) * quint64(mAmpsMax));
    mRefs = reserveRegion(sizeof(Tebik::tSpeakerPresetRef) * b);
    mEq = reserveRegion(sizeof(Tebik::tBiquad) * quint64(mEqBands) * b);
    mNames = reserveRegion(nameFieldSize * (b + 1));
}

int AddressSchemer::maxAmps(const Tebik::DeviceSpecMini &id)
{
    using Tebik::DeviceSpecMini;
    using Tebik::DeviceTypeId;
    if (id == DeviceSpecMini(4, DeviceTypeId(176), {1}) || id == DeviceSpecMini(49, DeviceTypeId(176), {1})
        || id == DeviceSpecMini(1, DeviceTypeId(177), {1}))
        return 4;
    if (id == DeviceSpecMini(1, DeviceTypeId(177), {2}))
        return 8;
    return 0;
}

quint32 AddressSchemer::inputEqOffset(quint8 input) const
{
    return mEq + quint32(input) * quint32(mEqBands) * sizeof(Tebik::tBiquad);
}

quint32 AddressSchemer::channelNameOffset(quint8 channel) const
{
    return mNames + (quint32(channel) + 1) * nameFieldSize;
}

quint32 AddressSchemer::speakerPresetRefOffset(int input) const
{
    return mRefs + quint32(input) * sizeof(Tebik::tSpeakerPresetRef);
}

} // namespace DAGlobalBin
