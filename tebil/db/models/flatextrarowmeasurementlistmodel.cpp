/*
 * Supplies the content of a single extra row, labelled as flat and carrying measurement id 0,
 * while the proxy base shifts the source rows down by one.
 */
#include "tebil/db/models/flatextrarowmeasurementlistmodel.h"

#include "tebik/style/liststyle.h"
#include "tebil/db/models/measurementlistmodel.h"

namespace Tebil {

FlatExtraRowMeasurementListModel::FlatExtraRowMeasurementListModel(QAbstractItemModel *source, QObject *parent)
    : Tebik::AbstractExtraRowProxyModel(source, 1, parent)
    , mLabel(tr("Flat"))
{
}

FlatExtraRowMeasurementListModel::~FlatExtraRowMeasurementListModel() = default;

QVariant FlatExtraRowMeasurementListModel::extraRowData(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // Column 1 holds the label; the other columns show 0.
        if (index.column() == 1)
            return mLabel;
        return 0;
    case Qt::ForegroundRole:
        return weakRowColour();
    case MeasurementListModel::IdRole:
        return 0;
    default:
        return {};
    }
}

} // namespace Tebil
