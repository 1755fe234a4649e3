#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/config/presetcipher.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

namespace Tebil {

const QString descriptorEntryName = QStringLiteral("speaker_library");
const QString presetDatabaseEntryName = QStringLiteral("presets.ddd");

namespace {

constexpr qint64 chunkSize = 64 * 1024;

//! How far reading an entry got.
enum class EntryState { Ok, NoArchive, NoEntry, Damaged };

//! Opens the archive and selects the entry; the archive stays open for the caller.
EntryState selectEntry(QuaZip &zip, const QString &entryName)
{
    if (!zip.open(QuaZip::mdUnzip))
        return EntryState::NoArchive;
    if (!zip.setCurrentFile(entryName, QuaZip::csSensitive))
        return EntryState::NoEntry;
    return EntryState::Ok;
}

/*!
 * Streams the selected entry to sink in chunks. The declared size is not
 * trusted for allocation; it only has to agree with what was read, and the
 * entry's CRC is checked on close.
 */
template<typename Sink>
bool streamSelectedEntry(QuaZip &zip, Sink &&sink)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 total = 0;
    QByteArray chunk;
    for (;;) {
        chunk = file.read(chunkSize);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (quint64(total) > info.uncompressedSize || !sink(chunk)) {
            file.close();
            return false;
        }
    }
    const bool atEnd = file.atEnd();
    file.close();
    return atEnd && file.getZipError() == UNZ_OK && quint64(total) == info.uncompressedSize;
}

//! An entry read whole into memory; its bytes are empty unless the state is Ok.
struct EntryRead
{
    EntryState state = EntryState::Ok;
    QByteArray bytes;
};

EntryRead readEntry(const QString &archivePath, const QString &entryName)
{
    QuaZip zip(archivePath);
    EntryRead read{selectEntry(zip, entryName), {}};
    if (read.state != EntryState::Ok)
        return read;
    if (!streamSelectedEntry(zip, [&read](const QByteArray &chunk) {
            read.bytes += chunk;
            return true;
        }))
        return {EntryState::Damaged, {}};
    return read;
}

} // namespace

std::optional<QByteArray> tryReadZipEntry(const QString &archivePath, const QString &entryName)
{
    EntryRead read = readEntry(archivePath, entryName);
    if (read.state != EntryState::Ok)
        return std::nullopt;
    return std::move(read.bytes);
}

QByteArray readZipEntry(const QString &archivePath, const QString &entryName)
{
    std::optional<QByteArray> bytes = tryReadZipEntry(archivePath, entryName);
    if (!bytes)
        throw Tebik::ConfigurationError(entryName, QStringLiteral("cannot be opened"));
    return *bytes;
}

Tebik::JsonObjectJP readDescriptorJson(const QString &archivePath)
{
    if (!QFile::exists(archivePath))
        throw Tebik::ConfigFileNotFoundError(archivePath);
    const EntryRead read = readEntry(archivePath, descriptorEntryName);
    switch (read.state) {
    case EntryState::NoArchive:
        throw Tebik::ConfigurationError(archivePath, QStringLiteral("not a readable zip archive"));
    case EntryState::NoEntry:
        throw Tebik::ConfigurationError(archivePath,
                                        QStringLiteral("the archive holds no \"%1\"").arg(descriptorEntryName));
    case EntryState::Damaged:
        throw Tebik::ConfigurationError(archivePath,
                                        QStringLiteral("its \"%1\" is damaged").arg(descriptorEntryName));
    case EntryState::Ok:
        break;
    }
    return Tebik::parseJsonObject(Tebik::PresetCipher::decrypt(read.bytes), descriptorEntryName);
}

QStringList archiveFileList(const QString &archivePath)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    QStringList files;
    const QStringList names = zip.getFileNameList();
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1Char('/')) && name != descriptorEntryName)
            files << name;
    }
    return files;
}

ExtractResult extractZipEntry(const QString &archivePath, const QString &entryName, const QString &targetPath)
{
    QuaZip zip(archivePath);
    if (selectEntry(zip, entryName) != EntryState::Ok)
        return ExtractResult::NoSuchEntry;
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ExtractResult::Failed;
    const bool ok = streamSelectedEntry(zip, [&target](const QByteArray &chunk) {
        return target.write(chunk) == chunk.size();
    });
    if (!ok || !target.flush()) {
        target.close();
        target.remove();
        return ExtractResult::Failed;
    }
    target.close();
    return ExtractResult::Extracted;
}

void writeDefinitionArchive(const QString &path, const QJsonObject &descriptor, const QList<ArchiveEntry> &entries)
{
    const auto fail = [&path](const QString &what) {
        return Tebik::Exception(QStringLiteral("Cannot write %1 of the archive %2").arg(what, path));
    };
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw fail(QStringLiteral("the start"));
        QList<ArchiveEntry> all{
            {descriptorEntryName,
             Tebik::PresetCipher::encrypt(QJsonDocument(descriptor).toJson(QJsonDocument::Compact))}};
        all += entries;
        for (const ArchiveEntry &entry : qAsConst(all)) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first))
                || file.write(entry.second) != entry.second.size())
                throw fail(entry.first);
            file.close();
            if (file.getZipError() != UNZ_OK)
                throw fail(entry.first);
        }
        zip.close();
        if (zip.getZipError() != UNZ_OK)
            throw fail(QStringLiteral("the end"));
    }
    QSaveFile file(path);
    const QByteArray &bytes = buffer.data();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        throw fail(QStringLiteral("the file"));
    }
    if (!file.commit())
        throw fail(QStringLiteral("the file"));
}

} // namespace Tebil
