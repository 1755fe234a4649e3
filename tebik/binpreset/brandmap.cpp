/*
 * Merges brand maps and converts them to and from their binary block: a tag byte, a count byte,
 * then fixed 42-byte records. Encoding keeps the list's order, while decoding collects into a map.
 */
#include "tebik/binpreset/brandmap.h"

#include "tebik/binpreset/binaryreader.h"

#include <QDebug>

namespace Tebik {

BrandMapList mergeBrandMaps(const BrandMapList &first, const BrandMapList &second)
{
    // QMap gives both the order by key and the replacement: inserting the second list last lets
    // its texts win.
    QMap<QString, QString> merged;
    for (const BrandMapEntry &pair : first)
        merged.insert(pair.first, pair.second);
    for (const BrandMapEntry &pair : second)
        merged.insert(pair.first, pair.second);
    BrandMapList result;
    for (auto it = merged.cbegin(); it != merged.cend(); ++it)
        result.append(BrandMapEntry(it.key(), it.value()));
    return result;
}

QByteArray encodeBrandMap(const BrandMapList &list)
{
    int count = list.size();
    // The count is a single byte, so 256 pairs would be announced as 0.
    if (count > maxBrandMapRecords) {
        qWarning() << "Brand map holds" << count << "pairs, only the first" << maxBrandMapRecords
                   << "are written";
        count = maxBrandMapRecords;
    }
    QByteArray out;
    out.reserve(2 + count * static_cast<int>(sizeof(tBrandMapRecord)));
    out.append(char(1));
    out.append(static_cast<char>(count));
    for (int i = 0; i < count; ++i) {
        tBrandMapRecord record;
        // The forced NUL leaves room for 9 characters of key and 31 of value; longer texts are
        // cut.
        writeFixedText(record.key, sizeof record.key, list.at(i).first, true);
        writeFixedText(record.value, sizeof record.value, list.at(i).second, true);
        out.append(reinterpret_cast<const char *>(&record), sizeof record);
    }
    return out;
}

bool decodeBrandMap(QByteArray &buffer, QMap<QString, QString> &map)
{
    // Read little-endian, so the bytes 01 03 become 0x0301: tag 1, count 3. These two bytes are
    // gone from the buffer even when the tag is refused.
    const quint16 head = splitOff<quint16>(buffer);
    const int tag = head & 0xFF;
    const int count = head >> 8;
    if (tag != 1) {
        qWarning() << "Invalid brand map header tag:" << tag;
        return false;
    }
    // Filled aside so that a short block leaves the caller's map as it was.
    QMap<QString, QString> read = map;
    for (int i = 0; i < count; ++i) {
        const tBrandMapRecord record = splitOff<tBrandMapRecord>(buffer);
        read.insert(fixedText(record.key, sizeof record.key, false),
                    fixedText(record.value, sizeof record.value, false));
    }
    map = read;
    return true;
}

} // namespace Tebik
