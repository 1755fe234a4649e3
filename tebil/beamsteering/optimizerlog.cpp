/*
 * Gathers the generations of a population search as JSON in memory and writes them to one file
 * when the search is over. A search hands each generation to operator(), which appends it to an
 * array that copies of the logger share; writeToFile then puts that array beside meta and summary.
 * The process-wide directory is tested at both points, so generations that pass before it is set
 * are not kept.
 */
#include "tebil/beamsteering/optimizerlog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace Tebil {
namespace Mom {

namespace {

Q_LOGGING_CATEGORY(lcMomLog, "tebil.beamsteering.momlog")

QString &logDirectory()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other statics are initialised. The returned reference lets the setter assign through it.
    static QString directory;
    return directory;
}

QJsonArray numbers(const double *values, std::size_t count)
{
    QJsonArray a;
    for (std::size_t i = 0; i < count; ++i)
        a.append(values[i]);
    return a;
}

QJsonObject entry(int generation, QJsonArray vals, QJsonArray xs)
{
    QJsonObject o;
    o.insert(QStringLiteral("gen"), generation);
    o.insert(QStringLiteral("vals"), vals);
    o.insert(QStringLiteral("xs"), xs);
    return o;
}

} // namespace

void setMomLogDirectory(const QString &directory)
{
    qCDebug(lcMomLog) << "Writing MOM Log output to" << directory;
    logDirectory() = directory;
}

QString momLogDirectory()
{
    return logDirectory();
}

JsonDELogger::JsonDELogger(const OptimizerParams &params, const QDateTime &time)
    : time(time)
    , meta(params.toJson())
    , data(std::make_shared<QJsonArray>())
{
}

bool JsonDELogger::collecting() const
{
    return enabled && !logDirectory().isEmpty();
}

void JsonDELogger::operator()(int generation, const arma::mat &population, const arma::vec &values) const
{
    if (!collecting())
        return;
    QJsonArray xs;
    for (arma::uword r = 0; r < population.n_rows; ++r) {
        // Armadillo stores a matrix column by column, so a member's values are not adjacent in it.
        // The copy makes them contiguous, which numbers() needs.
        const arma::rowvec row = population.row(r);
        xs.append(numbers(row.memptr(), row.n_elem));
    }
    data->append(entry(generation, numbers(values.memptr(), values.n_elem), xs));
}

void JsonDELogger::operator()(int generation, const std::vector<std::vector<double>> &rows,
                              const std::vector<double> &values) const
{
    if (!collecting())
        return;
    QJsonArray xs;
    for (const std::vector<double> &row : rows)
        xs.append(numbers(row.data(), row.size()));
    data->append(entry(generation, numbers(values.data(), values.size()), xs));
}

void JsonDELogger::writeToFile(const QString &fileNameTemplate) const
{
    const QString directory = logDirectory();
    if (directory.isEmpty())
        return;
    QJsonObject document;
    document.insert(QStringLiteral("data"), *data);
    document.insert(QStringLiteral("meta"), meta);
    document.insert(QStringLiteral("summary"), summary);
    // arg() fills the lowest-numbered placeholder still present, so "DE-pop-fs-%2-00500.json"
    // takes the time stamp at %2.
    const QString name = fileNameTemplate.arg(time.toString(QStringLiteral("yyyy-MM-dd'T'HH_mm_ss")));
    const QString path = QDir(directory).absoluteFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCCritical(lcMomLog) << "Cannot write to" << path;
        return;
    }
    // QJsonObject keeps its keys sorted and the indented form uses four spaces.
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        qCCritical(lcMomLog) << "Cannot write to" << path;
}

QString momLogFrequency(double f)
{
    // 63 Hz becomes "00063" and 999.6 Hz rounds to "01000".
    return QStringLiteral("%1").arg(f, 5, 'f', 0, QLatin1Char('0'));
}

} // namespace Mom
} // namespace Tebil
