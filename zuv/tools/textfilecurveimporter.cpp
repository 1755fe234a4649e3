/*
 * Loads a text file once, cuts its lines into fields and turns three numeric columns into a
 * complex curve with a status. The constructor fills mLines, splitLines derives mFields from them,
 * and parse reads mFields to fill the table model and mResult. Each setter stores its option,
 * parses again and then emits resultChanged, so a receiver finds status and result of the same
 * parse. mFields and mLines share their indices, which is what lets parse derive line numbers and
 * the footer text from a row number.
 */
#include "zuv/tools/textfilecurveimporter.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace Zuv {
namespace Sui {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinimumRows = 9;

// The placeholder while no parse has succeeded: no values and no samples. Its 48000.0 is not a
// detected rate.
Tebik::ComplexCurve emptyResult()
{
    return Tebik::ComplexCurve({}, Tebik::SamplingMetaData(48000.0, 0));
}

// Shared by every importer, so the pattern is compiled once per process.
const QRegularExpression &defaultColumnSeparator()
{
    static const QRegularExpression separator(QStringLiteral("\\,"));
    return separator;
}

} // namespace

TextFileReadFailed::TextFileReadFailed(const QString &message)
    : Tebik::Exception(message)
{
}

TextFileCurveTableModel::TextFileCurveTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TextFileCurveTableModel::setTable(const QList<QStringList> &rows)
{
    beginResetModel();
    mRows = rows;
    endResetModel();
}

void TextFileCurveTableModel::setColumnLayout(int layout)
{
    // Only the titles depend on the layout, so announcing the header is enough. An empty table has
    // no columns, and the guard avoids announcing a range that ends at -1.
    mColumnLayout = layout;
    const int columns = columnCount();
    if (columns > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

int TextFileCurveTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int TextFileCurveTableModel::columnCount(const QModelIndex &parent) const
{
    // The first row decides the width for the whole table, even if later rows are longer or
    // shorter.
    return parent.isValid() || mRows.isEmpty() ? 0 : mRows.first().size();
}

QVariant TextFileCurveTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (index.row() < 0 || index.row() >= mRows.size())
        return QString();
    // value() returns an empty string past the end of the list, so a row shorter than the first
    // shows blank cells.
    return mRows.at(index.row()).value(index.column());
}

QVariant TextFileCurveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return tr("Frequency");
    case 1:
        // Any layout besides the first two is titled as dB, matching the final branch of the
        // conversion in parse.
        return mColumnLayout == TextFileCurveImporter::FrequencyRealImag ? tr("Real [Pa]")
               : mColumnLayout == TextFileCurveImporter::FrequencyMagnitudePaPhase ? tr("Magnitude [Pa]")
                                                                                 : tr("Magnitude [dB]");
    case 2:
        return mColumnLayout == TextFileCurveImporter::FrequencyRealImag ? tr("Imag [Pa]") : tr("Phase [°]");
    default:
        return {};
    }
}

TextFileCurveImporter::TextFileCurveImporter(const QString &path, QObject *parent)
    : QObject(parent)
    , mTableModel(new TextFileCurveTableModel(this))
    , mColumnSeparator(defaultColumnSeparator())
    , mDecimalMark(QLocale::c())
    , mResult(emptyResult())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        mStatus = FileOpenFailed;
        return;
    }
    mLines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // split returns at least one element even for an empty file, so fewer than two means that the
    // file holds no line break.
    if (mLines.size() < 2) {
        mStatus = FileReadFailed;
        return;
    }
    splitLines();
    mStatus = parse();
}

bool TextFileCurveImporter::isRead() const
{
    return mStatus != NotInitialized && mStatus != FileOpenFailed && mStatus != FileReadFailed;
}

QString TextFileCurveImporter::errorString() const
{
    switch (mStatus) {
    case NotInitialized:
        return QStringLiteral("Importer not initialized");
    case FileOpenFailed:
        return tr("File open failed.");
    case FileReadFailed:
        return tr("File read failed.");
    case NotANumber:
        return tr("Line %1 holds a value that is not a finite number.").arg(mErrorLine);
    default:
        return QString();
    }
}

Tebik::SamplingMetaData TextFileCurveImporter::samplingMetaData() const
{
    if (mStatus == Ready)
        return mResult.samplingData;
    return Tebik::SamplingMetaData(-1.0, 8193);
}

void TextFileCurveImporter::reparse()
{
    mStatus = parse();
}

void TextFileCurveImporter::setHeaderLines(int lines)
{
    mHeaderLines = lines;
    reparse();
    Q_EMIT headerChanged(mLines.mid(0, std::max(lines, 0)).join(QLatin1Char('\n')));
    Q_EMIT resultChanged();
}

void TextFileCurveImporter::setColumnSeparator(const QRegularExpression &separator)
{
    // Cutting the lines again is needed only for a different pattern; the parse and the signal
    // follow in either case.
    if (separator != mColumnSeparator) {
        mColumnSeparator = separator;
        splitLines();
    }
    reparse();
    Q_EMIT resultChanged();
}

void TextFileCurveImporter::setDecimalMark(const QLocale &locale)
{
    mDecimalMark = locale;
    reparse();
    Q_EMIT resultChanged();
}

void TextFileCurveImporter::setColumnLayout(int layout)
{
    mColumnLayout = layout;
    mTableModel->setColumnLayout(layout);
    reparse();
    Q_EMIT resultChanged();
}

