#include "tebik/preset/tree/descriptionentry.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/modelidententry.h"

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

// Visits the head of every entry as visit(pos, tag, len), which returns false
// to stop. Heads are read only where both bytes lie inside the blob; an entry
// of length 0 ends the blob.
template<typename Visit>
void walkEntries(const QByteArray &blob, Visit visit)
{
    const int size = blob.size();
    int pos = 0;
    while (pos < size - 2) {
        const int entryTag = quint8(blob.at(pos));
        const int len = quint8(blob.at(pos + 1));
        if (!visit(pos, entryTag, len))
            return;
        if (len == 0)
            return;
        pos += len;
    }
}

// Visits the complete entries of the tag; a truncated entry of the tag ends the walk.
template<typename Visit>
void scan(const QByteArray &blob, int tag, Visit visit)
{
    walkEntries(blob, [&](int pos, int entryTag, int len) {
        if (entryTag != tag)
            return true;
        if (pos + len > blob.size())
            return false;
        return visit(pos, len);
    });
}

} // namespace

int descriptionEntryLength(const QByteArray &blob, int tag)
{
    // Stays 0 when the first entry of the tag is truncated.
    int result = 0;
    scan(blob, tag, [&result](int, int len) {
        result = len;
        return false;
    });
    return result;
}

std::optional<QByteArray> descriptionEntry(const QByteArray &blob, int tag, int recordSize)
{
    std::optional<QByteArray> result;
    if (recordSize < 0)
        return result;
    scan(blob, tag, [&](int pos, int len) {
        QByteArray record(recordSize, '\0');
        std::memcpy(record.data(), blob.constData() + pos, size_t(std::min(len, recordSize)));
        result = record;
        return true;
    });
    return result;
}

void replaceDescriptionEntry(QByteArrayList &blobs, const QByteArray &entry, int tag, int size)
{
    // Copying size bytes out of a shorter entry would read past it.
    if (entry.size() < size)
        throw ExtensionReplaceFailed(QStringLiteral("size mismatch"));
    if (blobs.isEmpty())
        throw ExtensionReplaceFailed(QStringLiteral("not available"));

    const QByteArray &current = blobs.at(0);
    QString failure = QStringLiteral("not available");
    int found = -1;
    walkEntries(current, [&](int pos, int entryTag, int len) {
        if (entryTag != tag)
            return true;
        if (len != size)
            failure = QStringLiteral("size mismatch");
        else if (pos + len > current.size())
            failure = QStringLiteral("current value incomplete");
        else
            found = pos;
        return false;
    });
    if (found < 0)
        throw ExtensionReplaceFailed(failure);
    std::memcpy(blobs[0].data() + found, entry.constData(), size_t(size));
}

void replaceTag1Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, 1, 4);
}

void replaceTag3Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, 3, 6);
}

void replaceTag4Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, ModelIdentEntry::Tag, ModelIdentEntry::Size);
}

void replaceTag5Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, 5, 66);
}

void replaceTag8Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, 8, 66);
}

void replaceTag13Entry(QByteArrayList &blobs, const QByteArray &entry)
{
    replaceDescriptionEntry(blobs, entry, 13, 18);
}

} // namespace Tebik
