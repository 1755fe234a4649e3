#pragma once

#include <QStandardPaths>
#include <QString>

namespace Tebik {

//! White space simplified and every character unsafe in a file name
//! (< > : " / \ | ? * and control characters) turned into "_".
QString sanitizeFileName(const QString &name);

//! Path of a new file: inside \a dirOrFile when that is an existing
//! directory, else beside that file; the name is sanitised base.suffix.
QString sanitizedFilePath(const QString &dirOrFile, const QString &base, const QString &suffix);

//! The user's folder of that kind when it exists, else the home folder: a
//! file dialog started in a missing folder proposes the folder's name
//! ("Desktop") as the file name.
QString existingUserFolder(QStandardPaths::StandardLocation location);

} // namespace Tebik
