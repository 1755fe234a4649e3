#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <complex>
#include <vector>

namespace Tebik {
class Filter;
class SpkWriter;
} // namespace Tebik

namespace Zuv {
namespace Dad {

//! A computed spectrum for export: its title and points (frequency in Hz, level in dB).
struct NamedSpectrum
{
    QString name;
    QVector<QPointF> points;
};

//! The grid of spectrum curves written to SPK: 48000 Hz, 8193 bins of 2.9296875 Hz.
Tebik::SamplingMetaData spectrumExportGrid();

/*!
 * One SPK channel of a dB curve: each bin takes the level of the curve point
 * nearest in frequency, as the linear amplitude 10^(L/20). Empty for a curve
 * without points.
 */
std::vector<std::complex<float>> spkChannelOfCurve(const QVector<QPointF> &points,
                                                   const Tebik::SamplingMetaData &grid);
//! Appends the curve as one channel on the grid the writer was opened with.
void writeSpkChannel(Tebik::SpkWriter &writer, const Tebik::SamplingMetaData &grid,
                     const QVector<QPointF> &points);

/*!
 * Writes the spectra as an SPK file, one channel each, in order, on the
 * export grid; spectra without points are left out. The file is replaced
 * only when all of it is written; Tebik::SpkWriteError otherwise (too many
 * channels, the file cannot be written), the old file kept.
 */
void writeSpectraSpk(const QString &path, const QList<QVector<QPointF>> &spectra);
//! The filter's complex response on its own grid as a one-channel SPK file, with the same guarantees.
void writeFilterSpk(const QString &path, const Tebik::Filter &filter);

/*!
 * The spectra as a tab-separated table: the first one's frequencies, then one
 * column of levels per spectrum, C locale, two decimals. The file is replaced
 * only when all of it is written; false otherwise, the old file kept.
 */
bool writeSpectraCsv(const QString &path, const QList<NamedSpectrum> &spectra);

} // namespace Dad
} // namespace Zuv
