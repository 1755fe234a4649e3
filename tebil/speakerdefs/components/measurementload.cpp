/*
 * Starts the loading of loudspeaker measurements from an archive, as described by a JSON entry.
 * startMeasurementLoad picks the symmetry and the storage form: a single DAT file or a directory
 * of SPK files, one per angle pair. The description is read and validated in the caller's thread,
 * so its errors are thrown directly, while archive access and decoding run in the global thread
 * pool and report through the future. ZipSpkGetter supplies the SPK streams by angle to the
 * measurement classes.
 */
#include "tebil/speakerdefs/components/measurementload.h"

#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatormeasurement2d.h"
#include "tebik/dsp/radiators/radiatormeasurementballoon.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebik/preset/signal/octavebandset.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent>

#include <quazip.h>
#include <quazipfile.h>

#include <sstream>

namespace Tebil {

namespace {

// Decides the v range and thereby the template arguments of the measurement class. Axial occurs
// only with SPK directories, since startMeasurementLoad rejects it for DAT entries.
enum class Symmetry { Axial, Quarter, RightHalf, Full };

//! First and last v angle of the balloon kinds.
std::pair<int, int> vRange(Symmetry symmetry)
{
    switch (symmetry) {
    case Symmetry::Quarter:
        return {0, 90};
    case Symmetry::RightHalf:
        return {-90, 90};
    case Symmetry::Full:
    case Symmetry::Axial:
        break;
    }
    return {0, 360};
}

//! v angles a DAT entry holds; the closing plane of a full circle is not stored.
int expectedVAngles(Symmetry symmetry, int vStep)
{
    const auto [first, last] = vRange(symmetry);
    const int span = last - first;
    // With a step of 5 degrees a quarter has 90 / 5 + 1 = 19 angles and a right half 180 / 5 + 1 =
    // 37. A full circle has 360 / 5 = 72, because 360 degrees repeats 0.
    return symmetry == Symmetry::Full ? span / vStep : span / vStep + 1;
}

/*!
 * Steps and counts divide the angle ranges and size the data: a value of 0 or
 * below is rejected before anything is computed from it or a task starts.
 */
int positiveInt(const Tebik::JsonObjectJP &description, const QString &key, const QString &measurementId)
{
    const int value = description.getInt(key);
    if (value <= 0)
        throw Tebik::ConfigurationError(QStringLiteral("measurements"),
                                        QStringLiteral("%1 must be positive in %2").arg(key, measurementId));
    return value;
}

std::unique_ptr<std::istream> streamOver(const QByteArray &bytes)
{
    // The stream holds its own copy of the bytes, so it can outlive the array and the zip entry
    // they came from.
    return std::make_unique<std::istringstream>(bytes.toStdString());
}

/*!
 * Runs a load on the global thread pool. Errors outside the program's own
 * exception family are carried over with their text, so the future keeps
 * a readable reason.
 */
template<typename Load>
QFuture<MeasurementPtr> runLoad(Load load)
{
    return QtConcurrent::run(QThreadPool::globalInstance(), [load = std::move(load)]() -> MeasurementPtr {
        try {
            return load();
        } catch (const QException &) {
            // This handler must stay first, because QException derives from std::exception. The
            // bare throw keeps the concrete type, which QtConcurrent carries to whoever waits for
            // the result.
            throw;
        } catch (const std::exception &e) {
            throw Tebik::Exception(QString::fromUtf8(e.what()));
        }
    });
}

// Holds plain values only, so that the task can take a copy and does not depend on the JSON object
// of the caller.
struct DatHeader
{
    Symmetry symmetry;
    int vStep;
    int hStep;
    int vAngles;
    int hAngles;
    int bandCount;
    int firstBand;
    int bandsPerOctave;
    float delay;
    float voltage;
    QString datFile;
};

MeasurementPtr loadDat(const QString &archivePath, const DatHeader &h)
{
    const QByteArray bytes = readZipEntry(archivePath, h.datFile);
    // Eight bytes per angle pair and band: 72 v angles, 37 h angles and 27 bands need 575424
    // bytes. The arithmetic is 64-bit from the first factor on, so a large band count cannot
    // overflow an int. Surplus bytes are accepted.
    const quint64 needed = 8ull * quint64(h.vAngles) * quint64(h.hAngles) * quint64(h.bandCount);
    // Checked before the band set and the data arrays are allocated.
    if (quint64(bytes.size()) < needed)
        throw Tebik::MeasurementInconsistency("Could not read dat file");
    Tebik::OctaveBandSet bands(h.bandCount, h.firstBand, h.bandsPerOctave);
    // The angle range is a template argument, so each symmetry needs its own instantiation; Full
    // falls through to the return at the end.
    switch (h.symmetry) {
    case Symmetry::Quarter:
        return std::make_shared<const Tebik::RadiatorMeasurementDat<0, 90>>(streamOver(bytes), h.vStep, h.hStep,
                                                                            h.voltage, std::move(bands), h.delay);
    case Symmetry::RightHalf:
        return std::make_shared<const Tebik::RadiatorMeasurementDat<-90, 90>>(streamOver(bytes), h.vStep, h.hStep,
                                                                              h.voltage, std::move(bands), h.delay);
    case Symmetry::Full:
    case Symmetry::Axial:
        break;
    }
    return std::make_shared<const Tebik::RadiatorMeasurementDat<0, 360>>(streamOver(bytes), h.vStep, h.hStep,
                                                                         h.voltage, std::move(bands), h.delay);
}

QFuture<MeasurementPtr> startDatLoad(const Tebik::JsonObjectJP &d, Symmetry symmetry, const QString &archivePath)
{
    DatHeader h;
    h.symmetry = symmetry;
    const QString id = d.getString(QStringLiteral("measurement_id"));
    // The steps are read first because the expected angle counts are computed by dividing by them.
    h.vStep = positiveInt(d, QStringLiteral("angle_step_v_deg"), id);
    h.hStep = positiveInt(d, QStringLiteral("angle_step_h_deg"), id);
    h.vAngles = d.getInt(QStringLiteral("n_v_angles"));
    h.hAngles = d.getInt(QStringLiteral("n_h_angles"));
    // The stored count must agree with the one derived from symmetry and step, as the data size is
    // calculated from it. A quarter with a step of 5 must state 19; 18 is rejected.
    if (h.vAngles != expectedVAngles(symmetry, h.vStep))
        throw Tebik::ConfigurationError(QStringLiteral("measurements"),
                                        QStringLiteral("n_v_angles unlike expected for symmetry in %1").arg(id));
    // The h range is 0 to 180 degrees with both ends stored for every symmetry: a step of 5 gives
    // 37 angles.
    if (h.hAngles != 180 / h.hStep + 1)
        throw Tebik::ConfigurationError(QStringLiteral("measurements"),
                                        QStringLiteral("n_h_angles unlike expected in %1").arg(id));
    h.bandCount = positiveInt(d, QStringLiteral("n_freqs"), id);
    h.firstBand = d.getInt(QStringLiteral("freq_index_start"));
    h.bandsPerOctave = positiveInt(d, QStringLiteral("freqs_per_oct"), id);
    h.delay = float(d.getDouble(QStringLiteral("delay_offset")));
    h.voltage = float(d.getDouble(QStringLiteral("measurement_voltage")));
    h.datFile = d.getString(QStringLiteral("dat_file"));

    qDebug().noquote() << "building DAT meas" << archivePath + QStringLiteral("::") + h.datFile << ","
                       << h.bandsPerOctave << "freqs per octave";
    const Tebik::OctaveBandSet &standard = Tebik::defaultBandSet;
    // A different band layout only causes a warning; the load goes ahead with the bands from the
    // description.
    if (h.firstBand != standard.firstBandIndex || h.bandsPerOctave != standard.bandsPerOctave
        || std::size_t(h.bandCount) != standard.omegas.size())
        qWarning().noquote() << "Non-default resolution of" << archivePath << "is untested and may cause trouble.";

    // Path and header are captured by value, since the task may run after the caller's arguments
    // are gone.
    return runLoad([archivePath, h] { return loadDat(archivePath, h); });
}

QFuture<MeasurementPtr> startSpkLoad(const Tebik::JsonObjectJP &d, Symmetry symmetry, const QString &archivePath,
                                     bool checkOnly, bool &started)
{
    const QString id = d.getString(QStringLiteral("measurement_id"));
    const int hStep = positiveInt(d, QStringLiteral("angle_step_h_deg"), id);
    const bool axial = symmetry == Symmetry::Axial;
    // An axial entry names one v angle, which may be 0 or negative, so only the step of the
    // balloon kinds has to be positive.
    const int vValue = axial ? d.getInt(QStringLiteral("angle_v_deg"))
                             : positiveInt(d, QStringLiteral("angle_step_v_deg"), id);
    const float voltage = float(d.getDouble(QStringLiteral("measurement_voltage")));
    const QString spkDir = d.getString(QStringLiteral("spk_dir"));
    const QString where = archivePath + QStringLiteral("::") + spkDir;

    // The flag tells the caller whether the returned future belongs to a real task, as the
    // default-constructed one of a check does not.
    started = false;
    // By now all keys have been read and the steps validated, so a check covers the description
    // but does not open the archive.
    if (checkOnly) {
        if (axial)
            qDebug().noquote() << "json for 2D measurement" << where << "tested successfully";
        return {};
    }
    qDebug().noquote() << (axial ? "building 2D measurement" : "building raw 3D meas") << where;
    started = true;
    return runLoad([archivePath, spkDir, symmetry, vValue, hStep, voltage]() -> MeasurementPtr {
        // Each task opens its own QuaZip, because the archive object keeps a current entry that
        // concurrent loads would move under each other.
        auto zip = std::make_shared<QuaZip>(archivePath);
        // A failed open shows up as missing files.
        zip->open(QuaZip::mdUnzip);
        const ZipSpkGetter getter(QDir(spkDir), zip);
        switch (symmetry) {
        case Symmetry::Axial:
            return std::make_shared<const Tebik::RadiatorMeasurement2D>(getter, vValue, hStep, voltage);
        case Symmetry::Quarter:
            return std::make_shared<const Tebik::RadiatorMeasurementBalloon<0, 90>>(getter, vValue, hStep, voltage);
        case Symmetry::RightHalf:
            return std::make_shared<const Tebik::RadiatorMeasurementBalloon<-90, 90>>(getter, vValue, hStep,
                                                                                      voltage);
        case Symmetry::Full:
            break;
        }
        // Reached for Full, which covers the whole circle from 0 to 360 degrees.
        return std::make_shared<const Tebik::RadiatorMeasurementBalloon<0, 360>>(getter, vValue, hStep, voltage);
    });
}

} // namespace

ZipSpkGetter::ZipSpkGetter(const QDir &spkDir, std::shared_ptr<QuaZip> archive)
    : mSpkDir(spkDir), mArchive(std::move(archive))
{
}

QString ZipSpkGetter::fileName(int v, int h)
{
    // Angles are padded to three digits: v = 5 and h = 90 give "V005H090.spk".
    return QStringLiteral("V%1H%2.spk").arg(v, 3, 10, QLatin1Char('0')).arg(h, 3, 10, QLatin1Char('0'));
}

std::unique_ptr<std::istream> ZipSpkGetter::operator()(int v, int h) const
{
    const QString entry = mSpkDir.filePath(fileName(v, h));
    // Selecting an entry moves the position inside the shared archive, so the getter must not be
    // called from several threads at once, although it is const.
    if (mArchive && mArchive->isOpen() && mArchive->setCurrentFile(entry, QuaZip::csSensitive)) {
        QuaZipFile file(mArchive.get());
        if (file.open(QIODevice::ReadOnly)) {
            // The entry is read completely before it is closed, so the returned stream does not
            // depend on the archive's position and the next angle can be selected.
            const QByteArray bytes = file.readAll();
            file.close();
            return streamOver(bytes);
        }
    }
    qDebug() << "spk @ angles" << v << h << "is missing";
    // A missing angle yields an empty stream and no exception, so the class that reads the
    // measurement decides what a gap means. An archive that failed to open ends up here for each
    // angle.
    return streamOver(QByteArray());
}

std::optional<QFuture<MeasurementPtr>> startMeasurementLoad(const Tebik::JsonObjectJP &description,
                                                            const QString &archivePath, bool checkOnly)
{
    const QString value = description.getString(QStringLiteral("symmetry"));
    const bool spk = description.contains(QStringLiteral("spk_dir"));
    std::optional<Symmetry> symmetry;
    // "axial" counts only together with "spk_dir"; without it the value matches no branch and is
    // reported as unknown.
    if (spk && value == QLatin1String("axial"))
        symmetry = Symmetry::Axial;
    else if (value == QLatin1String("quarter"))
        symmetry = Symmetry::Quarter;
    else if (value == QLatin1String("right-half"))
        symmetry = Symmetry::RightHalf;
    else if (value == QLatin1String("full"))
        symmetry = Symmetry::Full;
    if (!symmetry)
        throw Tebik::ConfigurationError(QStringLiteral("symmetry"), QStringLiteral("%1 is not known").arg(value));

    if (!spk)
        return startDatLoad(description, *symmetry, archivePath);
    bool started = false;
    QFuture<MeasurementPtr> load = startSpkLoad(description, *symmetry, archivePath, checkOnly, started);
    // An empty optional means that the description was accepted but nothing was started, so there
    // is no future to wait for.
    if (!started)
        return std::nullopt;
    return load;
}

} // namespace Tebil
