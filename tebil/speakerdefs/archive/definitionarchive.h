#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebik {
struct JsonObjectJP;
}

/*!
 * Reading the entries of a speaker-definition archive (".tvsd", a zip file).
 * Entry names are matched case-sensitively. Archive bytes are outside input:
 * an entry whose data is cut off or fails its check sum counts as one that
 * cannot be opened.
 */
namespace Tebil {

//! Name of the enciphered descriptor entry; also the file name of its JSON paths.
extern const QString descriptorEntryName;
//! Name of the preset database entry.
extern const QString presetDatabaseEntryName;

//! The entry's bytes; throws Tebik::ConfigurationError (entry name, "cannot be opened").
QByteArray readZipEntry(const QString &archivePath, const QString &entryName);

//! The entry's bytes, or nothing when the archive or the entry cannot be read whole.
std::optional<QByteArray> tryReadZipEntry(const QString &archivePath, const QString &entryName);

/*!
 * The deciphered descriptor as a JSON object with the path name "speaker_library".
 * Throws Tebik::ConfigFileNotFoundError (archive path) when the entry cannot be
 * read, and the JSON parse errors when the deciphered bytes are no object.
 */
Tebik::JsonObjectJP readDescriptorJson(const QString &archivePath);

//! Every entry that is neither a folder nor the descriptor, in archive order.
QStringList archiveFileList(const QString &archivePath);

enum class ExtractResult { Extracted, NoSuchEntry, Failed };

//! Writes the entry to targetPath; a failed write leaves no file behind.
ExtractResult extractZipEntry(const QString &archivePath, const QString &entryName, const QString &targetPath);

} // namespace Tebil
