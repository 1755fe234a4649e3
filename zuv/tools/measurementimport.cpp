#include "zuv/tools/measurementimport.h"
#include "tebik/preset/util/filenames.h"

#include "tebik/curves/clioreaders.h"
#include "tebik/curves/mlssafrqreader.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/prompt.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "zuv/tools/textfilecurveimportdialog.h"
#include "zuv/tools/textfilecurveimporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Zuv {
namespace Sui {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Zuv::Sui::importCurveFiles", text);
}

std::string stdPath(const QString &path)
{
    return Tebik::toStdPath(path).toStdString();
}

//! Stores a curve read from a foreign file. A grid of one bin has no
//! spacing (rate 0) and would spoil every curve computed from it.
int storeCurve(Tebil::MeasurementListModel *measurements, const QString &name,
               const std::vector<std::complex<float>> &values, const Tebik::SamplingMetaData &sampling)
{
    if (sampling.nSamples < 2 || !(sampling.sr > 0.0))
        throw Tebik::IllegalCurveSize(sampling.nSamples);
    QList<std::complex<float>> list;
    list.reserve(int(values.size()));
    for (const auto &v : values)
        list.append(v);
    return measurements->importCurve(name, Tebik::ComplexCurve(list, sampling));
}

} // namespace

int importCurveFile(const QString &path, Tebil::MeasurementListModel *measurements, QWidget *parent)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const auto hasSuffix = [&path](const char *suffix) {
        return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    if (hasSuffix(".spk"))
        return measurements->importSpkFile(path);
    const QString name = fileName.left(std::max(0, fileName.size() - 4));
    if (hasSuffix(".frq")) {
        Tebik::MlssaFrqReader reader(stdPath(path));
        const auto values = reader.readData();
        qDebug() << "Importing MLSSA file," << qint64(reader.sampling.nSamples) << "samples,"
                 << "sample rate:" << reader.sampling.sr;
        return storeCurve(measurements, name, values, reader.sampling);
    }
    if (hasSuffix(".mls")) {
        Tebik::ClioMlsReader reader(stdPath(path));
        const auto values = reader.readData();
        qDebug() << "Importing CLIO mls file," << qint64(reader.sampling.nSamples) << "samples,"
                 << "sample rate:" << reader.sampling.sr;
        return storeCurve(measurements, name, values, reader.sampling);
    }
    if (hasSuffix(".crp")) {
        Tebik::ClioCrpReader reader(stdPath(path));
        const auto values = reader.readData();
        const Tebik::SamplingMetaData sampling = reader.samplingMetaData();
        qDebug() << "Importing CLIO crp file," << qint64(sampling.nSamples) << "samples,"
                 << "sample rate:" << reader.header().sampleRate << qint64(values.size());
        return storeCurve(measurements, name, values, sampling);
    }

    TextFileCurveImporter importer(path);
    if (!importer.isRead())
        throw TextFileReadFailed(importer.errorString());
    TextFileCurveImportDialog dialog(&importer, parent);
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted)
        return -1;
    if (!importer.result().values.isEmpty())
        return measurements->importCurve(fileName, importer.result());
    qCritical() << "Import of" << path << "failed. This should've been caught by TextFileCurveImportDialog before!";
    throw Tebik::Exception(QStringLiteral("Import of %1 failed").arg(path));
}

int importCurveFiles(const QString &caption, Tebil::MeasurementListModel *measurements, QWidget *parent,
                     const QString &settingsKey)
{
    QSettings settings;
    const QString start = settings.contains(settingsKey)
                              ? settings.value(settingsKey).toString()
                              : Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        parent, caption, start,
        tr("SPK files (*.spk);;MLSSA frequency domain files (*.frq);;CLIO mls files (*.mls);;CLIO Pocket crp files "
           "(*.crp);;Text files (*.txt *.csv);;All files (*)"));
    if (path.isEmpty())
        return -1;

    const auto fail = [&](const QString &text) { Tebik::Prompt::instance().critical(parent, tr("Import Error"), text); };
    int id = -1;
    try {
        id = importCurveFile(path, measurements, parent);
    } catch (const Tebik::SpkReadError &e) {
        qWarning() << "Failed to read spk:" << e.what();
        fail(tr("The measurements in %1 could not be read.").arg(path));
    } catch (const Tebik::MlssaReadError &e) {
        qWarning() << "Importing MLSSA file failed:" << e.what();
        fail(tr("The MLSSA file %1 could not be read.").arg(path));
    } catch (const Tebik::ClioMlsReadError &e) {
        qWarning() << "Importing CLIO file failed:" << e.what();
        fail(tr("The CLIO file %1 could not be read.").arg(path));
    } catch (const Tebik::ClioCrpReadError &e) {
        qWarning() << "Importing CLIO Pocket file failed:" << e.what();
        fail(tr("The CLIO Pocket file %1 could not be read.").arg(path));
    } catch (const TextFileReadFailed &e) {
        qWarning() << "Importing text file failed:" << e.what();
        fail(tr("The file %1 could not be read: %2").arg(path, e.message()));
    } catch (const Tebik::IllegalCurveSize &e) {
        qWarning() << "Importing" << path << "failed:" << e.what();
        fail(tr("The file %1 could not be imported due to an unsupported frequency vector size.").arg(path));
    } catch (const Tebik::DbTransactionFailed &e) {
        qCritical() << "addMeasurement failed" << e.what();
        fail(tr("The measurements could not be imported into our project."));
    } catch (const Tebik::Exception &e) {
        qCritical() << "Unexpected error:" << e.what();
        fail(tr("The import of %1 failed due to a programming error. Please contact your support.").arg(path));
    } catch (const std::exception &e) {
        // Anything else a reader or the list throws (an allocation, a range) ends the same way.
        qCritical() << "Unexpected error:" << e.what();
        fail(tr("The import of %1 failed due to a programming error. Please contact your support.").arg(path));
    }
    if (id >= 0)
        settings.setValue(settingsKey, path);
    return id;
}

} // namespace Sui
} // namespace Zuv
