/*
 * Converts a list of EQ bands to and from two other forms: 12-byte device records and the EQ items
 * of a preset. Both directions of the record form take their scaling from the frequency, quality
 * and gain items of one description, looked up per call. The preset form copies bands item by item
 * in the order the preset lists them.
 */
#include "tebik/binpreset/cuscon/cusconeqvalue.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/signal/cusconeqbands.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/illegalcusconvalue.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QtEndian>

namespace Tebik {

namespace {

struct BandItems
{
    const TreeItemDescription *frequency;
    const TreeItemDescription *quality;
    const TreeItemDescription *gain;
};

// Throws unless all three items exist, so callers may dereference them unchecked. The pointers
// belong to the repository's description.
BandItems bandItems(const DeviceConfigRepo &repository)
{
    const PresetDescription *description = repository.presetDescription(cusConDescriptionTypeId);
    if (!description)
        throw Exception(QStringLiteral("No preset description of type %1").arg(cusConDescriptionTypeId));
    BandItems items{description->itemDescription(QStringLiteral("frequency")),
                    description->itemDescription(QStringLiteral("quality")),
                    description->itemDescription(QStringLiteral("gain"))};
    if (!items.frequency || !items.quality || !items.gain)
        throw Exception(QStringLiteral("Preset description %1 lacks EQ band items").arg(cusConDescriptionTypeId));
    return items;
}

// Compares field by field; a field added to the band must be added here too, or bands differing in
// it count as equal.
bool sameBand(const EqBand &a, const EqBand &b)
{
    return a.first.frequency == b.first.frequency && a.first.eqtype == b.first.eqtype
           && a.first.quality == b.first.quality && a.first.gain == b.first.gain && a.second == b.second;
}

// Matches every EQ item of the first input, whatever its index; shared so that toPreset and
// fromPreset address the same items.
const TIBAList &eqItemsPattern()
{
    static const TIBAList pattern{deviceInputAddr(0), QStringLiteral("eq"), TIBA::Wildcard{}};
    return pattern;
}

} // namespace

bool CusConEqValue::operator==(const CusConEqValue &other) const
{
    // A value without a list is unequal even to itself, so it should not be searched for by
    // comparison.
    if (!mBands || !other.mBands || mBands->size() != other.mBands->size())
        return false;
    for (std::size_t i = 0; i < mBands->size(); ++i) {
        if (!sameBand((*mBands)[i], (*other.mBands)[i]))
            return false;
    }
    return true;
}

std::vector<QByteArray> CusConEqValue::toDeviceBands(const DeviceConfigRepo &repository) const
{
    std::vector<QByteArray> records;
    // Returns before the description is looked up, so a value without a list converts even where
    // that description is missing.
    if (!mBands)
        return records;
    const BandItems items = bandItems(repository);
    records.reserve(mBands->size());
    for (const EqBand &band : *mBands) {
        // Zero-filled, which leaves the reserved bytes 10 and 11 at 0.
        QByteArray record(eqBandRecordSize, '\0');
        char *data = record.data();
        qToLittleEndian<quint32>(quint32(items.quality->binaryValue(band.first.quality)), data);
        // 0xC000 marks the band as valid and as an EQ, and the type goes into bits 8 to 11. An
        // active band of type 3 gives 0xC000 + 0x0300 + 0x1000 = 0xD300.
        quint16 flags = 0xC000 | quint16((band.first.eqtype & 0xF) << 8);
        if (band.second)
            flags |= 0x1000;
        qToLittleEndian<quint16>(flags, data + 4);
        qToLittleEndian<quint16>(quint16(items.gain->binaryValue(band.first.gain)), data + 6);
        qToLittleEndian<quint16>(quint16(items.frequency->binaryValue(band.first.frequency)), data + 8);
        records.push_back(record);
    }
    return records;
}

CusConEqValue CusConEqValue::fromDeviceBands(const std::vector<QByteArray> &records, const DeviceConfigRepo &repository)
{
    // Sized in advance because the decoder writes through an iterator, which growing the vector
    // would invalidate. Each call hands back the position for the next band.
    auto bands = std::make_shared<Bands>(records.size(), EqBand{BiquadParam{}, false});
    const BandItems items = bandItems(repository);
    auto out = bands->begin();
    for (const QByteArray &record : records) {
        // A short record cannot be decoded; it must not be read past its end.
        if (record.size() < eqBandRecordSize)
            throw IllegalCusConValue(QStringLiteral("tBiquad invalid"));
        out = eqBandsFromBinary(record.constData(), record.constData() + eqBandRecordSize, out, *items.frequency,
                                *items.quality, *items.gain);
    }
    return CusConEqValue(bands);
}

std::unique_ptr<DPreset> CusConEqValue::toPreset(const DeviceConfigRepo &repository) const
{
    std::unique_ptr<DPreset> preset = repository.createOwnedPreset(cusConDescriptionTypeId);
    // The EQ items must exist before they are queried, so the count is set first.
    preset->setChildCount(deviceInputAddr(0), QStringLiteral("eq"), nBands());
    const QList<TreeItem *> items = preset->items(eqItemsPattern());
    // Bounded by both counts, so neither list is read past its end.
    for (int i = 0; i < nBands() && i < items.size(); ++i)
        eqBandToItem((*mBands)[std::size_t(i)], *items.at(i));
    return preset;
}

CusConEqValue CusConEqValue::fromPreset(const DPreset &preset)
{
    // The result holds a list even when the preset has no EQ items, so isNull is false.
    auto bands = std::make_shared<Bands>();
    const QList<TreeItem *> items = preset.items(eqItemsPattern());
    bands->reserve(std::size_t(items.size()));
    for (const TreeItem *item : items)
        bands->push_back(eqBandFromItem(*item));
    return CusConEqValue(bands);
}

} // namespace Tebik
