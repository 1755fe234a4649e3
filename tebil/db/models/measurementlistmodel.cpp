#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/rowfunctions.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <fstream>
#include <istream>
#include <sstream>
#include <streambuf>

namespace Tebil {

namespace {

QByteArray singleChannelImage(const std::vector<std::complex<float>> &values, const Tebik::SamplingMetaData &sampling)
{
    auto out = std::make_shared<std::ostringstream>(std::ios_base::out | std::ios_base::binary);
    {
        Tebik::SpkWriter writer(out, sampling, 1);
        writer.writeData(values);
    }
    const std::string bytes = out->str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

double centroidDelayMs(const std::vector<std::complex<float>> &values, const Tebik::SamplingMetaData &sampling)
{
    return Tebik::ComplexCurve(QList<std::complex<float>>(values.cbegin(), values.cend()), sampling).energyCentreMs();
}

} // namespace

bool isAcceptableCurveSize(quint64 n)
{
    return n % 16 == 1;
}

namespace {

//! Reads the bytes in place: spectra of a megabyte are read at every start.
class ByteArrayBuffer : public std::streambuf
{
public:
    explicit ByteArrayBuffer(const QByteArray &bytes) : mBytes(bytes)
    {
        // The array is shared, never written: constData() does not detach it.
        char *begin = const_cast<char *>(mBytes.constData());
        setg(begin, begin, begin + mBytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type size = egptr() - eback();
        off_type base = 0;
        if (direction == std::ios_base::cur)
            base = gptr() - eback();
        else if (direction == std::ios_base::end)
            base = size;
        const off_type target = base + offset;
        if (target < 0 || target > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    const QByteArray mBytes;
};

class ByteArrayStream : public std::istream
{
public:
    explicit ByteArrayStream(const QByteArray &bytes) : std::istream(nullptr), mBuffer(bytes) { rdbuf(&mBuffer); }

private:
    ByteArrayBuffer mBuffer;
};

} // namespace

std::unique_ptr<std::istream> makeInputStream(const QByteArray &bytes)
{
    return std::make_unique<ByteArrayStream>(bytes);
}

DecodedCurve decodeSpkBlob(const QByteArray &bytes)
{
    Tebik::SpkReader reader(makeInputStream(bytes));
    // Checked before the channel is read: an unacceptable size needs no allocation.
    if (!isAcceptableCurveSize(reader.sampling.nSamples))
        throw Tebik::IllegalCurveSize(reader.sampling.nSamples);
    std::vector<std::complex<float>> points = reader.readChannel();
    return DecodedCurve(std::move(points), reader.sampling);
}

MeasurementListModel::MeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent)
    : QSqlQueryModel(parent)
    , mTableName(table)
    , mDatabase(database)
{
    refresh();
}

MeasurementListModel::~MeasurementListModel() = default;

void MeasurementListModel::refresh()
{
    mDelayCache.clear();
    mCurveCache.clear();
    setQuery(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(mTableName), mDatabase);
    if (lastError().isValid())
        qWarning() << "Failed reading measurements of" << mTableName << ":" << lastError().text();
    // Lookups by id and the distance fill run over every row, not the first batch.
    fetchAllRows(this);
}

QVariant MeasurementListModel::data(const QModelIndex &index, int role) const
{
    if (role == CurveRole) {
        if (!index.isValid())
            return {};
        return QVariant::fromValue(curve(rowIdAt(index.row())));
    }
    if (role == IdRole) {
        if (!index.model())
            return {};
        // Read through this class: a subclass that shifts rows in its own
        // data() would otherwise answer for the wrong row.
        return QSqlQueryModel::data(QSqlQueryModel::index(index.row(), 0), Qt::DisplayRole);
    }
    return QSqlQueryModel::data(index, role);
}

int MeasurementListModel::rowIdAt(int row) const
{
    return QSqlQueryModel::data(QSqlQueryModel::index(row, 0), Qt::DisplayRole).toInt();
}

int MeasurementListModel::rowOfId(int id) const
{
    return storedRowOfId(id);
}

int MeasurementListModel::storedRowOfId(int id) const
{
    const int rows = QSqlQueryModel::rowCount();
    for (int row = 0; row < rows; ++row) {
        if (rowIdAt(row) == id)
            return row;
    }
    return -1;
}

bool MeasurementListModel::hasId(int id) const
{
    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE id=?;").arg(mTableName));
    query.addBindValue(id);
    return query.exec() && query.next();
}

QString MeasurementListModel::nameAt(int id) const
{
    const int row = storedRowOfId(id);
    if (row < 0)
        return QString();
    return QSqlQueryModel::data(QSqlQueryModel::index(row, 1), Qt::DisplayRole).toString();
}

DecodedCurve MeasurementListModel::curveAt(int id) const
{
    const auto cached = mCurveCache.constFind(id);
    if (cached != mCurveCache.constEnd())
        return cached.value();
    mCurveCache.insert(id, DecodedCurve({}, Tebik::SamplingMetaData()));

    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("SELECT spk FROM %1 WHERE id=?").arg(mTableName));
    query.addBindValue(id);
    QByteArray bytes;
    if (query.exec() && query.next())
        bytes = query.value(0).toByteArray();
    else
        qCritical() << "Couldn't retrieve spk from database." << query.lastError().text();

