/*
 * Puts a synthetic flat measurement with id 0 before the stored rows of the measurement list.
 * Access by row shifts by one: data() and rowCount() count the extra row, and rowOfId() adds it
 * back. Access by id needs no shift; the getters answer id 0 with constants and pass other ids to
 * the base class.
 */
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"

#include "tebik/config/frequencygrid.h"
#include "tebik/style/liststyle.h"

namespace Tebil {

DefaultFlatMeasurementListModel::DefaultFlatMeasurementListModel(const QString &table, const QSqlDatabase &database,
                                                                 QObject *parent)
    : MeasurementListModel(table, database, parent)
{
}

DefaultFlatMeasurementListModel::~DefaultFlatMeasurementListModel() = default;

Tebik::ComplexCurve DefaultFlatMeasurementListModel::flatCurve()
{
    // Built on the first call and reused by all instances.
    static const Tebik::ComplexCurve curve = [] {
        const Tebik::FrequencyGrid grid(96000.0);
        QList<std::complex<float>> values;
        values.reserve(int(grid.points));
        for (quint64 i = 0; i < grid.points; ++i)
            values.append(std::complex<float>(1.0f, 0.0f));
        return Tebik::ComplexCurve(values, Tebik::SamplingMetaData(grid.sampleRate, grid.points));
    }();
    return curve;
}

int DefaultFlatMeasurementListModel::rowCount(const QModelIndex &parent) const
{
    // Without this test the extra row would also be counted below each item.
    if (parent.isValid())
        return 0;
    return MeasurementListModel::rowCount(parent) + 1;
}

QVariant DefaultFlatMeasurementListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Column 1 carries the label and the other columns show 0. IdRole gets an empty value, which
    // toInt() turns into 0, the id of this row.
    if (index.row() == 0) {
        if (role == Qt::DisplayRole)
            return index.column() == 1 ? QVariant(tr("Flat, 94 dB")) : QVariant(0);
        if (role == Qt::ForegroundRole)
            return weakRowColour();
        if (role == CurveRole)
            return QVariant::fromValue(flatCurve());
        return {};
    }
    // Model row 3 is stored row 2. The base reads the id through QSqlTableModel, so the shift is
    // not applied twice.
    return MeasurementListModel::data(MeasurementListModel::index(index.row() - 1, index.column()), role);
}

int DefaultFlatMeasurementListModel::rowOfId(int id) const
{
    if (id == 0)
        return 0;
    const int stored = storedRowOfId(id);
    // A missing id must stay -1; adding 1 would point at the flat row.
    return stored < 0 ? -1 : stored + 1;
}

Tebik::ComplexCurve DefaultFlatMeasurementListModel::curve(int id) const
{
    return id == 0 ? flatCurve() : MeasurementListModel::curve(id);
}

double DefaultFlatMeasurementListModel::offsetMs(int id) const
{
    return id == 0 ? 0.0 : MeasurementListModel::offsetMs(id);
}

double DefaultFlatMeasurementListModel::measurementVoltage(int id) const
{
    return id == 0 ? 0.0 : MeasurementListModel::measurementVoltage(id);
}

std::optional<double> DefaultFlatMeasurementListModel::measurementMicDistance(int id) const
{
    // The flat response has a distance of 0, which differs from a stored measurement without one.
    return id == 0 ? std::optional<double>(0.0) : MeasurementListModel::measurementMicDistance(id);
}

} // namespace Tebil
