/*
 * Ties the working scenario database to a project file and keeps that tie in the settings. The
 * setters compare, store and hand a bit to notify(), which emits at once or leaves it to the end
 * of the outermost UpdateGroup. Opening a file and saving under a new name go to the database
 * manager first and touch the file name, dirty flag and recent list after it has succeeded; then
 * the settings are written. Edits arrive through onUserChange(), which marks the project.
 */
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebik/preset/util/filenames.h"

#include "tebil/scenario/file/scenario.h"

#include "tebik/preset/util/recentfiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Tebil {

namespace {

const QString kGroup = QStringLiteral("system");
// Held without the dot; the places that build or cut a file name add it.
const QString kSuffix = QStringLiteral("tvp");

} // namespace

SystemProjectManager::UpdateGroup::UpdateGroup(SystemProjectManager *manager)
    : mManager(manager)
{
    ++mManager->mUpdateDepth;
}

SystemProjectManager::UpdateGroup::~UpdateGroup()
{
    // Groups may nest: the end of an inner one takes the depth from 2 to 1 and emits nothing, the
    // step to 0 emits what has gathered.
    if (--mManager->mUpdateDepth == 0)
        mManager->emitPending();
}

SystemProjectManager::SystemProjectManager(ScenarioDbManager *dbManager, QObject *parent)
    : SystemProjectManager(dbManager, QDir(), parent)
{
}

// The path "." counts as no folder given: the shorter constructor passes QDir(), which stands for
// the current directory and would otherwise pass the exists() test and become the start folder.
SystemProjectManager::SystemProjectManager(ScenarioDbManager *dbManager, const QDir &firstFolder, QObject *parent)
    : QObject(parent)
    , mDbManager(dbManager)
    , mRecentlyUsedPath(!firstFolder.path().isEmpty() && firstFolder.path() != QLatin1String(".") && firstFolder.exists()
                            ? firstFolder
                            : QDir(Tebik::existingUserFolder(QStandardPaths::DocumentsLocation)))
{
    connect(mDbManager, &ScenarioDbManager::userChange, this, &SystemProjectManager::onUserChange);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SystemProjectManager::saveSettings);
    // Comes last because the folder chosen above is the fallback when the settings hold none.
    restoreSettings();
}

SystemProjectManager::~SystemProjectManager() = default;

