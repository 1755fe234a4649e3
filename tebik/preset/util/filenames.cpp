#include "tebik/preset/util/filenames.h"

#include <QDir>
#include <QFileInfo>

namespace Tebik {

QString sanitizeFileName(const QString &name)
{
    // Character by character, not with a pattern: a pattern matches nothing
    // in text that is not valid UTF-16 (a lone surrogate, which a "\ud800"
    // escape in a JSON name gives), and every separator would stay.
    const QLatin1String unsafe("<>:\"/\\|?*");
    QString result = name.simplified();
    for (QChar &c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c))
            c = QLatin1Char('_');
    }
    return result;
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
