/*
 * Keeps one process-wide override text behind a mutex and resolves the program's data directories
 * from it. The setter and getter take the lock, and the directory functions read the text through
 * the getter.
 */
#include "tebik/preset/util/appdatadir.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace Tebik {

namespace {

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &overrideText()
{
    static QString text;
    return text;
}

} // namespace

void setAppDataDirOverride(const QString &path)
{
    QMutexLocker lock(&overrideMutex());
    overrideText() = path;
}

QString appDataDirOverride()
{
    QMutexLocker lock(&overrideMutex());
    return overrideText();
}

QDir appDataDir()
{
    const QString path = appDataDirOverride();
    if (!path.isEmpty())
        return QDir(path);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QDir appDataSubDir(const QString &name)
{
    QDir dir = appDataDir();
    // mkpath also succeeds when the directory exists already, so a second call passes too; cd then
    // moves dir into it.
    if (!dir.mkpath(name) || !dir.cd(name))
        qFatal("Failed to create AppData sub dir");
    return dir;
}

QByteArray toStdPath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace Tebik
