#include "zuv/scripts/dsdforge.h"

#include "zuv/scripts/batchfailure.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/identitystrings.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <JlCompress.h>

#include <algorithm>

namespace Zuv {

namespace {

const QString forgeMarker = QStringLiteral("dsd_forge");
constexpr int eventSliceMs = 100;

[[noreturn]] void fail(const QString &message)
{
    throw Tebik::Exception(message);
}

/*!
 * A source that could not be read: the log keeps the reader's own message,
 * the user is told which file and why. It never crosses a future.
 */
class SourceReadFailure : public Tebik::Exception
{
public:
    SourceReadFailure(const Tebik::Exception &cause, const QString &file)
        : Tebik::Exception(cause.message())
        , account(readFailure(file, cause))
    {
    }

    QString account;
};

/*!
 * The absolute path with "." and ".." removed and the links of its existing
 * part resolved, so that neither "x/dsd_forge/y/.." nor a link can aim the
 * wipe at a folder outside the scratch tree.
 */
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        if (parent == existing)
            break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    return QDir::cleanPath(rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

//! Lets events run, a slice at a time, until the future is done.
template<typename T>
void waitProcessingEvents(const QFuture<T> &future)
{
    while (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(eventSliceMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
}

//! The names sorted, in one line for a user.
QString sortedList(const QSet<QString> &names)
{
    QStringList items(names.cbegin(), names.cend());
    std::sort(items.begin(), items.end());
    return items.join(QStringLiteral(", "));
}

QString debugList(QStringList items)
{
    std::sort(items.begin(), items.end());
    for (QString &item : items)
        item = QLatin1Char('"') + item + QLatin1Char('"');
    return QStringLiteral("QList(") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

//! A measurement folder must stay inside the working folder it is copied to.
void checkRelativeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || QDir::isAbsolutePath(folder) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../")))
        fail(QStringLiteral("spk_dir %1 does not name a folder inside the definition").arg(folder));
}

} // namespace

QDir dirFromEnvironment(const QString &variable)
{
    if (!qEnvironmentVariableIsSet(variable.toLocal8Bit().constData()))
        fail(QStringLiteral("Please define %1 before running.").arg(variable));
    return QDir(qEnvironmentVariable(variable.toLocal8Bit().constData()));
}

void copyDirRecursively(const QString &source, const QString &target, bool overwrite)
{
    const QDir from(source);
    if (!from.exists())
        fail(QStringLiteral("Source %1 not found").arg(from.absolutePath()));
    const QDir to(target);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QStringList folders = from.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
    const QStringList files = from.entryList(QDir::Files, order);

    for (const QString &folder : folders) {
        if (folder.toLower() == QLatin1String("internal")) {
            qDebug().noquote() << "skipping 'internal' folder under" << from.absolutePath();
            continue;
        }
        if (!to.mkpath(folder))
            fail(QStringLiteral("Folder %1 could not be created").arg(to.filePath(folder)));
        copyDirRecursively(from.filePath(folder), to.filePath(folder), overwrite);
    }
    for (const QString &file : files) {
        const QString targetPath = to.filePath(file);
        if (overwrite && QFileInfo::exists(targetPath))
            QFile::remove(targetPath);
        if (!QFile::copy(from.filePath(file), targetPath))
            fail(QStringLiteral("File %1 could not be copied").arg(from.filePath(file)));
    }
}

void writeEncipheredDescriptor(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Failed opening %1 for reading: %2").arg(source, in.errorString()));
    const QByteArray plain = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Failed opening %1 for writing: %2").arg(target, out.errorString()));
    const QByteArray enciphered = Tebik::PresetCipher::encrypt(plain, Tebik::PresetCipher::keyMaterial());
    if (out.write(enciphered) != enciphered.size() || !out.flush()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        fail(QStringLiteral("Failed writing %1: %2").arg(target, reason));
    }
    if (!out.commit())
        fail(QStringLiteral("Failed writing %1: %2").arg(target, out.errorString()));
}

QStringList balloonDirs(const QString &descriptorFile)
{
    const Tebik::JsonObjectJP descriptor = Tebik::readJsonFile(descriptorFile);
    QStringList folders;
    const QList<Tebik::JsonObjectJP> measurements = descriptor.getArray(QStringLiteral("measurements")).objects();
    for (const Tebik::JsonObjectJP &measurement : measurements) {
        if (measurement.contains(QStringLiteral("spk_dir")))
            folders << measurement.getString(QStringLiteral("spk_dir"));
    }
    return folders;
}

void buildDsdArchive(const QString &workingDir, const QString &archive)
{
    const QString path = resolvedPath(workingDir);
    qDebug().noquote() << QStringLiteral("Building DSD from dir %1, target is %2...").arg(path, archive);
    if (!path.contains(forgeMarker))
        fail(QStringLiteral("working dir must always contain the string \"%1\"").arg(forgeMarker));
    const QString name = QFileInfo(path).fileName();
    if (name == forgeMarker)
        fail(QStringLiteral("no subdirectory given inside \"%1\"").arg(forgeMarker));

    const QDir library = dirFromEnvironment(QStringLiteral("SPEAKERLIBDIR"));
    const QString descriptorFile = library.absoluteFilePath(name + QStringLiteral(".json"));
    qDebug().noquote() << QStringLiteral("Getting speaker_library from %1").arg(descriptorFile);
    try {
        (void)Tebik::readJsonFile(descriptorFile);
    } catch (const Tebik::Exception &e) {
        throw SourceReadFailure(e, descriptorFile);
    }

    // The working folder is scratch: after a build nothing of it stays, nor
    // the folders above it that the build had to make.
    QString scratch = path;
    while (!QFileInfo::exists(QFileInfo(scratch).path()) && QFileInfo(scratch).path() != scratch)
        scratch = QFileInfo(scratch).path();

    QDir work(path);
    if (work.exists() && !work.removeRecursively())
        fail(QStringLiteral("dir couldn't be removed"));
    if (!QDir().mkpath(path))
        fail(QStringLiteral("dir couldn't be created"));

    copyDirRecursively(library.filePath(name), path, false);

    const QStringList measurements = balloonDirs(descriptorFile);
    if (!measurements.isEmpty()) {
        const QDir balloons = dirFromEnvironment(QStringLiteral("BALLOONDIR"));
        for (const QString &folder : measurements) {
            checkRelativeFolder(folder);
            qDebug().noquote() << QStringLiteral("copy balloon:::  %1").arg(folder);
            if (!work.mkpath(folder))
                fail(QStringLiteral("Folder %1 could not be created").arg(work.filePath(folder)));
            copyDirRecursively(balloons.filePath(folder), work.filePath(folder), false);
        }
    }

    writeEncipheredDescriptor(descriptorFile, work.filePath(QStringLiteral("speaker_library")));

    if (!JlCompress::compressDir(archive, path, true)) {
        QFile::remove(archive);
        fail(QStringLiteral("Failed writing %1").arg(archive));
    }
    if (!QDir(scratch).removeRecursively())
        qWarning().noquote() << "The working folder" << scratch << "could not be removed";
    qDebug() << "Build finished";
}

bool moveReplacing(const QString &file, const QString &target)
{
    if (QFileInfo::exists(target)) {
        QString aside = target + QStringLiteral(" (old)");
        for (int n = 1; QFileInfo::exists(aside); ++n)
            aside = target + QStringLiteral(" (old %1)").arg(n);
        if (!QFile::rename(target, aside)) {
            qCritical().noquote() << "Failed moving" << target << "to" << aside;
            return false;
        }
    }
    if (!QFile::rename(file, target)) {
        qCritical().noquote() << "Failed moving" << file << "to" << target;
        return false;
    }
    return true;
}

int validateDsd(const QString &archive, const Tebil::DCRUniversal *repository, QString *verdict)
{
    Tebil::SpeakerLibrary library(repository);
    qDebug().noquote() << "Validating" << archive << "...";
    const auto [dsdId, vendorId] = library.loadDescriptor(archive);
    qDebug().noquote() << DsdId::Dsd(dsdId) << ": vid =" << QStringLiteral("0x%1").arg(vendorId, 0, 16);

    QList<QFuture<Tebik::CompositeRadiator>> radiators;
    for (const QString &componentId : library.componentIds()) {
        QFuture<Tebik::CompositeRadiator> radiator = library.component(componentId).radiator(0);
        waitProcessingEvents(radiator);
        // Rethrows what the build raised.
        radiator.waitForFinished();
        if (radiator.isCanceled())
            fail(QStringLiteral("The radiator of %1 could not be built").arg(componentId));
        radiators << radiator;
    }

    const QStringList referenced = library.referencedFiles(dsdId);
    const QStringList held = library.fileList(dsdId);
    const QSet<QString> required(referenced.cbegin(), referenced.cend());
    const QSet<QString> present(held.cbegin(), held.cend());
    const QStringList extras = Tebil::SpeakerLibrary::presetFileNames();

    const QSet<QString> missing = required - present;
    QSet<QString> unnecessary = present - required;
    for (const QString &extra : extras)
        unnecessary.remove(extra);
    if (!missing.isEmpty())
        qCritical().noquote() << "The following files seem to be missing from the DSD:"
                              << debugList(QStringList(missing.cbegin(), missing.cend()));
    if (!unnecessary.isEmpty())
        qCritical().noquote() << "There seem to be unnecessary files in the DSD:"
                              << debugList(QStringList(unnecessary.cbegin(), unnecessary.cend()));
    if (!missing.isEmpty() || !unnecessary.isEmpty()) {
        if (verdict) {
            QStringList parts;
            if (!missing.isEmpty())
                parts << QStringLiteral("files it names are missing: ") + sortedList(missing);
            if (!unnecessary.isEmpty())
                parts << QStringLiteral("files it does not name are in it: ") + sortedList(unnecessary);
            *verdict = parts.join(QStringLiteral("; "));
        }
        return 19;
    }
    qDebug() << "DSD Validation successful!";
    return 0;
}

int forgeDsd(const QString &workingDir, const Tebil::DCRUniversal *repository, bool skipValidation)
{
    const QString name = QFileInfo(QDir::cleanPath(workingDir)).fileName().trimmed();
    const QString building = name + QStringLiteral(".building");
    const QString validating = name + QStringLiteral(".validating");
    const QString broken = name + QStringLiteral(".broken");
    const QString finished = name + QLatin1Char('.') + Tebik::speakerDefinitionSuffix;

    try {
        buildDsdArchive(workingDir, building);
    } catch (const Tebik::Exception &e) {
        qCritical().noquote() << "Failed building DSD:" << e.message();
        const auto *read = dynamic_cast<const SourceReadFailure *>(&e);
        reportBatchFailure(BatchMode::dsdgen, read ? read->account
                                                   : QStringLiteral("cannot build \"%1\": %2")
                                                         .arg(finished, userText(e.message())));
        return 18;
    }

    const auto move = [](const QString &file, const QString &target) {
        if (moveReplacing(file, target))
            return true;
        reportBatchFailure(BatchMode::dsdgen, QStringLiteral("cannot rename \"%1\" to \"%2\"").arg(file, target));
        return false;
    };
    if (skipValidation) {
        if (!move(building, finished))
            return 18;
        qWarning() << "DSD is finished building. VALIDATION IS SKIPPED!";
        return 0;
    }
    if (!move(building, validating))
        return 18;
    QString verdict;
    const int code = validateDsd(validating, repository, &verdict);
    if (!move(validating, code == 0 ? finished : broken))
        return 18;
    if (code != 0)
        reportBatchFailure(BatchMode::dsdgen,
                           QStringLiteral("the definition failed its check and is kept as \"%1\": %2").arg(broken, verdict));
    return code;
}

} // namespace Zuv
