#pragma once

#include "tebik/config/frequencygrid.h"

#include <QChar>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

class QStringListModel;

namespace Tebik {
class FirFilter;
}

namespace Tebil {

/*!
 * Reads the taps of one FIR filter from a text file: numbers separated by one
 * character (line feed by default, or comma or semicolon), white space around
 * them ignored, empty entries skipped, anything else refused. The file is
 * read once; another separator or decimal mark parses the kept text again.
 * An odd tap count gets one 0.0 appended. The filter is built with latency 0
 * and exists exactly while the importer is ready for import.
 */
class TextFileFirImporter : public QObject
{
    Q_OBJECT

public:
    enum Status {
        Init = 0,
        FileOpenFailed = 1,
        FileReadFailed = 2,
        NonNumericData = 3,
        ReadyForImport = 4,
        ReadyForImportFixedUp = 5,
    };
    Q_ENUM(Status)

    //! Opens, reads and parses the file at once.
    TextFileFirImporter(const QString &path, const Tebik::FrequencyGrid &grid, QObject *parent = nullptr);
    ~TextFileFirImporter() override;

    Status status() const { return mStatus; }
    //! The texts of the statuses that have no text of the dialog's own; empty for the others.
    QString statusText() const;
    bool isFileRead() const;
    bool isReadyForImport() const;

    void setSeparator(QChar separator);
    //! The notation numbers are read in; group separators are never accepted.
    void setLocale(const QLocale &locale);

    //! The raw entries of the text, as they stand.
    QStringListModel *linesModel() const { return mLinesModel; }
    //! Null unless ready for import.
    const Tebik::FirFilter *firFilter() const { return mFirFilter.get(); }

Q_SIGNALS:
    void resultChanged();

private:
    Status parse();
    void reparse();

    Status mStatus = Init;
    QString mText;
    QStringListModel *mLinesModel;
    QChar mSeparator = QLatin1Char('\n');
    QLocale mLocale = QLocale::c();
    Tebik::FrequencyGrid mGrid;
    std::unique_ptr<Tebik::FirFilter> mFirFilter;
};

} // namespace Tebil
