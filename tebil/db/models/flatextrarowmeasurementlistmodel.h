#pragma once

#include "tebil/db/models/abstractextrarowproxymodel.h"

namespace Tebil {

/*!
 * A measurement list with a leading "Flat" row of measurement id 0, for
 * pickers that offer an ideal flat response beside the measurements.
 */
class FlatExtraRowMeasurementListModel : public Tebik::AbstractExtraRowProxyModel
{
    Q_OBJECT

public:
    explicit FlatExtraRowMeasurementListModel(QAbstractItemModel *source, QObject *parent = nullptr);
    ~FlatExtraRowMeasurementListModel() override;

protected:
    QVariant extraRowData(const QModelIndex &index, int role) const override;

private:
    QString mLabel;
};

} // namespace Tebil
