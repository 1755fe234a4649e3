#pragma once

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <memory>
#include <vector>

namespace Tebik {

class DeviceConfigRepo;
class DPreset;

/*!
 * Value of a parametric EQ control: a shared list of bands. No list means no
 * bands; such a value equals no other value, not even another one without list.
 */
class CusConEqValue
{
    Q_GADGET
    Q_PROPERTY(int nBands READ nBands)

public:
    using Bands = std::vector<EqBand>;

    CusConEqValue() = default;
    explicit CusConEqValue(std::shared_ptr<Bands> bands) : mBands(std::move(bands)) {}

    int nBands() const { return mBands ? int(mBands->size()) : 0; }
    const std::shared_ptr<Bands> &bands() const { return mBands; }
    bool isNull() const { return !mBands; }

    //! Both hold lists of equal length whose bands agree exactly.
    bool operator==(const CusConEqValue &other) const;
    bool operator!=(const CusConEqValue &other) const { return !(*this == other); }

    //! One 12-byte device record per band, through the items of description 6502.
    std::vector<QByteArray> toDeviceBands(const DeviceConfigRepo &repository) const;
    //! Bands decoded from 12-byte device records; throws IllegalCusConValue for a bad record.
    static CusConEqValue fromDeviceBands(const std::vector<QByteArray> &records, const DeviceConfigRepo &repository);
    //! A new preset of type 6502 whose /device[0]/input[0]/eq[i] hold the bands; owned by the caller.
    std::unique_ptr<DPreset> toPreset(const DeviceConfigRepo &repository) const;
    //! The bands of the EQ items of an EQ preset.
    static CusConEqValue fromPreset(const DPreset &preset);

private:
    std::shared_ptr<Bands> mBands;
};

//! Configuration type of the description that encodes custom-control values.
constexpr int cusConDescriptionTypeId = 6502;

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConEqValue)
