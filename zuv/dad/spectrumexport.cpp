/*
 * Turns spectra given as points of frequency and level, or a filter's complex response, into SPK
 * files, and named spectra into a text table. Spectra bound for SPK are first resampled onto one
 * common grid; the writer then collects the channels in memory, and the finished bytes replace the
 * target file in one step. The SPK functions report failure by exception, the table by its return
 * value.
 */
#include "zuv/dad/spectrumexport.h"

#include "tebik/curves/curvetable.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/filters/filter.h"

#include <QSaveFile>

#include <cmath>
#include <memory>
#include <sstream>

namespace Zuv {
namespace Dad {

namespace {

//! ln(10) / 20: a level in dB times this is the natural logarithm of its amplitude.
constexpr double spectrumExportDbToLn = 0.1151292546497023;

//! Index of the point nearest to the frequency; points sorted by frequency, not empty.
int nearestSpectrumPoint(const QVector<QPointF> &points, double frequency)
{
    // The scan stops at the first point beyond the frequency. It compares in float, so a point
    // equal to the frequency in single precision counts as reached. Frequencies outside the curve
    // take its first or last point.
    int above = 0;
    while (above < points.size() && float(points.at(above).x()) <= float(frequency))
        ++above;
    if (above == points.size())
        return points.size() - 1;
    if (above == 0)
        return 0;
    const double below = frequency - points.at(above - 1).x();
    const double over = points.at(above).x() - frequency;
    // The test is strict, so a tie goes to the upper point: between points at 100 and 200 Hz, 150
    // Hz takes the one at 200 Hz.
    return below < over ? above - 1 : above;
}

//! Replaces the file by the bytes the writer produced in memory.
void commitSpkBytes(const QString &path, const std::ostringstream &bytes)
{
    const std::string data = bytes.str();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Tebik::SpkWriteError("Could not open " + path.toStdString() + ".");
    // flush() brings out write errors still hidden by buffering, before commit() lets the new file
    // take the old one's place.
    if (file.write(data.data(), qint64(data.size())) != qint64(data.size()) || !file.flush()) {
        file.cancelWriting();
        throw Tebik::SpkWriteError("Could not write " + path.toStdString() + ".");
    }
    if (!file.commit())
        throw Tebik::SpkWriteError("Could not write " + path.toStdString() + ".");
}

} // namespace

Tebik::SamplingMetaData spectrumExportGrid()
{
    return Tebik::SamplingMetaData(48000.0, 8193);
}

std::vector<std::complex<float>> spkChannelOfCurve(const QVector<QPointF> &points,
                                                   const Tebik::SamplingMetaData &grid)
{
    std::vector<std::complex<float>> values;
    if (points.isEmpty())
        return values;
    values.reserve(grid.nSamples);
    for (quint64 i = 0; i < grid.nSamples; ++i) {
        // The grid steps in angular frequency, hence the division by 2 pi. On the export grid bin
        // 1 lies near 2.93 Hz and bin 8192 at 24000 Hz.
        const double frequency = double(i) * grid.angularStep / (2.0 * M_PI);
        const double level = points.at(nearestSpectrumPoint(points, frequency)).y();
        // A level of -20 dB gives exp(-2.3026) = 0.1. The imaginary part is zero, so the channel
        // carries no phase.
        values.emplace_back(float(std::exp(level * spectrumExportDbToLn)), 0.0f);
    }
    return values;
}

void writeSpkChannel(Tebik::SpkWriter &writer, const Tebik::SamplingMetaData &grid, const QVector<QPointF> &points)
{
    writer.writeData(spkChannelOfCurve(points, grid));
}

void writeSpectraSpk(const QString &path, const QList<QVector<QPointF>> &spectra)
{
    // The writer is given its channel count on construction, so spectra without points must be
    // dropped before it is created, not while writing.
    QList<QVector<QPointF>> written;
    for (const QVector<QPointF> &spectrum : spectra) {
        if (!spectrum.isEmpty())
            written.append(spectrum);
    }
    const Tebik::SamplingMetaData grid = spectrumExportGrid();
    auto bytes = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(bytes, grid, written.size());
    for (const QVector<QPointF> &spectrum : written)
        writeSpkChannel(writer, grid, spectrum);
    commitSpkBytes(path, *bytes);
}

void writeFilterSpk(const QString &path, const Tebik::Filter &filter)
{
    auto bytes = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(bytes, filter.grid(), 1);
    writer.writeData(filter.responses());
    commitSpkBytes(path, *bytes);
}

bool writeSpectraCsv(const QString &path, const QList<NamedSpectrum> &spectra)
{
    // The x values of later spectra are never read, so spectra passed together must share the
    // first one's frequencies, in the same order.
    QVector<double> frequencies;
    if (!spectra.isEmpty()) {
        for (const QPointF &point : spectra.first().points)
            frequencies.append(point.x());
    }
    QList<Tebik::NamedCurve> columns;
    for (const NamedSpectrum &spectrum : spectra) {
        QVector<double> levels;
        levels.reserve(spectrum.points.size());
        for (const QPointF &point : spectrum.points)
            levels.append(point.y());
        columns.append({spectrum.name, levels});
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    if (!Tebik::writeCurveTableText(frequencies, columns, &file) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Dad
} // namespace Zuv