QList<QUrl> SystemProjectManager::recentlyOpenedUrls() const
{
    QList<QUrl> urls;
    urls.reserve(mRecentlyOpened.size());
    for (const QString &path : mRecentlyOpened)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

QString SystemProjectManager::currentProjectTitle() const
{
    if (mProjectFnam.isEmpty())
        return QString();
    const QString name = QFileInfo(mProjectFnam).fileName();
    const QString suffix = QLatin1Char('.') + kSuffix;
    // "demo.tvp" gives "demo". The comparison is case sensitive, so "demo.TVP" keeps its ending.
    return name.endsWith(suffix) ? name.left(name.size() - suffix.size()) : name;
}

QString SystemProjectManager::nameFilter() const
{
    return QStringLiteral("%1 (*.%2)").arg(QCoreApplication::translate("Config::Dad", "tarvos project"), kSuffix);
}

QUrl SystemProjectManager::recentlyUsedPathUrl() const
{
    return QUrl::fromLocalFile(mRecentlyUsedPath.absolutePath());
}

QString SystemProjectManager::localPath(const QUrl &url)
{
    // The callers read an empty result as a refusal and return before they touch the database or
    // the used path.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void SystemProjectManager::notify(unsigned signals)
{
    // Bits are merged, so a signal asked for twice within a group goes out once.
    mPending |= signals;
    if (mUpdateDepth == 0)
        emitPending();
}

void SystemProjectManager::emitPending()
{
    // Taken and cleared before the first signal: a slot that calls a setter then starts from an
    // empty set, and its change is emitted by that call, neither lost nor sent twice.
    const unsigned pending = mPending;
    mPending = 0;
    if (pending & RecentChanged)
        Q_EMIT recentlyOpenedChanged();
    if (pending & RecentUrlsChanged)
        Q_EMIT recentlyOpenedUrlsChanged();
    if (pending & PathChanged)
        Q_EMIT recentlyUsedPathChanged();
    if (pending & DirtyChanged)
        Q_EMIT projectDirtyChanged();
    if (pending & FnamChanged)
        Q_EMIT projectFnamChanged();
    if (pending & TitleChanged)
        Q_EMIT currentProjectTitleChanged();
}

void SystemProjectManager::setRecentlyUsedPath(const QDir &path)
{
    // Absolute paths are compared, so a relative and an absolute spelling of one folder raise no
    // signal.
    if (path.absolutePath() == mRecentlyUsedPath.absolutePath())
        return;
    mRecentlyUsedPath = path;
    notify(PathChanged);
}

void SystemProjectManager::setProjectFnam(const QString &fnam)
{
    if (fnam == mProjectFnam)
        return;
    // Read before the name is replaced, since the title is derived from it. Going from /a/x.tvp to
    // /b/x.tvp changes the name but not the title, and then TitleChanged stays out.
    const QString oldTitle = currentProjectTitle();
    mProjectFnam = fnam;
    notify(FnamChanged | (currentProjectTitle() != oldTitle ? TitleChanged : 0u));
}

void SystemProjectManager::setProjectDirty(bool dirty)
{
    if (dirty == mProjectDirty)
        return;
    mProjectDirty = dirty;
    notify(DirtyChanged);
}

void SystemProjectManager::setRecentlyOpened(const QStringList &list)
{
    if (list == mRecentlyOpened)
        return;
    mRecentlyOpened = list;
    // Each entry maps to one URL, so the URL list changes with the list.
    notify(RecentChanged | RecentUrlsChanged);
}

void SystemProjectManager::restoreSettings()
{
    QSettings settings;
    qDebug() << "Restoring settings from" << settings.fileName();
    // Ends with the function, so the signals leave after the settings group is closed and every
    // restored value is in place.
    UpdateGroup group(this);
    settings.beginGroup(kGroup);
    // Each fallback is the present value, so a missing key changes nothing.
    const bool dirty = settings.value(QStringLiteral("isProjectDirty"), mProjectDirty).toBool();
    const QString fnam = settings.value(QStringLiteral("projectFnam"), mProjectFnam).toString();
    const QFileInfo stored(fnam);
    // A file that is gone leaves the project untitled, but the working copy
    // still holds what was never saved: forgetting the mark would let the next
    // New or Open drop it without a question.
    setProjectFnam(!fnam.isEmpty() && stored.exists() ? stored.canonicalFilePath() : QString());
    setProjectDirty(dirty);
    setRecentlyUsedPath(QDir(
        settings.value(QStringLiteral("recentlyUsedPath"), mRecentlyUsedPath.absolutePath()).toString()));

    // Must be read before endGroup(), because the key is looked up inside the group.
    const QStringList recent = Tebik::readRecentFiles(settings, QStringLiteral("recentProjects"));
    settings.endGroup();
    setRecentlyOpened(recent);
}

void SystemProjectManager::saveSettings()
{
    QSettings settings;
    qDebug() << "Saving settings to" << settings.fileName();
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("projectFnam"), mProjectFnam);
    settings.setValue(QStringLiteral("recentlyUsedPath"), mRecentlyUsedPath.absolutePath());
    settings.setValue(QStringLiteral("isProjectDirty"), mProjectDirty);
    Tebik::writeRecentFiles(settings, QStringLiteral("recentProjects"), mRecentlyOpened);
    settings.endGroup();
}

void SystemProjectManager::onUserChange()
{
    // Later changes end here, so a run of edits costs one settings write. That write is not left
    // to the end of the program, so the mark also survives an end without aboutToQuit.
    if (mProjectDirty)
        return;
    setProjectDirty(true);
    saveSettings();
}

void SystemProjectManager::newProject()
{
    // Comes before the flag is reset, so a userChange() raised while clearing cannot leave the new
    // project marked.
    mDbManager->clearProject();
    UpdateGroup group(this);
    setProjectFnam(QString());
    setProjectDirty(false);
    // The group is still open here, so the settings are stored before the signals go out;
    // openFile() and saveProjectAs() do it the other way round.
    saveSettings();
}

SPMCheckFileResult SystemProjectManager::checkFileUrl(const QUrl &fileUrl)
{
    const QString path = localPath(fileUrl);
    return path.isEmpty() ? SPMCheckFileResult() : checkFile(path);
}

bool SystemProjectManager::openFileUrl(const QUrl &fileUrl, bool isTmp)
{
    const QString path = localPath(fileUrl);
    return !path.isEmpty() && openFile(path, isTmp);
}

bool SystemProjectManager::saveProjectAsUrl(const QUrl &fileUrl)
{
    const QString path = localPath(fileUrl);
    return !path.isEmpty() && saveProjectAs(path);
}

SPMCheckFileResult SystemProjectManager::checkFile(const QString &path)
{
    // Stores the path of the file itself, not its folder, and does so whatever the probe finds.
    setRecentlyUsedPath(QDir(path));
    const ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*mDbManager, path);
    SPMCheckFileResult result;
    result.fileState = probe->fileState();
    // The vendor is looked up only in a database that was opened; for NotOpen the && stops early
    // and the result is false.
    result.isVendorIdOkay = result.fileState != ScenarioDbManager::NotOpen
                            && ScenarioDbManager::isVendorIdOkay(probe->database());
    return result;
}

