#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;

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
 * Throws Tebik::ConfigFileNotFoundError (archive path) when there is no such
 * file, Tebik::ConfigurationError (archive path) naming the damage when the
 * file is no readable zip archive or its descriptor entry is absent or
 * damaged, and the JSON parse errors when the deciphered bytes are no object.
 */
Tebik::JsonObjectJP readDescriptorJson(const QString &archivePath);

//! Every entry that is neither a folder nor the descriptor, in archive order.
QStringList archiveFileList(const QString &archivePath);

enum class ExtractResult { Extracted, NoSuchEntry, Failed };

//! Writes the entry to targetPath; a failed write leaves no file behind.
ExtractResult extractZipEntry(const QString &archivePath, const QString &entryName, const QString &targetPath);

//! One entry of an archive being written: its name in the zip and its bytes.
using ArchiveEntry = QPair<QString, QByteArray>;

/*!
 * Writes a speaker-definition archive: the descriptor, enciphered as the
 * reader expects it, then the entries in order. The archive is built in
 * memory and the file at path replaced only once all of it is written;
 * throws Tebik::Exception naming the path otherwise.
 */
void writeDefinitionArchive(const QString &path, const QJsonObject &descriptor, const QList<ArchiveEntry> &entries);

} // namespace Tebil
