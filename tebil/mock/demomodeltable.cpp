/*
 * Builds the byte table that lists the built-in demo speakers. The table opens with four zero
 * bytes; after them each model gives a fixed 152-byte record, followed by one little-endian 32-bit
 * entry per output. A reader needs the entry count inside the record to find where the next record
 * starts.
 */
#include "tebil/mock/demomodeltable.h"

#include <QList>
#include <QtEndian>

#include <cstring>

namespace Tebil {

namespace {

constexpr int RecordSize = 152;

struct DemoModel
{
    quint8 byte4;
    quint16 word6;
    const char *lineId;
    const char *lineName;
    const char *componentId;
    const char *componentName;
    const char *presetId;
    const char *presetName;
    //! One speaker channel category per output: 1 subwoofer, 4 low and 7 high of a two-way box.
    QList<quint32> entries;
};

// Copies at most width bytes into a record that is already zero-filled, so a shorter text ends in
// zeros: "yx.demo" in a field of 16 leaves nine of them. A text that fills its field has no
// terminator.
void putText(QByteArray &record, int offset, int width, const char *text)
{
    std::memcpy(record.data() + offset, text, qMin(size_t(width), std::strlen(text)));
}

} // namespace

QByteArray demoModelTable()
{
    // The maker's own product line ("yx"), named after the built-in speaker definitions.
    static const DemoModel models[] = {
        {60, 20000, "yx.demo", "Demo Speakers", "ps12", "Demo Two-Way 12", "default", "Default", {4, 7}},
        {60, 20000, "yx.demo", "Demo Speakers", "ps12", "Demo Two-Way 12", "monitor", "Stage Monitor", {4, 7}},
        {70, 18000, "yx.demo", "Demo Speakers", "la8", "Demo Line Element 8", "default", "Default", {4, 7}},
        {30, 150, "yx.demo", "Demo Speakers", "sub18", "Demo Subwoofer 18", "default", "Default", {1}},
        {30, 150, "yx.demo", "Demo Speakers", "sub18", "Demo Subwoofer 18", "infracut", "Infra Cut", {1}},
    };
    QByteArray table(4, '\0');
    quint8 number = 0;
    for (const DemoModel &model : models) {
        QByteArray record(RecordSize, '\0');
        record[1] = char(number++);
        // The number of 4-byte entries behind this record: {4, 7} gives 2, so that model takes 152
        // + 8 = 160 bytes.
        record[2] = char(model.entries.size());
        record[3] = 1;
        record[4] = char(model.byte4);
        qToLittleEndian<quint16>(model.word6, record.data() + 6);
        putText(record, 8, 16, model.lineId);
        putText(record, 24, 24, model.lineName);
        putText(record, 48, 16, model.componentId);
        putText(record, 64, 24, model.componentName);
        putText(record, 88, 16, model.presetId);
        putText(record, 104, 24, model.presetName);
        table += record;
        for (quint32 entry : model.entries) {
            char raw[4];
            qToLittleEndian<quint32>(entry, raw);
            table.append(raw, 4);
        }
    }
    return table;
}

} // namespace Tebil