bool SystemProjectManager::openFile(const QString &path, bool isTmp)
{
    // On failure the file name, the dirty flag and the recent list stay as they were.
    if (!mDbManager->loadFrom(path))
        return false;
    qDebug() << "Opened Project. projectPath:" << path << "isTmp=" << isTmp;
    {
        UpdateGroup group(this);
        if (isTmp) {
            setProjectFnam(QString());
        } else {
            setProjectFnam(QFileInfo(path).absoluteFilePath());
            // Takes the path from mProjectFnam, so the name has to be set first.
            addCurrentToRecentProjects();
        }
        setProjectDirty(false);
    }
    saveSettings();
    return true;
}

bool SystemProjectManager::saveProject()
{
    if (mProjectFnam.isEmpty() || !mDbManager->writeProject(mProjectFnam)) {
        // The next save asks for a name; the changes stay unsaved.
        setProjectFnam(QString());
        return false;
    }
    qDebug() << "Saved Project" << mProjectFnam;
    setProjectDirty(false);
    saveSettings();
    return true;
}

bool SystemProjectManager::saveProjectAs(const QString &path)
{
    setRecentlyUsedPath(QDir(path));
    // A failed write keeps the former file name, unlike in saveProject(), but the path tried is
    // already the used one.
    if (!mDbManager->writeProject(path))
        return false;
    qDebug() << "Saved Project as" << path;
    {
        UpdateGroup group(this);
        setProjectFnam(QFileInfo(path).absoluteFilePath());
        setProjectDirty(false);
        addCurrentToRecentProjects();
    }
    saveSettings();
    return true;
}

QString SystemProjectManager::projectPathSuggestion() const
{
    // The used path names the last file, so its folder is one level up; before the first file it
    // is the documents folder itself, whose parent would put the project beside the user's folders.
    const QFileInfo used(mRecentlyUsedPath.absolutePath());
    // A used path /docs/a.tvp that is a file gives /docs, while the existing folder /docs gives
    // itself. A path that no longer exists is treated like a file and gives its parent.
    const QDir dir(used.isDir() ? used.absoluteFilePath() : used.absolutePath());
    const QString name = mDbManager->scenario() ? mDbManager->scenario()->name() : QString();
    return QDir::cleanPath(dir.absoluteFilePath(name + QLatin1Char('.') + kSuffix));
}

QUrl SystemProjectManager::buildProjectUrlSuggestion() const
{
    return QUrl::fromLocalFile(projectPathSuggestion());
}

void SystemProjectManager::addCurrentToRecentProjects()
{
    addToRecentProjects(mProjectFnam);
}

void SystemProjectManager::addToRecentProjects(const QString &path, bool append)
{
    // Changes the list in memory; it reaches the settings with the next saveSettings(). A result
    // equal to the old list raises no signal.
    setRecentlyOpened(Tebik::withRecentFile(mRecentlyOpened, path, append, MaxNRecentProjects));
}

void SystemProjectManager::removeFromRecentProjects(const QString &path)
{
    QStringList list = mRecentlyOpened;
    // Matches the exact text, so the path must be spelled as it is in the list; one that is not
    // there leaves the list equal and raises no signal.
    list.removeAll(path);
    setRecentlyOpened(list);
}

} // namespace Tebil
