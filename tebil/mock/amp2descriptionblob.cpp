/*
 * Builds byte entries for the description of a mock amplifier; the status and tag-9 entries open
 * with a tag byte and a size byte that counts the whole entry.
 */
#include "tebil/mock/amp2descriptionblob.h"

#include "tebik/preset/device/modelidententry.h"

#include <QtEndian>

namespace Tebil {

namespace {

constexpr int StatusTag = 5;
constexpr int StatusSize = 2 + 8 * MockStatusWordCount;
constexpr int Tag9 = 9;
constexpr int Tag9Size = 10;
// What a real amplifier of the family reports in its tag-9 entry.
constexpr quint32 Tag9Value = 152580;

} // namespace

QByteArray mockStatusEntry(const std::array<quint64, MockStatusWordCount> &words)
{
    QByteArray entry(StatusSize, '\0');
    entry[0] = char(StatusTag);
    entry[1] = char(StatusSize);
    // Word i starts at 2 + 8 * i, so the last one fills bytes 58 to 65.
    for (int i = 0; i < MockStatusWordCount; ++i)
        qToLittleEndian<quint64>(words[size_t(i)], entry.data() + 2 + 8 * i);
    return entry;
}

QByteArray amp2InitialDescriptionBlob(quint16 modelId)
{
    QByteArray tag9(Tag9Size, '\0');
    tag9[0] = char(Tag9);
    tag9[1] = char(Tag9Size);
    // The value takes bytes 6 to 9; bytes 2 to 5 stay zero.
    qToLittleEndian<quint32>(Tag9Value, tag9.data() + 6);

    return Tebik::ModelIdentEntry::forUpload(QStringLiteral("Virtual Device"), modelId).toByteArray()
        + mockStatusEntry({1, 0, 0, 0, 0, 0, 0, 0}) + tag9;
}

} // namespace Tebil
