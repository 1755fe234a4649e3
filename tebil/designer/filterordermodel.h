#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractListModel>
#include <QStringList>

namespace Tebik {
class DPreset;
}

/*!
 * The filter orders 1 to 16 that an order choice offers, row r standing for
 * order r + 1. The characteristics at the given addresses disable the orders
 * they cannot realise: Linkwitz-Riley only has even orders, Bessel none above
 * 10. Disabled rows stay in the list, so a stored order is always shown.
 */
class FilterOrderModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int orderCount = 16;

    //! \a preset is not owned and must outlive the model.
    FilterOrderModel(Tebik::DPreset *preset, Tebik::TIBAList characteristicAddresses, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    //! Views read the flags anew when they open; nothing is announced.
    void setCharacteristicAddresses(Tebik::TIBAList characteristicAddresses);
    const Tebik::TIBAList &characteristicAddresses() const { return mCharacteristicAddresses; }

private:
    bool anyCharacteristicIs(int code) const;

    Tebik::DPreset *mPreset;
    Tebik::TIBAList mCharacteristicAddresses;
    QStringList mLabels;
};
