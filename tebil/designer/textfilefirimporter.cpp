#include "tebil/designer/textfilefirimporter.h"

#include "tebik/dsp/filters/firfilter.h"

#include <QFile>
#include <QStringListModel>

#include <vector>

namespace Tebil {

namespace {

constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

} // namespace

TextFileFirImporter::TextFileFirImporter(const QString &path, const Tebik::FrequencyGrid &grid, QObject *parent)
    : QObject(parent)
    , mLinesModel(new QStringListModel(this))
    , mGrid(grid)
{
    // Text mode: CR LF line ends arrive as LF.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        mStatus = FileOpenFailed;
        return;
    }
    // Far more than the longest FIR a device takes, written as text; a larger
    // file is no coefficient list and is never taken into memory.
    if (file.size() > maxFileBytes) {
        mStatus = FileReadFailed;
        return;
    }
    mText = QString::fromLatin1(file.readAll());
    mStatus = parse();
    Q_EMIT resultChanged();
}

TextFileFirImporter::~TextFileFirImporter() = default;

QString TextFileFirImporter::statusText() const
{
    switch (mStatus) {
    case Init:
        return tr("Not initialized!");
    case FileOpenFailed:
        return tr("File open failed.");
    case FileReadFailed:
        return tr("File read failed.");
    default:
        return QString();
    }
}

bool TextFileFirImporter::isFileRead() const
{
    return mStatus != Init && mStatus != FileOpenFailed && mStatus != FileReadFailed;
}

bool TextFileFirImporter::isReadyForImport() const
{
    return mStatus == ReadyForImport || mStatus == ReadyForImportFixedUp;
}

void TextFileFirImporter::setSeparator(QChar separator)
{
    mSeparator = separator;
    reparse();
}

void TextFileFirImporter::setLocale(const QLocale &locale)
{
    mLocale = locale;
    reparse();
}

void TextFileFirImporter::reparse()
{
    // A file that was never read has no text to parse: an empty parse would
    // offer an empty FIR for import as if the file had been read.
    if (!isFileRead())
        return;
    mStatus = parse();
    Q_EMIT resultChanged();
}

TextFileFirImporter::Status TextFileFirImporter::parse()
{
    mFirFilter.reset();
    const QStringList parts = mText.split(mSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive);
    mLinesModel->setStringList(parts);

    // "1.5" must not read as 15 under a decimal comma, nor "1,5" as 15 under a decimal point.
    QLocale locale = mLocale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    std::vector<float> taps;
    for (const QString &part : parts) {
        const QString entry = part.simplified();
        if (entry.isEmpty())
            continue;
        bool ok = false;
        const float tap = locale.toFloat(entry, &ok);
        if (!ok)
            return NonNumericData;
        taps.push_back(tap);
    }
    Status result = ReadyForImport;
    if (taps.size() % 2 != 0) {
        taps.push_back(0.0f);
        result = ReadyForImportFixedUp;
    }
    const Tebik::SamplingMetaData grid(mGrid.sampleRate, mGrid.points, mGrid.angularStep, 0);
    mFirFilter = Tebik::firFromTaps(taps, grid, true);
    return result;
}

} // namespace Tebil
