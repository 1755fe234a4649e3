#include "tebik/preset/descriptionentry.h"

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

// Walks the entries; visit(pos, len) is called for complete entries of the tag
// and returns false to stop. A truncated entry of the tag ends the walk.
template<typename Visit>
void scan(const QByteArray &blob, int tag, Visit visit)
{
    const int size = blob.size();
    int pos = 0;
    while (pos < size - 2) {
        const int entryTag = quint8(blob.at(pos));
        const int len = quint8(blob.at(pos + 1));
        const int next = pos + len;
        if (entryTag == tag) {
            if (next > size)
                return;
            if (!visit(pos, len))
                return;
        }
        if (len == 0)
            return;
        pos = next;
    }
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

} // namespace Tebik
