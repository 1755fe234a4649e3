#include "tebik/preset/util/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Tebik {

QString sanitizeFileName(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral("[><:\"\\/\\\\|\\?\\*[:cntrl:]]"));
    return name.simplified().replace(unsafe, QStringLiteral("_"));
}

QString sanitizedFilePath(const QString &dirOrFile, const QString &base, const QString &suffix)
{
    const QFileInfo info(dirOrFile);
    const QDir dir = info.isDir() ? QDir(info.absoluteFilePath()) : info.absoluteDir();
    return dir.filePath(sanitizeFileName(base + QLatin1Char('.') + suffix));
}

QString existingUserFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

} // namespace Tebik
