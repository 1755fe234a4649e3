#pragma once

#include <QByteArray>
#include <QList>

namespace Tebik {

class PresetDescription;

#pragma pack(push, 1)

//! One input of the input priority list (tag 8).
struct InputPriorityRecord
{
    quint16 gain = 0;      //!< binary value of the input kind's gain item
    quint16 flags = 0;     //!< bit 0 in use, bit 1 mode 1
    quint8 inputType = 0;
    quint8 reserved = 0;
    quint16 threshold = 0; //!< binary value of "fallback-threshold"
};

//! Pilot-tone settings of one input kind (tag 13).
struct PilotToneRecord
{
    quint16 frequency = 0; //!< binary value of "frequency"
    quint8 threshold = 0;  //!< negated level in dB
    quint8 flags = 0;      //!< bit 0 active
};

#pragma pack(pop)

static_assert(sizeof(InputPriorityRecord) == 8, "input priority record layout");
static_assert(sizeof(PilotToneRecord) == 4, "pilot-tone record layout");

using InputPriorityRecords = QList<InputPriorityRecord>;
using PilotToneRecords = QList<PilotToneRecord>;

//! Appends the next-lower priority input; throws IllegalItemData for a value its item cannot encode.
void appendInputFallbackEntry(InputPriorityRecords &records, int inputType, double gain, double threshold,
                              const PresetDescription &description, int mode);
//! The 66-byte tag-8 entry of the first 8 records; unused places are zero.
QByteArray encodeInputPriorityEntry(const InputPriorityRecords &records);
//! The records in use, in priority order; none for an entry shorter than 66 bytes.
InputPriorityRecords decodeInputPriorityEntry(const QByteArray &entry);
//! The input type of record i; -1 when there is no such record.
int inputPriorityType(const InputPriorityRecords &records, int i);

//! Four zeroed pilot-tone records: analog, AES and two further input kinds.
PilotToneRecords newPilotToneList();
//! Fills record i (nothing happens for an index outside the list).
void setPilotTone(PilotToneRecords &records, const PresetDescription &description, int i, bool active,
                  double frequency, double level);
//! The 18-byte tag-13 entry of the first 4 records.
QByteArray deviceDataTlv13(const PilotToneRecords &records);

} // namespace Tebik
