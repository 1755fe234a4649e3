#pragma once

#include <QString>

namespace Tebik {

//! White space simplified and every character unsafe in a file name
//! (< > : " / \ | ? * and control characters) turned into "_".
QString sanitizeFileName(const QString &name);

//! Path of a new file: inside \a dirOrFile when that is an existing
//! directory, else beside that file; the name is sanitised base.suffix.
QString sanitizedFilePath(const QString &dirOrFile, const QString &base, const QString &suffix);

} // namespace Tebik
