#pragma once
// The MOM log: one JSON file per population search of the beam-steering
// optimiser, for people who study it. Off unless a log directory was set at
// start-up; nothing in the system reads the files back.

#include "tebil/scenario/beam/optimizerparams.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <armadillo>

#include <memory>
#include <vector>

namespace Tebil {
namespace Mom {

/*!
 * Sets the process-wide log directory (empty: logging off). Called once at
 * start-up, before any optimisation runs; the optimiser's tasks only read it.
 */
void setMomLogDirectory(const QString &directory);
QString momLogDirectory();

/*!
 * The log record of one search stage. Copies share data, so a generation
 * handler holding a copy fills the record the stage writes.
 */
struct JsonDELogger
{
    JsonDELogger(const OptimizerParams &params, const QDateTime &time);

    QDateTime time;
    QJsonObject meta;
    QJsonObject summary;
    std::shared_ptr<QJsonArray> data;
    bool enabled = true;

    //! Whether a generation would be kept: a log directory is set and the record is enabled.
    bool collecting() const;

    //! Appends {gen, vals, xs} while collecting; population: one member per row.
    void operator()(int generation, const arma::mat &population, const arma::vec &values) const;
    //! The same from the search kit's rows, without building a matrix.
    void operator()(int generation, const std::vector<std::vector<double>> &rows,
                    const std::vector<double> &values) const;

    /*!
     * Writes {data, meta, summary} into the log directory under the template
     * with its lowest placeholder filled by the time stamp
     * ("yyyy-MM-ddTHH_mm_ss", local time). Does nothing without a log
     * directory; an unwritable file gives a critical message and nothing else.
     */
    void writeToFile(const QString &fileNameTemplate) const;
};

//! The frequency as it goes into a refinement file's name: whole hertz, five digits, zero-filled.
QString momLogFrequency(double f);

} // namespace Mom
} // namespace Tebil
