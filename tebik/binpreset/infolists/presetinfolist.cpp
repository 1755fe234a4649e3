/*
 * Converts preset lists between packed device records and Entry lists, one list per component, and
 * answers lookups on them. The two record readers decode their layout and end in
 * appendComponent(), which also merges the active position. Lookups by index or name and both
 * record writers work on the first component alone, while the consistency check, the slot state
 * and the reordering go through all components. The operators and the hash of Index let positions
 * be stepped through, sorted and used as keys.
 */
#include "tebik/binpreset/infolists/presetinfolist.h"

#include "tebik/binpreset/binaryreader.h"

#include <QHash>

#include <cstring>
#include <utility>

namespace Tebik {

namespace {

const int recordSize = static_cast<int>(sizeof(PresetInfoList::Record));
const int compactRecordSize = static_cast<int>(sizeof(PresetInfoList::CompactRecord));

// Never more records than the block really holds, whatever the caller counted.
int recordsHeld(const QByteArray &records, int count, int size)
{
    // A negative count gives 0, and a partial record at the end is not counted: 100 bytes of
    // 32-byte records hold 3, even if 5 were claimed.
    return qBound(0, count, records.size() / size);
}

} // namespace

PresetInfoList::Index &PresetInfoList::Index::operator++()
{
    // Stepping skips 255, the live slot: position 254 in bank 2 becomes position 0 in bank 3, and
    // 254 in bank 255 wraps to position 0 in bank 0. The up flag stays as it is.
    if (position >= 254) {
        position = 0;
        bank = static_cast<quint8>(bank + 1);
    } else {
        ++position;
    }
    return *this;
}

PresetInfoList::Index PresetInfoList::Index::operator++(int)
{
    const Index old = *this;
    ++*this;
    return old;
}

bool PresetInfoList::Index::isOfKind(int kind) const
{
    // The kinds overlap: an index in bank 0 with the up flag set meets 0, 1 and 2.
    switch (kind) {
    case 0:
        return bank == 0;
    case 1:
        return up;
    case 2:
        return isBankBelow16();
    default:
        return false;
    }
}

QString PresetInfoList::Index::toString() const
{
    return QStringLiteral("PIL::Index(%1, up=%2, bank=%3)")
        .arg(position)
        .arg(up ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(bank);
}

bool operator<(const PresetInfoList::Index &a, const PresetInfoList::Index &b)
{
    // Indexes without the up flag sort first, then bank decides, then position. All three fields
    // take part, so two indexes are equivalent here only when operator== also holds.
    if (a.up != b.up)
        return !a.up;
    if (a.bank != b.bank)
        return a.bank < b.bank;
    return a.position < b.position;
}

IndexHashValue qHash(const PresetInfoList::Index &index, IndexHashSeed seed)
{
    // Each field has its own range in the key, so different indexes give different keys: position
    // 3 in bank 2 with up set is 3 + 512 + 65536 = 66051.
    const int key = index.position + 256 * index.bank + 65536 * (index.up ? 1 : 0);
    return ::qHash(key, seed);
}

QDebug operator<<(QDebug debug, const PresetInfoList::Index &index)
{
    // Restores the caller's stream settings on return; without it, noquote and nospace would go on
    // affecting whatever is streamed next.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << index.toString();
    return debug;
}

PresetInfoList::Entry PresetInfoList::entryFromRecord(const Record &record)
{
    Entry entry;
    entry.index = Index(record.position, (record.flags & 0x01) != 0, record.bank);
    entry.baseIdx = Index(record.basePosition, false, record.baseBank);
    entry.name = fixedText(record.name, nameWidth, false);
    // Bit 2 wins when both state bits are set: flags 0x07 gives up set and state 2, which
    // toRecords() writes back as 0x05.
    if (record.flags & 0x04)
        entry.state = 2;
    else if (record.flags & 0x02)
        entry.state = 1;
    entry.auxWord = record.auxWord;
    return entry;
}

PresetInfoList::Entry PresetInfoList::entryFromCompactRecord(const CompactRecord &record, bool noUpFlag)
{
    Entry entry;
    entry.index = Index(record.position, !noUpFlag && (record.up & 0x01) != 0, 0);
    // With noUpFlag, the third byte is ignored too, and the base becomes position 0 in bank 0.
    entry.baseIdx = noUpFlag ? Index() : Index(record.basePosition, false, 0);
    entry.name = fixedText(record.name, nameWidth, false);
    // The compact layout has no such word, so all bits set takes its place.
    entry.auxWord = 0xFFFFFFFFu;
    return entry;
}

void PresetInfoList::appendComponentRecords(const QByteArray &records, int count, int active)
{
    const int n = recordsHeld(records, count, recordSize);
    QList<Entry> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        Record record;
        // Copied into a real Record instead of casting the pointer, since the bytes in the array
        // are not Record objects.
        std::memcpy(&record, records.constData() + i * recordSize, sizeof(Record));
        list.append(entryFromRecord(record));
    }
    appendComponent(list, active);
}

void PresetInfoList::appendCompactComponentRecords(const QByteArray &records, int count, int active,
                                                   bool noUpFlag)
{
    const int n = recordsHeld(records, count, compactRecordSize);
    QList<Entry> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        CompactRecord record;
        std::memcpy(&record, records.constData() + i * compactRecordSize, sizeof(CompactRecord));
        list.append(entryFromCompactRecord(record, noUpFlag));
    }
    appendComponent(list, active);
}

