/*
 * Gathers definition archives from two folders, the user's and the built-in one, and feeds them
 * one at a time into the base library. A reload clears the base, lists the user folder ahead of
 * the built-in one and passes each path to the loader. The loader peeks at the descriptor to
 * decide whether the archive may be used, and only then lets the base parse it in full. For
 * ordinary definitions the first archive of an id wins, so the listing order decides which copy is
 * in force.
 */
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"

#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <QDebug>
#include <QFileInfo>

namespace Tebil {

namespace {

const QString userFolderName = QStringLiteral("speaker_library");

// Symbolic links and ".." are resolved, so two spellings of one folder compare equal. The result
// is empty when the folder does not exist.
QString canonicalFolderOf(const QString &filePath)
{
    return QFileInfo(filePath).absoluteDir().canonicalPath();
}

QStringList filesByName(const QDir &folder)
{
    QStringList paths;
    // Sorting by name keeps the load order repeatable, and with it the winner among archives of
    // one id. Hidden files are listed too; subfolders are not entered.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files)
        paths << file.absoluteFilePath();
    return paths;
}

} // namespace

std::optional<QDir> builtInSpeakerLibFolder(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return QDir(path);
}

bool hasBuiltInSpeakerLib(const QString &path)
{
    return builtInSpeakerLibFolder(path).has_value();
}

// An id that is not loaded has an empty path and counts as not built in. The archive must lie
// directly in the built-in folder, not in a subfolder of it.
bool SpeakerLibrary::isBuiltIn(const QString &dsdId) const
{
    const std::optional<QDir> builtIn = builtInSpeakerLibFolder(mBuiltInFolderPath);
    const QString archive = filePath(dsdId);
    if (!builtIn || archive.isEmpty())
        return false;
    const QString folder = canonicalFolderOf(archive);
    return !folder.isEmpty() && folder.compare(builtIn->canonicalPath(), Qt::CaseSensitive) == 0;
}

ProperSpeakerLibrary::ProperSpeakerLibrary(const QDir &appDataDir, const Tebik::DeviceConfigRepo *repository,
                                           QObject *parent, const QString &builtInFolderPath)
    : SpeakerLibrary(repository, parent), mUserFolder(appDataDir)
{
    setBuiltInFolderPath(builtInFolderPath);
    // A failed cd() leaves mUserFolder at the application-data folder, so mkpath() and the second
    // cd() still start from there.
    if (!mUserFolder.cd(userFolderName)) {
        qDebug().noquote() << "Creating speaker_lib dir...";
        if (!mUserFolder.mkpath(userFolderName) || !mUserFolder.cd(userFolderName))
            qFatal("Failed to create speaker_lib directory.");
    }
}

ProperSpeakerLibrary::~ProperSpeakerLibrary() = default;

void ProperSpeakerLibrary::reload()
{
    clear();
    const QStringList paths = archiveFiles();
    for (const QString &path : paths)
        loadArchive(path);
    Q_EMIT speakerLibChanged();
}

QStringList ProperSpeakerLibrary::archiveFiles() const
{
    QStringList paths = filesByName(mUserFolder);
    if (const std::optional<QDir> builtIn = builtInSpeakerLibFolder(builtInFolderPath()))
        paths += filesByName(*builtIn);
    return paths;
}

bool ProperSpeakerLibrary::isInBuiltInFolder(const QString &path) const
{
    const std::optional<QDir> builtIn = builtInSpeakerLibFolder(builtInFolderPath());
    return builtIn && canonicalFolderOf(path).compare(builtIn->canonicalPath(), Qt::CaseSensitive) == 0;
}

void ProperSpeakerLibrary::loadArchive(const QString &path)
{
    qDebug().noquote() << "Try parse" << path;
    // Both kinds of error end here, so one faulty archive does not keep reload() from going on to
    // the next path.
    try {
        const Tebik::JsonObjectJP descriptor = readDescriptorJson(path);
        const int vendorId = descriptor.getVendorId(QStringLiteral("vendor_id"));
        if (vendorId == 255) {
            qWarning().noquote() << "DSDs with vendorId NOT_SET are unsupported";
            return;
        }
        const QString dsdId = descriptor.getString(QStringLiteral("dsd_id"));
        if (dsdId == Tebik::genericPresetLibName) {
            // The application's own preset library must not be replaced from outside.
            if (!isInBuiltInFolder(path)) {
                qWarning().noquote() << "Skipping user provided preset lib" << path;
                return;
            }
            qDebug().noquote() << "Adding Preset Lib" << path << "...";
            loadDescriptor(path);
            return;
        }
        // An unknown id yields a default entry with an empty dsdId, so a non-empty one means that
        // an earlier archive has already registered this id.
        if (!dsdInfoFor(dsdId).dsdId.isEmpty()) {
            qDebug().noquote() << "Skipping duplicate DSD" << path << "(id=" << dsdId << ")";
            return;
        }
        qDebug().noquote() << "Adding DSD" << path << "...";
        loadDescriptor(path);
    } catch (const Tebik::ConfigurationError &e) {
        qWarning().noquote() << "Error in" << path << ":" << e.message();
    } catch (const Tebik::SpkReadError &e) {
        qWarning().noquote() << "Error reading measurement in" << path << ":" << e.what();
    }
}

} // namespace Tebil
