#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// Everything the program keeps per user lies below one application-data
// directory. Libraries that store files there ask these functions, so a test
// or a second installation can move all of it with one override.
namespace Tebik {

//! Replaces the platform location; an empty text restores it.
void setAppDataDirOverride(const QString &path);
QString appDataDirOverride();

//! The override when set, else the per-user local application-data location.
//! The directory is not created.
QDir appDataDir();

//! The named sub-directory of appDataDir, created with any missing parent.
//! A directory that cannot be created ends the process with a fatal message.
QDir appDataSubDir(const QString &name);

//! The path in the file system's 8-bit encoding, for byte-string file APIs.
QByteArray toStdPath(const QString &path);

} // namespace Tebik
