#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>

namespace Tebik {

#pragma pack(push, 1)
//! One encoder slot as the device reports it.
struct PresetMappingEntry
{
    quint8 position;
    quint8 bank;
    quint32 assignmentWord;
};

//! One fallback mapping as the device stores it.
struct tFallbackMappingRecord
{
    quint8 primaryPosition;
    quint8 primaryBank;
    quint16 deviceSpec[8];
    quint8 fallbackPosition;
    quint8 fallbackBank;
    quint32 auxWord;
};
#pragma pack(pop)
static_assert(sizeof(PresetMappingEntry) == 6, "mapping record layout");
static_assert(sizeof(tFallbackMappingRecord) == 24, "fallback record layout");

//! An encoder slot with its place: 15 positions per bank, 15 banks per dsi number.
struct PresetMappingSlot
{
    PresetInfoList::Index index;
    quint8 encoderBank = 0;
    quint8 encoderPosition = 0;
    quint32 assignmentWord = 0;
    quint8 dsi = 1;

    //! The 6-byte record of this slot.
    QByteArray toRecord() const;
};

// Slot records are also kept as 16-byte blocks: index at 0, encoder bank at 3,
// encoder position at 4, word at 8, dsi at 12.
static_assert(sizeof(PresetMappingSlot) == 16, "slot record layout");
static_assert(offsetof(PresetMappingSlot, encoderBank) == 3 && offsetof(PresetMappingSlot, encoderPosition) == 4
                  && offsetof(PresetMappingSlot, assignmentWord) == 8 && offsetof(PresetMappingSlot, dsi) == 12,
              "slot record layout");

struct FallbackMappingEntry
{
    PresetInfoList::Index primary;
    QList<quint16> deviceSpec; //!< at most 8 codes, none 0
    PresetInfoList::Index fallback;
    quint32 auxWord = 0;

    static FallbackMappingEntry fromRecord(const tFallbackMappingRecord &record);
};

//! Numbers the records into slots, in order.
QList<PresetMappingSlot> assignPresetMappingSlots(const QList<PresetMappingEntry> &records);

//! The 24-byte records of the entries, back to back; codes beyond the eighth are left out.
QByteArray encodeFallbackMappings(const QList<FallbackMappingEntry> &entries);

} // namespace Tebik