    if (!bytes.isEmpty()) {
        try {
            mCurveCache.insert(id, decodeSpkBlob(bytes));
        } catch (const Tebik::Exception &e) {
            qCritical() << "Failed reading curve for id" << id << ":" << e.message();
        } catch (const Tebik::SpkReadError &e) {
            // A broken image is a fault of the stored data, not of the caller.
            qCritical() << "Failed reading curve for id" << id << ":" << e.what();
        }
    }
    return mCurveCache.value(id);
}

Tebik::ComplexCurve MeasurementListModel::curve(int id) const
{
    DecodedCurve decoded = curveAt(id);
    Tebik::SamplingMetaData sampling = decoded.second;
    // The curve calculators take the measurement's time offset from the grid.
    if (!decoded.first.empty())
        sampling.offset = offsetMs(id);
    return Tebik::ComplexCurve(QList<std::complex<float>>(decoded.first.cbegin(), decoded.first.cend()), sampling);
}

bool MeasurementListModel::loadAllCurves() const
{
    QSqlQuery query(mDatabase);
    if (!query.exec(QStringLiteral("SELECT id, spk FROM %1;").arg(mTableName))) {
        qWarning() << "Failed reading measurements:" << query.lastError().text();
        return false;
    }
    while (query.next()) {
        try {
            mCurveCache.insert(query.value(0).toInt(), decodeSpkBlob(query.value(1).toByteArray()));
        } catch (const Tebik::Exception &e) {
            qDebug() << "Found broken curve in" << mTableName << ":" << e.message();
            return false;
        } catch (const Tebik::SpkReadError &e) {
            qDebug() << "Found broken curve in" << mTableName << ":" << e.what();
            return false;
        }
    }
    return true;
}

double MeasurementListModel::columnValue(const QString &column, int id) const
{
    // Only the table's own columns reach the statement text.
    if (mDatabase.record(mTableName).indexOf(column) < 0) {
        qCritical() << "No column" << column << "in" << mTableName;
        return 0.0;
    }
    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(column, mTableName));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCritical() << "Couldn't retrieve" << column << "from db rowId" << id;
        return 0.0;
    }
    return query.value(0).toDouble();
}

double MeasurementListModel::offsetMs(int id) const
{
    return columnValue(QStringLiteral("offset_ms"), id);
}

double MeasurementListModel::measurementVoltage(int id) const
{
    return columnValue(QStringLiteral("measurement_voltage"), id);
}

std::optional<double> MeasurementListModel::measurementMicDistance(int id) const
{
    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("SELECT measurement_mic_distance FROM %1 WHERE id=?").arg(mTableName));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCritical() << "Couldn't retrieve measurement_mic_distance from db rowId" << id;
        return std::nullopt;
    }
    const QVariant value = query.value(0);
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

double MeasurementListModel::delayMs(int id) const
{
    const auto cached = mDelayCache.constFind(id);
    if (cached != mDelayCache.constEnd())
        return cached.value();
    const DecodedCurve decoded = curveAt(id);
    const double delay = Tebik::ComplexCurve(QList<std::complex<float>>(decoded.first.cbegin(), decoded.first.cend()),
                                             decoded.second)
                             .onsetMs();
    mDelayCache.insert(id, delay);
    return delay;
}

bool MeasurementListModel::setColumn(int id, const char *column, double value, const char *failure)
{
    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(mTableName, QLatin1String(column)));
    query.addBindValue(value);
    query.addBindValue(id);
    if (!query.exec()) {
        qCritical() << failure << id << value << query.lastError().text();
        return false;
    }
    if (qstrcmp(column, "measurement_voltage") == 0)
        Q_EMIT measurementVoltageChanged(id, value);
    else
        Q_EMIT measurementMicDistanceChanged(id, value);
    return true;
}

bool MeasurementListModel::setMeasurementVoltage(int id, double value)
{
    return setColumn(id, "measurement_voltage", value, "Failed setting measurement voltage");
}

bool MeasurementListModel::setMeasurementMicDistance(int id, double value)
{
    return setColumn(id, "measurement_mic_distance", value, "Failed setting mic distance");
}

bool MeasurementListModel::applyMicDistances(const MicDistanceMap &map)
{
    bool written = false;
    const int rows = QSqlQueryModel::rowCount();
    for (int row = 0; row < rows; ++row) {
        const int id = rowIdAt(row);
        if (measurementMicDistance(id))
            continue;
        setMeasurementMicDistance(id, map.distances.value(id, 4.0));
        written = true;
    }
    return written;
}

int MeasurementListModel::insertMeasurement(const QString &name, const QByteArray &spk, double offsetMs, double voltage,
                                            double micDistance)
{
    QSqlRecord record;
    const auto add = [&record](const char *field, const QVariant &value) {
        QSqlField f{QString::fromLatin1(field)};
        f.setValue(value);
        record.append(f);
    };
    add("name", name);
    add("spk", spk);
    add("offset_ms", offsetMs);
    add("measurement_voltage", voltage);
    add("measurement_mic_distance", micDistance);
    return insertRecord(mDatabase, record, mTableName);
}