void PresetInfoList::appendComponent(const QList<Entry> &entries, int active)
{
    mComponents.append(entries);
    // The smallest position wins once one is held: 5 followed by 3 leaves 3. A negative held value
    // is no position and is simply replaced by the new one.
    if (mActive >= 0)
        mActive = qMin(mActive, active);
    else
        mActive = active;
}

const QList<PresetInfoList::Entry> &PresetInfoList::entries() const
{
    static const QList<Entry> empty;
    return mComponents.isEmpty() ? empty : mComponents.first();
}

int PresetInfoList::indexOf(const Index &index) const
{
    const QList<Entry> &list = entries();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).index == index)
            return i;
    }
    return -1;
}

QString PresetInfoList::name(const Index &index) const
{
    const int pos = indexOf(index);
    // An empty result can mean an unknown index as well as a preset stored without a name.
    return pos < 0 ? QString() : entries().at(pos).name;
}

QString PresetInfoList::baseNameAt(int pos) const
{
    // The base preset is looked up in the first component; pos must be a valid row, but a base
    // index that is not in the list just gives an empty name.
    return name(entries().at(pos).baseIdx);
}

bool PresetInfoList::containsName(const QString &text) const
{
    // With no component there is nothing to contain.
    for (const Entry &entry : entries()) {
        if (entry.name == text)
            return true;
    }
    return false;
}

QStringList PresetInfoList::names(int i) const
{
    QStringList result;
    for (const Entry &entry : mComponents.at(i))
        result.append(entry.name);
    return result;
}

bool PresetInfoList::isConsistent() const
{
    if (mComponents.isEmpty())
        return true;
    const QList<Entry> &first = mComponents.first();
    for (int c = 1; c < mComponents.size(); ++c) {
        const QList<Entry> &other = mComponents.at(c);
        if (other.size() != first.size())
            return false;
        for (int i = 0; i < first.size(); ++i) {
            // Only names and indexes are compared, row by row; state, base index and auxWord may
            // differ between consistent components.
            if (other.at(i).name != first.at(i).name || other.at(i).index != first.at(i).index)
                return false;
        }
    }
    return true;
}

int PresetInfoList::slotStateAcrossComponents(int pos) const
{
    bool allMarked = true;
    bool incompatible = false;
    for (const QList<Entry> &list : mComponents) {
        // A component without this row counts as incompatible, not as unmarked.
        if (pos < 0 || pos >= list.size()) {
            allMarked = false;
            incompatible = true;
            continue;
        }
        const int state = list.at(pos).state;
        if (state != 1)
            allMarked = false;
        if (state == 2)
            incompatible = true;
    }
    // One component that is not marked is enough to lose state 1: states 1 and 1 give 1, states 1
    // and 0 give 0, states 1 and 2 give 2.
    if (allMarked)
        return 1;
    return incompatible ? 2 : 0;
}

void PresetInfoList::reorder(const QList<Index> &order)
{
    // Each list is rebuilt from the requested order, so an entry whose index is not in the order
    // is dropped, and an index a component lacks is skipped. Components can therefore end up with
    // different lengths.
    for (QList<Entry> &list : mComponents) {
        QList<Entry> rebuilt;
        for (const Index &index : order) {
            for (const Entry &entry : std::as_const(list)) {
                if (entry.index == index) {
                    rebuilt.append(entry);
                    break;
                }
            }
        }
        list = rebuilt;
    }
}

QByteArray PresetInfoList::toRecords() const
{
    QByteArray out;
    const QList<Entry> &list = entries();
    out.reserve(list.size() * recordSize);
    for (const Entry &entry : list) {
        Record record;
        // The flags are only or-ed in below, so they have to start from zero.
        std::memset(&record, 0, sizeof record);
        if (entry.index.up)
            record.flags |= 0x01;
        if (entry.state == 1)
            record.flags |= 0x02;
        else if (entry.state == 2)
            record.flags |= 0x04;
        record.bank = entry.index.bank;
        record.position = entry.index.position;
        record.baseBank = entry.baseIdx.bank;
        record.basePosition = entry.baseIdx.position;
        record.auxWord = entry.auxWord;
        writeFixedText(record.name, nameWidth, entry.name);
        out.append(reinterpret_cast<const char *>(&record), recordSize);
    }
    return out;
}

QByteArray PresetInfoList::toCompactRecords() const
{
    QByteArray out;
    for (const Entry &entry : entries()) {
        // The compact record has no bank bytes, so an entry whose own or base bank is not 0 cannot
        // be expressed and is left out. The result can hold fewer records than entries() has rows;
        // state and auxWord are not carried either.
        if (entry.index.bank != 0 || entry.baseIdx.bank != 0)
            continue;
        CompactRecord record;
        std::memset(&record, 0, sizeof record);
        record.position = entry.index.position;
        record.up = entry.index.up ? 1 : 0;
        record.basePosition = entry.baseIdx.position;
        writeFixedText(record.name, nameWidth, entry.name);
        out.append(reinterpret_cast<const char *>(&record), compactRecordSize);
    }
    return out;
}

} // namespace Tebik
