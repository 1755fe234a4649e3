#pragma once

#include "tebik/dsp/complexcurve.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQueryModel>

#include <complex>
#include <istream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Tebil {

struct MicDistanceMap;

//! The points and grid of a decoded measurement.
using DecodedCurve = std::pair<std::vector<std::complex<float>>, Tebik::SamplingMetaData>;

/*!
 * The measurements of one table of a project database (name, SPK image,
 * time offset, drive voltage, microphone distance), listed as id and name
 * and addressed by id. Curves are decoded on demand and cached until the
 * next refresh().
 */
class MeasurementListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    enum Role { CurveRole = 256, IdRole = 257 };

    MeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent = nullptr);
    ~MeasurementListModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    //! The decoded curve with the measurement's time offset in its grid.
    virtual Tebik::ComplexCurve curve(int id) const;
    virtual double offsetMs(int id) const;
    virtual double measurementVoltage(int id) const;
    //! Empty when the distance was never set.
    virtual std::optional<double> measurementMicDistance(int id) const;

    QString tableName() const { return mTableName; }
    QSqlDatabase database() const { return mDatabase; }

    //! Empties the caches and reads the list again.
    void refresh();
    int rowIdAt(int row) const;
    //! The model row of the id; -1 when the id is not listed.
    virtual int rowOfId(int id) const;
    //! Whether a stored row has the id.
    bool hasId(int id) const;
    //! Empty when the id is not listed.
    QString nameAt(int id) const;

    /*!
     * The decoded curve of the id (offset 0). A missing row or an undecodable
     * image gives no points on the 48000 Hz grid; it is not read again until
     * refresh().
     */
    DecodedCurve curveAt(int id) const;
    //! Decodes every stored curve into the cache; false at the first that does not decode.
    bool loadAllCurves() const;
    //! The value of a numeric column of the table; 0 when the row or the column is missing.
    double columnValue(const QString &column, int id) const;
    //! When the curve's impulse response first rises within 30 dB of its peak, in ms; cached.
    double delayMs(int id) const;

    //! Stores a drive voltage and announces it; false (logged, no signal) when the write fails.
    bool setMeasurementVoltage(int id, double value);
    //! Stores a distance and announces it; false (logged, no signal) when the write fails.
    bool setMeasurementMicDistance(int id, double value);
    //! Fills every distance not yet set, from the map or 4 m; true when one was written.
    bool applyMicDistances(const MicDistanceMap &map);

    //! Inserts a row and returns its id; throws Tebik::DbTransactionFailed. The caller refreshes.
    int insertMeasurement(const QString &name, const QByteArray &spk, double offsetMs, double voltage,
                          double micDistance);
    /*!
     * Stores \a curve as a new single-channel measurement called \a name
     * (2.83 V, 4 m, offset at the energy centre of its impulse response) and
     * returns its id. Throws Tebik::IllegalCurveSize when the point count is
     * not 16 * K + 1, Tebik::DbTransactionFailed when the row is refused.
     */
    virtual int importCurve(const QString &name, const Tebik::ComplexCurve &curve);
    /*!
     * Stores every channel of the SPK file at \a path as a measurement named
     * after the file (without ".spk"; " (Ch. n)" appended when there are
     * several) and returns the id of the last, -1 for a file without
     * channels. Throws Tebik::SpkReadError, Tebik::IllegalCurveSize or
     * Tebik::DbTransactionFailed; channels stored before a failure stay.
     */
    virtual int importSpkFile(const QString &path);
    //! importSpkFile on bytes already read; does not refresh.
    int importSpkData(const QString &name, const QByteArray &bytes);
    //! Copies one measurement of the same table from a project database of the given file version; -1 on failure.
    int importMeasurementFromDb(const QSqlDatabase &source, int id, int fileVersion);
    void removeById(int id);

Q_SIGNALS:
    void measurementVoltageChanged(int rowId, double value);
    void measurementMicDistanceChanged(int rowId, double value);
    //! A measurement was stored or removed by one of the operations above; the list is read again.
    void measurementsEdited();

protected:
    //! The row of the id among the stored rows, which a subclass may show shifted; -1 when not listed.
    int storedRowOfId(int id) const;

private:
    bool setColumn(int id, const char *column, double value, const char *failure);

    const QString mTableName;
    mutable QMap<int, double> mDelayCache;
    mutable QMap<int, DecodedCurve> mCurveCache;
    QSqlDatabase mDatabase;
};

//! Whether a curve of n points can be stored: 16 * K + 1.
bool isAcceptableCurveSize(quint64 n);
/*!
 * The first channel and grid of an SPK image. Throws Tebik::SpkReadError for
 * an unreadable image, Tebik::IllegalCurveSize for an unacceptable point count.
 */
DecodedCurve decodeSpkBlob(const QByteArray &bytes);
//! A binary input stream over the bytes, which it shares.
std::unique_ptr<std::istream> makeInputStream(const QByteArray &bytes);

} // namespace Tebil
