#include "tebil/db/measurementlistmodel.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sstream>

namespace Tebil {

MeasurementListModel::MeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent)
    : QSqlTableModel(parent, database)
{
    setTable(table);
    setEditStrategy(QSqlTableModel::OnFieldChange);
}

MeasurementListModel::~MeasurementListModel() = default;

QVariant MeasurementListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == CurveRole || role == IdRole) {
        // Read through the base: a subclass may shift rows in its own data().
        const int id = QSqlTableModel::data(index.sibling(index.row(), fieldIndex(QStringLiteral("id"))), Qt::EditRole).toInt();
        if (role == IdRole)
            return id;
        return QVariant::fromValue(curve(id));
    }
    return QSqlTableModel::data(index, role);
}

QVariant MeasurementListModel::column(int id, const QString &name) const
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id=?;").arg(name, tableName()));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qDebug() << "No measurement" << id << "in" << tableName() << query.lastError().text();
        return {};
    }
    return query.value(0);
}

Tebik::ComplexCurve curveFromSpk(const QByteArray &spk, double offsetMs)
{
    Tebik::SpkReader reader(std::make_unique<std::istringstream>(std::string(spk.constData(), std::size_t(spk.size()))));
    const std::vector<std::complex<float>> values = reader.readChannel();
    Tebik::SamplingMetaData sampling = reader.sampling;
    sampling.offset = offsetMs;
    QList<std::complex<float>> list;
    list.reserve(int(values.size()));
    for (const auto &v : values)
        list.append(v);
    return Tebik::ComplexCurve(list, sampling);
}

Tebik::ComplexCurve MeasurementListModel::curve(int id) const
{
    const QVariant blob = column(id, QStringLiteral("spk"));
    if (!blob.isValid())
        return {};
    try {
        return curveFromSpk(blob.toByteArray(), offsetMs(id));
    } catch (const std::exception &e) {
        qWarning() << "Unreadable measurement" << id << e.what();
        return {};
    }
}

double MeasurementListModel::offsetMs(int id) const
{
    return column(id, QStringLiteral("offset_ms")).toDouble();
}

double MeasurementListModel::measurementVoltage(int id) const
{
    return column(id, QStringLiteral("measurement_voltage")).toDouble();
}

std::optional<double> MeasurementListModel::measurementMicDistance(int id) const
{
    const QVariant v = column(id, QStringLiteral("measurement_mic_distance"));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

bool MeasurementListModel::hasId(int id) const
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE id=?;").arg(tableName()));
    query.addBindValue(id);
    return query.exec() && query.next();
}

bool MeasurementListModel::loadAllCurves() const
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT id, spk FROM %1;").arg(tableName()))) {
        qWarning() << "Failed reading measurements:" << query.lastError().text();
        return false;
    }
    while (query.next()) {
        try {
            curveFromSpk(query.value(1).toByteArray(), 0.0);
        } catch (const std::exception &e) {
            qWarning() << "Unreadable measurement" << query.value(0).toInt() << e.what();
            return false;
        }
    }
    return true;
}

void MeasurementListModel::refresh()
{
    select();
}

bool MeasurementListModel::updateColumn(int id, const QString &name, double value)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?;").arg(tableName(), name));
    query.addBindValue(value);
    query.addBindValue(id);
    if (!query.exec()) {
        qWarning() << "Failed storing" << name << ":" << query.lastError().text();
        return false;
    }
    return true;
}

bool MeasurementListModel::setMeasurementMicDistance(int id, double value)
{
    if (!updateColumn(id, QStringLiteral("measurement_mic_distance"), value))
        return false;
    Q_EMIT measurementMicDistanceChanged(id, value);
    return true;
}

bool MeasurementListModel::setMeasurementVoltage(int id, double value)
{
    if (!updateColumn(id, QStringLiteral("measurement_voltage"), value))
        return false;
    Q_EMIT measurementVoltageChanged(id, value);
    return true;
}

} // namespace Tebil
