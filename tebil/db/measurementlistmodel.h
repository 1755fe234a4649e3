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

Q_SIGNALS:
    void measurementMicDistanceChanged(int rowId, double value);
    void measurementVoltageChanged(int rowId, double value);

private:
    QVariant column(int id, const QString &name) const;
    bool updateColumn(int id, const QString &name, double value);
};

//! The curve of an SPK blob's first channel with the given offset; throws Tebik::SpkReadError.
Tebik::ComplexCurve curveFromSpk(const QByteArray &spk, double offsetMs);

} // namespace Tebil
