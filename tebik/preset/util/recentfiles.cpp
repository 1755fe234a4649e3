#include "tebik/preset/util/recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace Tebik {

namespace {
const QString recentFileEntryKey = QStringLiteral("file");
}

QStringList withRecentFile(QStringList list, const QString &path, bool append, int max)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return list;
    list.removeAll(path);
    if (append)
        list.append(path);
    else
        list.prepend(path);
    while (list.size() > max)
        list.removeLast();
    return list;
}

QStringList readRecentFiles(QSettings &settings, const QString &key)
{
    QStringList files;
    const int size = settings.beginReadArray(key);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString file = settings.value(recentFileEntryKey).toString();
        if (!file.isEmpty() && QFileInfo::exists(file))
            files << file;
    }
    settings.endArray();
    return files;
}

void writeRecentFiles(QSettings &settings, const QString &key, const QStringList &files)
{
    settings.beginWriteArray(key, int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(recentFileEntryKey, files.at(i));
    }
    settings.endArray();
}

} // namespace Tebik
