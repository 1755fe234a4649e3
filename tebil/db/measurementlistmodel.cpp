/*
 * Reads and writes the measurements of one table by row id, with its own SQL queries running
 * beside the row cache of QSqlTableModel. A curve is kept as an SPK blob: the imports check its
 * point count, and insertMeasurement() stores the bytes. On the way back, curve() fetches the blob
 * and curveFromSpk() decodes it, with the time offset taken from its own column. The imports end
 * with refresh() so that the cached rows catch up, while the two setters write a column and emit a
 * signal without reloading.
 */
#include "tebil/db/measurementlistmodel.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sstream>

namespace Tebil {

MeasurementListModel::MeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent)
    : QSqlTableModel(parent, database)
{
    // Naming the table loads nothing; the model has no rows until refresh() runs the select.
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
        // Nothing is cached here: each request queries and decodes the blob again. The call is
        // virtual, so a subclass can answer for ids that have no stored row.
        return QVariant::fromValue(curve(id));
    }
    return QSqlTableModel::data(index, role);
}

// Reads one field straight from the database, so it sees a value written by updateColumn() before
// any refresh(). Table and column names cannot be bound as parameters and are put into the text,
// so name has to be a column name fixed in the code. An invalid result means no row or a failed
// query; a stored NULL comes back as a valid but null variant.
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
    // The explicit length keeps zero bytes inside the blob, at which a plain C string would end.
    Tebik::SpkReader reader(std::make_unique<std::istringstream>(std::string(spk.constData(), std::size_t(spk.size()))));
    const std::vector<std::complex<float>> values = reader.readChannel();
    Tebik::SamplingMetaData sampling = reader.sampling;
    // The offset argument replaces whatever offset the reader supplied.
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
    // A reading error ends here as a logged warning and an empty curve, the same result a missing
    // row gives, so callers cannot tell the two apart.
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
    // Unlike the voltage and the offset, an absent distance stays distinguishable from a stored 0.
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

// Decodes each blob only to see whether it throws, so the offset passed is irrelevant. Stops at
// the first unreadable row; an empty table counts as readable.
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

// True means that the statement ran, not that a row had the id. The cached rows keep their old
// value until the next refresh().
bool MeasurementListModel::updateColumn(int id, const QString &name, double value, const char *what)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?;").arg(tableName(), name));
    query.addBindValue(value);
    query.addBindValue(id);
    if (!query.exec()) {
        qWarning().nospace() << "Failed storing " << what << ": " << query.lastError().text();
        return false;
    }
    return true;
}

bool MeasurementListModel::setMeasurementMicDistance(int id, double value)
{
    if (!updateColumn(id, QStringLiteral("measurement_mic_distance"), value, "microphone distance"))
        return false;
    Q_EMIT measurementMicDistanceChanged(id, value);
    return true;
}

bool MeasurementListModel::setMeasurementVoltage(int id, double value)
{
    if (!updateColumn(id, QStringLiteral("measurement_voltage"), value, "measurement voltage"))
        return false;
    Q_EMIT measurementVoltageChanged(id, value);
    return true;
}

namespace {

// The remainder must be exactly 1: 16385 = 16 * 1024 + 1 passes, 16384 and 0 do not.
bool acceptableSize(quint64 n)
{
    return n % 16 == 1;
}

QByteArray spkImage(const std::vector<std::complex<float>> &values, const Tebik::SamplingMetaData &sampling)
{
    auto out = std::make_shared<std::ostringstream>();
    {
        Tebik::SpkWriter writer(out, sampling, 1);
        writer.writeData(values);
    }
    // The writer's scope has closed by now, so anything it writes on destruction is included; the
    // shared pointer keeps the stream alive beyond it.
    const std::string bytes = out->str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

} // namespace

// Leaves the refresh to the caller, so that a file with several channels reloads the table once.
// The values are bound by position and must stay in the order of the column list.
int MeasurementListModel::insertMeasurement(const QString &name, const QByteArray &spk, double offsetMs)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO %1 (name, spk, offset_ms, measurement_voltage, measurement_mic_distance) "
                                 "VALUES (?, ?, ?, ?, ?);")
                      .arg(tableName()));
    query.addBindValue(name);
    query.addBindValue(spk);
    query.addBindValue(offsetMs);
    query.addBindValue(2.83);
    query.addBindValue(4.0);
    execOrThrow(query);
    return query.lastInsertId().toInt();
}

int MeasurementListModel::importCurve(const QString &name, const Tebik::ComplexCurve &curve)
{
    // Checked before anything is encoded or stored, so a refused curve leaves the table as it was.
    if (!acceptableSize(curve.samplingData.nSamples))
        throw Tebik::IllegalCurveSize(curve.samplingData.nSamples);
    const std::vector<std::complex<float>> values(curve.values.cbegin(), curve.values.cend());
    const int id = insertMeasurement(name, spkImage(values, curve.samplingData), curve.energyCentreMs());
    refresh();
    return id;
}

int MeasurementListModel::importSpkFile(const QString &path)
{
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QString name = QFileInfo(path).fileName();
    // Only the final extension goes, in any case: "a.b.SPK" becomes "a.b".
    name.remove(QRegularExpression(QStringLiteral("\\.spk$"), QRegularExpression::CaseInsensitiveOption));

    Tebik::SpkReader reader(std::make_unique<std::istringstream>(std::string(bytes.constData(), std::size_t(bytes.size()))));
    const int channels = reader.channels;
    const bool multi = channels > 1;
    if (!acceptableSize(reader.sampling.nSamples))
        throw Tebik::IllegalCurveSize(reader.sampling.nSamples);
    // All channels are decoded before the first insert, so one that cannot be read leaves no rows
    // behind.
    std::vector<std::vector<std::complex<float>>> data;
    for (int c = 0; c < channels; ++c)
        data.push_back(reader.readChannel());
    int id = -1;
    for (int c = 0; c < channels; ++c) {
        const Tebik::ComplexCurve curve(QList<std::complex<float>>(data[std::size_t(c)].cbegin(), data[std::size_t(c)].cend()),
                                        reader.sampling);
        const double offsetMs = curve.energyCentreMs();
        qDebug() << "Importing measurement" << name << "Ch." << c + 1 << ", n_samples:" << reader.sampling.nSamples
                 << ", sampling rate:" << reader.sampling.sr << ", offset:" << offsetMs << "ms";
        // Two channels of "a.spk" become "a (Ch. 1)" and "a (Ch. 2)", each encoded anew as its own
        // image. A single channel keeps the bytes of the file unchanged.
        id = insertMeasurement(multi ? name + QStringLiteral(" (Ch. %1)").arg(c + 1) : name,
                               multi ? spkImage(data[std::size_t(c)], reader.sampling) : bytes, offsetMs);
    }
    refresh();
    return id;
}

} // namespace Tebil
