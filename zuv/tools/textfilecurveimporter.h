#pragma once

#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/util/exception.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>

namespace Zuv {
namespace Sui {

//! A text file chosen for import that could not be read; carries the importer's error text.
class TextFileReadFailed : public Tebik::Exception
{
public:
    explicit TextFileReadFailed(const QString &message);
};

//! The parsed rows of a text-file import, one text per field, with column titles by layout.
class TextFileCurveTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TextFileCurveTableModel(QObject *parent = nullptr);

    void setTable(const QList<QStringList> &rows);
    void setColumnLayout(int layout);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> mRows;
    int mColumnLayout = 0;
};

/*!
 * Turns a text table of frequency and two value columns into a complex
 * curve. The file is read once; every option change parses its lines again
 * and reports a status. Only a linear frequency column of 16 * K + 1 rows
 * that ends at half a supported sample rate gives a result.
 */
class TextFileCurveImporter : public QObject
{
    Q_OBJECT

public:
    enum Status {
        NotInitialized = 0,
        FileOpenFailed = 1,
        FileReadFailed = 2,
        NotANumber = 3,
        ColumnsMissing = 4,
        TooFewSamples = 5,
        NonLinearFrequencies = 6,
        BadSampleCount = 7,
        SampleRateNotFound = 8,
        Ready = 9,
    };
    Q_ENUM(Status)

    //! The meaning of columns 2 and 3; column 1 is the frequency.
    enum ColumnLayout {
        FrequencyRealImag = 0,
        FrequencyMagnitudePaPhase = 1,
        FrequencyMagnitudeDbPhase = 2,
    };
    Q_ENUM(ColumnLayout)

    TextFileCurveImporter(const QString &path, QObject *parent = nullptr);

    void setHeaderLines(int lines);
    void setColumnSeparator(const QRegularExpression &separator);
    void setDecimalMark(const QLocale &locale);
    void setColumnLayout(int layout);
    void setIgnoreFooter(bool ignore);

    int status() const { return mStatus; }
    bool isRead() const;
    QString errorString() const;
    //! The line of the file (counted from 1) whose value stopped the last parse; 0 when none did.
    int errorLine() const { return mErrorLine; }
    //! Valid only while the status is Ready.
    const Tebik::ComplexCurve &result() const { return mResult; }
    TextFileCurveTableModel *tableModel() const { return mTableModel; }
    //! The result's grid when Ready; otherwise a grid whose negative rate marks the absence of a result.
    Tebik::SamplingMetaData samplingMetaData() const;

Q_SIGNALS:
    void resultChanged();
    void headerChanged(const QString &header);
    void footerChanged(const QString &footer);

private:
    int parse();
    void reparse();
    //! Cuts every line into fields; only a new separator changes them.
    void splitLines();

    int mStatus = NotInitialized;
    QStringList mLines;
    //! mLines cut at the column separator, line by line.
    QList<QStringList> mFields;
    TextFileCurveTableModel *mTableModel;
    QRegularExpression mColumnSeparator;
    QLocale mDecimalMark;
    int mColumnLayout = FrequencyRealImag;
    int mHeaderLines = 0;
    bool mIgnoreFooter = false;
    int mErrorLine = 0;
    Tebik::ComplexCurve mResult;
};

//! The supported rate (kHz) within 5 % of \a x (kHz), the closest one; -1.0 when none is.
double identifySampleRate(double x);

} // namespace Sui
} // namespace Zuv
