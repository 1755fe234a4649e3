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
    QList<quint32> entries;
};

void putText(QByteArray &record, int offset, int width, const char *text)
{
    std::memcpy(record.data() + offset, text, qMin(size_t(width), std::strlen(text)));
}

} // namespace

QByteArray demoModelTable()
{
    static const DemoModel models[] = {
        {100, 20000, "mock.sys1", "Mock Line", "fs1", "Small Speaker", {8}},
        {100, 20000, "mock.sys1", "Mock Line", "2way", "2Way Speaker", {4, 7}},
        {200, 18000, "mock.sys2", "Demo Line", "fs3", "Very Big Speaker", {8}},
        {50, 20000, "mock.sys3", "Crazy Line", "fm", "Funky Monkey", {3, 5, 7}},
        {50, 20000, "mock.sys3", "Crazy Line", "bb", "Bassy Bear", {1}},
        {50, 20000, "mock.sys3", "Crazy Line", "ebp", "Extra Bass++", {1}},
    };
    QByteArray table(4, '\0');
    quint8 number = 0;
    for (const DemoModel &model : models) {
        QByteArray record(RecordSize, '\0');
        record[1] = char(number++);
        record[2] = char(model.entries.size());
        record[3] = 1;
        record[4] = char(model.byte4);
        qToLittleEndian<quint16>(model.word6, record.data() + 6);
        putText(record, 8, 16, model.lineId);
        putText(record, 24, 24, model.lineName);
        putText(record, 48, 16, model.componentId);
        putText(record, 64, 24, model.componentName);
        putText(record, 88, 16, "default");
        putText(record, 104, 24, "Default");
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
