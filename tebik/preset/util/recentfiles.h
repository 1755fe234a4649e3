#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace Tebik {

//! How many recently used files the project windows remember.
constexpr int maxRecentFiles = 10;

/*!
 * \a list with \a path first (or last with \a append), once, cut to \a max
 * entries. A path that names no existing file leaves the list unchanged.
 */
QStringList withRecentFile(QStringList list, const QString &path, bool append = false, int max = maxRecentFiles);

//! The "file" entries of the settings array \a key, in order, without files
//! that no longer exist.
QStringList readRecentFiles(QSettings &settings, const QString &key);
void writeRecentFiles(QSettings &settings, const QString &key, const QStringList &files);

} // namespace Tebik