void TextFileCurveImporter::setIgnoreFooter(bool ignore)
{
    mIgnoreFooter = ignore;
    reparse();
    Q_EMIT resultChanged();
}

void TextFileCurveImporter::splitLines()
{
    mFields.clear();
    mFields.reserve(mLines.size());
    // Empty parts are dropped, so "1,,2" gives two fields and a blank line gives none. parse takes
    // a row without fields as the end of the data.
    for (const QString &line : mLines)
        mFields.append(line.split(mColumnSeparator, Qt::SkipEmptyParts));
}

int TextFileCurveImporter::parse()
{
    // Clearing first means that every early return below leaves an empty result rather than the
    // curve of an earlier parse.
    mResult = emptyResult();
    mErrorLine = 0;
    const int firstRow = std::max(mHeaderLines, 0);
    QList<QStringList> table = mFields.mid(firstRow);
    // Only the first row is measured here. A later row with too few fields fails at the number
    // conversion, and fields after the third are ignored.
    if (table.isEmpty() || table.first().size() != 3) {
        mTableModel->setTable(table);
        return ColumnsMissing;
    }

    QList<double> columns[3];
    QString footer;
    for (int r = 0; r < table.size(); ++r) {
        const QStringList &fields = table.at(r);
        // An empty line ends the data; what follows is neither data nor footer.
        if (fields.isEmpty())
            break;
        bool rowOk = true;
        bool finite = true;
        for (int j = 0; j < 3; ++j) {
            bool ok = false;
            // A missing field reads as an empty string, which does not convert and so marks the
            // row as incomplete.
            const double value = mDecimalMark.toDouble(fields.value(j), &ok);
            if (ok && std::isfinite(value))
                columns[j].append(value);
            else
                rowOk = false;
            // The locale reads "nan" and "inf" as numbers; a curve cannot hold them.
            finite = finite && (!ok || std::isfinite(value));
        }
        if (rowOk)
            continue;
        // A row that fails to convert starts the footer when footers are ignored and is an error
        // otherwise. A non-finite number is an error in both cases.
        if (!mIgnoreFooter || !finite) {
            mErrorLine = firstRow + r + 1;
            mTableModel->setTable(table);
            return NotANumber;
        }
        // Every earlier row was complete: r values per column belong to them.
        for (int j = 0; j < 3; ++j) {
            // Brings the columns back to equal length. If row 4 reads "5,abc,7", the first and
            // third column hold 5 values and lose one, while the second already has 4.
            if (columns[j].size() > r)
                columns[j].removeLast();
        }
        footer = mLines.mid(firstRow + r).join(QLatin1Char('\n'));
        table = table.mid(0, r);
        break;
    }
    mTableModel->setTable(table);
    // Runs before reparse stores the new status, so a receiver can rely only on the text it is
    // given. An empty text clears an earlier footer.
    Q_EMIT footerChanged(footer);

    const QList<double> &f = columns[0];
    const int n = f.size();
    // Also protects the spacing test below, which reads f[1] and f[n - 2].
    if (n < kMinimumRows)
        return TooFewSamples;
    // Compares the first step with the last. A logarithmic column starting 20, 25 and ending
    // 16000, 20000 has steps of 5 and 4000 and is refused.
    if (std::abs((f[1] - f[0]) - (f[n - 1] - f[n - 2])) > 1.0)
        return NonLinearFrequencies;
    if (n % 16 != 1)
        return BadSampleCount;
    // The last frequency is taken as half the sample rate, first in kHz, then in Hz. For 24000 the
    // first try looks up 48000 and finds nothing; the second looks up 48 and gives 48000 Hz.
    double rate = identifySampleRate(2.0 * f[n - 1]) * 1000.0;
    if (!(rate > 0.0))
        rate = identifySampleRate(2.0 * f[n - 1] / 1000.0) * 1000.0;
    if (!(rate > 0.0))
        return SampleRateNotFound;

    QList<std::complex<float>> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = columns[1][i];
        const double b = columns[2][i];
        if (mColumnLayout == FrequencyRealImag) {
            values.append(std::complex<float>(static_cast<float>(a), static_cast<float>(b)));
            continue;
        }
        const float phi = static_cast<float>(b * kPi / 180.0);
        // The exponential equals 10^(a / 20), so 94 dB gives about 50119 * 2e-5, or 1.0 Pa.
        const float m = mColumnLayout == FrequencyMagnitudePaPhase
                            ? static_cast<float>(a)
                            : static_cast<float>(std::exp(a * 0.1151292546497023) * 2e-5);
        values.append(std::complex<float>(std::cos(phi) * m, std::sin(phi) * m));
    }
    mResult = Tebik::ComplexCurve(values, Tebik::SamplingMetaData(rate, static_cast<quint64>(n)));
    return Ready;
}

// Deviation is relative to each candidate: 46 is 4.3 % from 44.1 and 4.2 % from 48, so 48 is
// returned. 40 is 9.3 % from its closest candidate and gives -1.0.
double identifySampleRate(double x)
{
    static const double candidates[] = {32.0, 44.1, 48.0, 88.2, 96.0, 192.0};
    double best = -1.0;
    double bestDeviation = std::numeric_limits<double>::infinity();
    for (double t : candidates) {
        const double deviation = std::abs(x - t) / t;
        if (deviation < bestDeviation) {
            bestDeviation = deviation;
            best = t;
        }
    }
    return bestDeviation < 0.05 ? best : -1.0;
}

} // namespace Sui
} // namespace Zuv
