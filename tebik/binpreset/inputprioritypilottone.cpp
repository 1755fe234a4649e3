#include "tebik/binpreset/inputprioritypilottone.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <cstring>

namespace Tebik {

namespace {

constexpr int priorityRecordCount = 8;
constexpr int priorityEntrySize = 2 + priorityRecordCount * int(sizeof(InputPriorityRecord));
constexpr int pilotToneRecordCount = 4;
constexpr int pilotToneEntrySize = 2 + pilotToneRecordCount * int(sizeof(PilotToneRecord));

const TreeItemDescription &requiredItem(const PresetDescription &description, const QString &tag)
{
    const TreeItemDescription *item = description.itemDescription(tag);
    if (!item)
        throw IllegalItemData(QVariant(), tag);
    return *item;
}

QString gainItemTag(int inputType)
{
    switch (inputType) {
    case 7:
    case 8:
    case 9:
    case 23:
    case 24:
    case 25:
        return QStringLiteral("aes-gain");
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return QStringLiteral("ultimo-gain");
    default:
        return QStringLiteral("analog-gain");
    }
}

template <typename Record>
QByteArray encodeEntry(quint8 tag, int size, int maxRecords, const QList<Record> &records)
{
    QByteArray entry(size, '\0');
    entry[0] = char(tag);
    entry[1] = char(quint8(size));
    const int count = qMin(records.size(), maxRecords);
    for (int i = 0; i < count; ++i)
        std::memcpy(entry.data() + 2 + i * int(sizeof(Record)), &records.at(i), sizeof(Record));
    return entry;
}

} // namespace

void appendInputFallbackEntry(InputPriorityRecords &records, int inputType, double gain, double threshold,
                              const PresetDescription &description, int mode)
{
    InputPriorityRecord record;
    record.gain = quint16(requiredItem(description, gainItemTag(inputType)).binaryValue(gain));
    record.threshold = quint16(requiredItem(description, QStringLiteral("fallback-threshold")).binaryValue(threshold));
    record.flags = mode == 1 ? 3 : 1;
    record.inputType = quint8(inputType);
    records.append(record);
}

QByteArray encodeInputPriorityEntry(const InputPriorityRecords &records)
{
    return encodeEntry<InputPriorityRecord>(8, priorityEntrySize, priorityRecordCount, records);
}

InputPriorityRecords decodeInputPriorityEntry(const QByteArray &entry)
{
    InputPriorityRecords records;
    if (entry.size() < priorityEntrySize)
        return records;
    for (int i = 0; i < priorityRecordCount; ++i) {
        InputPriorityRecord record;
        std::memcpy(&record, entry.constData() + 2 + i * int(sizeof(InputPriorityRecord)), sizeof(record));
        if (record.flags & 1)
            records.append(record);
    }
    return records;
}

int inputPriorityType(const InputPriorityRecords &records, int i)
{
    if (i < 0 || i >= records.size())
        return -1;
    return records.at(i).inputType;
}

PilotToneRecords newPilotToneList()
{
    return PilotToneRecords{PilotToneRecord{}, PilotToneRecord{}, PilotToneRecord{}, PilotToneRecord{}};
}

void setPilotTone(PilotToneRecords &records, const PresetDescription &description, int i, bool active,
                  double frequency, double level)
{
    if (i < 0 || i >= records.size())
        return;
    const quint16 binaryFrequency = quint16(requiredItem(description, QStringLiteral("frequency")).binaryValue(frequency));
    PilotToneRecord &record = records[i];
    record.flags = quint8((record.flags & ~1) | (active ? 1 : 0));
    record.frequency = binaryFrequency;
    record.threshold = quint8(int(-level));
}

QByteArray deviceDataTlv13(const PilotToneRecords &records)
{
    return encodeEntry<PilotToneRecord>(13, pilotToneEntrySize, pilotToneRecordCount, records);
}

} // namespace Tebik
