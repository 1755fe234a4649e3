#include "tebil/speakerdefs/archive/definitionfolder.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace Tebil {

namespace {

// Copies through a file beside the target that replaces it only once complete.
bool copyReplacing(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && target.write(buffer, n) != n)) {
            target.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    if (!target.flush()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace

DefinitionFolder::DefinitionFolder(const QDir &builtInFolder, const QDir &appDataFolder, const QString &folderName,
                                   const QStringList &nameFilters)
    : mBuiltInFolder(builtInFolder), mAppDataFolder(appDataFolder), mFolderName(folderName),
      mNameFilters(nameFilters), mInstalledFolder(appDataFolder)
{
    if (!mInstalledFolder.cd(mFolderName)) {
        qDebug() << "Creating" << mFolderName << "dir...";
        if (!mInstalledFolder.mkpath(mFolderName) || !mInstalledFolder.cd(mFolderName))
            qFatal("Failed to create %s directory.", qPrintable(mFolderName));
    }
}

DefinitionFolder::~DefinitionFolder() = default;

void DefinitionFolder::load(const QDir &folder, const QStringList &filters, const Loader &loader,
                            std::vector<Entry> &entries)
{
    const QStringList names = folder.entryList(filters, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (Entry entry = loader(folder.filePath(name)))
            entries.push_back(std::move(entry));
    }
}

void DefinitionFolder::loadBuiltIns(const Loader &loader)
{
    load(mBuiltInFolder, mNameFilters, loader, mBuiltIns);
}

void DefinitionFolder::loadInstalled(const Loader &loader)
{
    load(mInstalledFolder, QStringList(), loader, mInstalled);
}

void DefinitionFolder::clearInstalled()
{
    mInstalled.clear();
}

QObject *DefinitionFolder::entryAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    if (row < builtInCount())
        return mBuiltIns[std::size_t(row)].get();
    return mInstalled[std::size_t(row - builtInCount())].get();
}

QString DefinitionFolder::installedPathFor(const QString &id) const
{
    QString name = id;
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return mInstalledFolder.filePath(name);
}

void DefinitionFolder::install(const QString &sourcePath, const QString &id, const Loader &loader)
{
    qDebug() << "Importing" << sourcePath << "(generalLibId=" << id << ")...";
    // Open entries hold their files; they are closed before a file is replaced.
    clearInstalled();
    const QString target = installedPathFor(id);
    if (QFile::exists(target))
        qDebug() << "Removing old version...";
    const bool success = copyReplacing(sourcePath, target);
    qDebug() << "copy to:" << target << "success:" << success;
    loadInstalled(loader);
}

void DefinitionFolder::uninstall(const QString &id, const Loader &loader)
{
    clearInstalled();
    if (!QFile::remove(installedPathFor(id)))
        qWarning() << "Uninstall" << id << ": remove failed";
    loadInstalled(loader);
}

} // namespace Tebil
