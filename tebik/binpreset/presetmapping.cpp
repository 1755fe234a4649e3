#include "tebik/binpreset/presetmapping.h"

#include <cstring>

namespace Tebik {

QByteArray PresetMappingSlot::toRecord() const
{
    PresetMappingEntry record;
    record.position = index.position;
    record.bank = index.bank;
    record.assignmentWord = assignmentWord;
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

FallbackMappingEntry FallbackMappingEntry::fromRecord(const tFallbackMappingRecord &record)
{
    FallbackMappingEntry entry;
    entry.primary = PresetInfoList::Index(record.primaryPosition, false, record.primaryBank);
    for (int i = 0; i < 8; ++i) {
        const quint16 code = record.deviceSpec[i];
        if (code == 0)
            break;
        entry.deviceSpec.append(code);
    }
    entry.fallback = PresetInfoList::Index(record.fallbackPosition, false, record.fallbackBank);
    entry.auxWord = record.auxWord;
    return entry;
}

QList<PresetMappingSlot> assignPresetMappingSlots(const QList<PresetMappingEntry> &records)
{
    QList<PresetMappingSlot> result;
    result.reserve(records.size());
    quint8 position = 0;
    quint8 bank = 0;
    quint8 dsi = 1;
    for (const PresetMappingEntry &record : records) {
        PresetMappingSlot slot;
        slot.index = PresetInfoList::Index(record.position, false, record.bank);
        slot.encoderBank = bank;
        slot.encoderPosition = position;
        slot.assignmentWord = record.assignmentWord;
        slot.dsi = dsi;
        result.append(slot);
        if (position < 14) {
            ++position;
        } else {
            position = 0;
            if (bank < 14) {
                ++bank;
            } else {
                bank = 0;
                ++dsi;
            }
        }
    }
    return result;
}

QByteArray encodeFallbackMappings(const QList<FallbackMappingEntry> &entries)
{
    QByteArray out;
    out.reserve(entries.size() * static_cast<int>(sizeof(tFallbackMappingRecord)));
    for (const FallbackMappingEntry &entry : entries) {
        tFallbackMappingRecord record;
        std::memset(&record, 0, sizeof record);
        record.primaryPosition = entry.primary.position;
        record.primaryBank = entry.primary.bank;
        const int codes = qMin(entry.deviceSpec.size(), 8);
        for (int i = 0; i < codes; ++i)
            record.deviceSpec[i] = entry.deviceSpec.at(i);
        record.fallbackPosition = entry.fallback.position;
        record.fallbackBank = entry.fallback.bank;
        record.auxWord = entry.auxWord;
        out.append(reinterpret_cast<const char *>(&record), sizeof record);
    }
    return out;
}

} // namespace Tebik