int MeasurementListModel::importCurve(const QString &name, const Tebik::ComplexCurve &curve)
{
    if (!isAcceptableCurveSize(curve.samplingData.nSamples))
        throw Tebik::IllegalCurveSize(curve.samplingData.nSamples);
    const std::vector<std::complex<float>> values(curve.values.cbegin(), curve.values.cend());
    const int id = insertMeasurement(name, singleChannelImage(values, curve.samplingData), curve.energyCentreMs(), 2.83,
                                     4.0);
    refresh();
    Q_EMIT measurementsEdited();
    return id;
}

int MeasurementListModel::importSpkFile(const QString &path)
{
    // The header says how much a whole file holds: nothing past that is read,
    // so a huge file that is no measurement never lands in memory.
    std::unique_ptr<std::istream> head =
        std::make_unique<std::ifstream>(Tebik::toStdPath(path).toStdString(), std::ios::binary);
    if (!QFileInfo(path).isFile())
        head.reset();
    const Tebik::SpkReader header(std::move(head));
    if (!isAcceptableCurveSize(header.sampling.nSamples))
        throw Tebik::IllegalCurveSize(header.sampling.nSamples);
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(header.announcedBytes());
    QString name = QFileInfo(path).fileName();
    name.remove(QRegularExpression(QStringLiteral("\\.spk$"), QRegularExpression::CaseInsensitiveOption));
    const int id = importSpkData(name, bytes);
    refresh();
    if (id >= 0)
        Q_EMIT measurementsEdited();
    return id;
}

int MeasurementListModel::importSpkData(const QString &name, const QByteArray &bytes)
{
    Tebik::SpkReader reader(makeInputStream(bytes));
    const int channels = reader.channels;
    const bool multi = channels > 1;
    if (!isAcceptableCurveSize(reader.sampling.nSamples))
        throw Tebik::IllegalCurveSize(reader.sampling.nSamples);
    std::vector<std::vector<std::complex<float>>> data;
    data.reserve(std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        data.push_back(reader.readChannel());
    int id = -1;
    for (int c = 0; c < channels; ++c) {
        const std::vector<std::complex<float>> &values = data[std::size_t(c)];
        const double offsetMs = centroidDelayMs(values, reader.sampling);
        qDebug() << "Importing measurement" << name << "Ch." << c + 1 << ", n_samples:" << reader.sampling.nSamples
                 << ", sampling rate:" << reader.sampling.sr << ", offset:" << offsetMs << "ms";
        id = insertMeasurement(multi ? name + QStringLiteral(" (Ch. %1)").arg(c + 1) : name,
                               multi ? singleChannelImage(values, reader.sampling) : bytes, offsetMs, 2.83, 4.0);
    }
    return id;
}

int MeasurementListModel::importMeasurementFromDb(const QSqlDatabase &source, int id, int fileVersion)
{
    QString statement;
    if (fileVersion >= 9)
        statement = QStringLiteral("SELECT name, spk, offset_ms, measurement_voltage, measurement_mic_distance, metadata "
                                   "FROM %1 WHERE id=?");
    else if (fileVersion >= 3)
        statement = QStringLiteral("SELECT name, spk, offset_ms, measurement_voltage FROM %1 WHERE id=?");
    else
        statement = QStringLiteral("SELECT name, spk, offset_ms FROM %1 WHERE id=?");
    QSqlQuery query(source);
    query.prepare(statement.arg(mTableName));
    query.addBindValue(id);
    if (!query.exec() || !query.first()) {
        qWarning() << "Couldn't import spk from database." << query.lastError().text();
        return -1;
    }
    const QSqlRecord rec = query.record();
    const double voltage = fileVersion >= 3 ? query.value(rec.indexOf(QStringLiteral("measurement_voltage"))).toDouble() : 2.83;
    const double micDistance =
        fileVersion >= 9 ? query.value(rec.indexOf(QStringLiteral("measurement_mic_distance"))).toDouble() : 4.0;
    int result = -1;
    try {
        result = insertMeasurement(query.value(rec.indexOf(QStringLiteral("name"))).toString(),
                                   query.value(rec.indexOf(QStringLiteral("spk"))).toByteArray(),
                                   query.value(rec.indexOf(QStringLiteral("offset_ms"))).toDouble(), voltage, micDistance);
    } catch (const Tebik::DbTransactionFailed &e) {
        qCritical() << "importMeasurementFromDb failed:" << e.message();
    }
    refresh();
    if (result >= 0)
        Q_EMIT measurementsEdited();
    return result;
}

void MeasurementListModel::removeById(int id)
{
    QSqlQuery query(mDatabase);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(mTableName));
    query.addBindValue(id);
    const bool removed = query.exec() && query.numRowsAffected() > 0;
    if (!removed && query.lastError().isValid())
        qCritical() << "DELETE query failed for id" << id << query.lastError().text();
    refresh();
    if (removed)
        Q_EMIT measurementsEdited();
}

} // namespace Tebil
