#pragma once

#include "tebil/db/models/measurementlistmodel.h"

namespace Tebil {

/*!
 * The project's measurement list with a leading ideal flat response, id 0;
 * model row r > 0 is stored row r - 1.
 */
class DefaultFlatMeasurementListModel : public MeasurementListModel
{
    Q_OBJECT

public:
    DefaultFlatMeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent = nullptr);
    ~DefaultFlatMeasurementListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! 0 for the flat response's id 0.
    int rowOfId(int id) const override;

    Tebik::ComplexCurve curve(int id) const override;
    double offsetMs(int id) const override;
    double measurementVoltage(int id) const override;
    std::optional<double> measurementMicDistance(int id) const override;

    //! 16385 points of 1 + 0i on the analysis grid of 96 kHz.
    static Tebik::ComplexCurve flatCurve();
};

} // namespace Tebil
