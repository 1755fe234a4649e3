#pragma once

#include "tebik/dsp/complexcurve.h"

#include <QSqlTableModel>

#include <optional>

namespace Tebil {

/*!
 * The measurements of one table of a project database (name, SPK blob,
 * time offset, drive voltage, microphone distance), addressed by row id.
 * Covers what the project database and its preset context read; editing and
 * import are added by the full measurement list.
 */
class MeasurementListModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Role { CurveRole = 256, IdRole = 257 };

    MeasurementListModel(const QString &table, const QSqlDatabase &database, QObject *parent = nullptr);
    ~MeasurementListModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    virtual Tebik::ComplexCurve curve(int id) const;
    virtual double offsetMs(int id) const;
    virtual double measurementVoltage(int id) const;
    virtual std::optional<double> measurementMicDistance(int id) const;

    //! Whether a stored row has the id.
    bool hasId(int id) const;
    //! Whether every stored curve reads as an SPK measurement.
    bool loadAllCurves() const;
    //! Reads the table again.
    void refresh();
    //! Stores a distance and announces it.
    bool setMeasurementMicDistance(int id, double value);
    //! Stores a drive voltage and announces it.
    bool setMeasurementVoltage(int id, double value);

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

Q_SIGNALS:
    void measurementMicDistanceChanged(int rowId, double value);
    void measurementVoltageChanged(int rowId, double value);

private:
    QVariant column(int id, const QString &name) const;
    bool updateColumn(int id, const QString &name, double value, const char *what);
    int insertMeasurement(const QString &name, const QByteArray &spk, double offsetMs);
};

//! The curve of an SPK blob's first channel with the given offset; throws Tebik::SpkReadError.
Tebik::ComplexCurve curveFromSpk(const QByteArray &spk, double offsetMs);

} // namespace Tebil
