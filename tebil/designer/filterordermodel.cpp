/*
 * Offers a fixed list of sixteen filter slopes and disables those that a characteristic in the
 * preset rules out. The labels are built once, while the flags are worked out anew on each query
 * from the preset's current values.
 */
#include "tebil/designer/filterordermodel.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include <utility>

namespace {

constexpr int kOrderBesselCode = 1;
constexpr int kOrderLinkwitzRileyCode = 3;
//! Bessel filters of higher orders are not designed.
constexpr int kOrderBesselMaximum = 10;

} // namespace

FilterOrderModel::FilterOrderModel(Tebik::DPreset *preset, Tebik::TIBAList characteristicAddresses,
                                   QObject *parent)
    : QAbstractListModel(parent)
    , mPreset(preset)
    , mCharacteristicAddresses(std::move(characteristicAddresses))
{
    // Each order adds 6 dB per octave: row 0 reads 6 dB/Oct, row 15 reads 96 dB/Oct.
    for (int row = 0; row < orderCount; ++row)
        mLabels << tr("%1 dB/Oct").arg(6 * (row + 1));
}

int FilterOrderModel::rowCount(const QModelIndex &) const
{
    return orderCount;
}

QVariant FilterOrderModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= orderCount)
        return QVariant();
    return mLabels.at(index.row());
}

Qt::ItemFlags FilterOrderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (!index.isValid())
        return result;
    const int row = index.row();
    // Even rows are the odd orders; row 2, for example, is order 3.
    if (row % 2 == 0 && anyCharacteristicIs(kOrderLinkwitzRileyCode))
        result &= ~Qt::ItemIsEnabled;
    // Row 10, order 11, is the first one disabled here.
    if (row + 1 > kOrderBesselMaximum && anyCharacteristicIs(kOrderBesselCode))
        result &= ~Qt::ItemIsEnabled;
    return result;
}

void FilterOrderModel::setCharacteristicAddresses(Tebik::TIBAList characteristicAddresses)
{
    mCharacteristicAddresses = std::move(characteristicAddresses);
}

bool FilterOrderModel::anyCharacteristicIs(int code) const
{
    if (!mPreset || mCharacteristicAddresses.isEmpty())
        return false;
    // The ok flag matters because toInt() turns a value that is no number into 0, which must not
    // pass for a code.
    return Tebik::anyValueMatches(*mPreset, mCharacteristicAddresses, [code](const QVariant &value) {
        bool ok = false;
        const int v = value.toInt(&ok);
        return ok && v == code;
    });
}
