#pragma once
// Monitoring payloads built by hand: levels, an optional SpeakerSummary entry
// and an optional status block, laid out as the devices send them.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <array>
#include <cstring>
#include <optional>

namespace ZuvTest {

struct MonitoringSpec {
    QList<float> inputs{0.5f};
    QList<float> outputs{0.25f};
    //! Speaker byte, PSU byte and the three gains; none leaves the entry out.
    struct Summary {
        quint8 speaker = 0;
        quint8 psu = 0;
        float gains[3] = {1.0f, 1.0f, 1.0f};
    };
    std::optional<Summary> summary = Summary{};
    //! Status word and the four temperature bytes; none leaves the block out.
    struct Status {
        quint32 word = 0;
        std::array<qint8, 4> temperatures{0, 0, 0, 0};
    };
    std::optional<Status> status;
};

inline QByteArray monitoringPayload(const MonitoringSpec &spec)
{
    QList<std::pair<int, QByteArray>> entries;
    if (spec.summary) {
        QByteArray e(16, '\0');
        e[0] = char(spec.summary->speaker);
        e[1] = char(spec.summary->psu);
        for (int i = 0; i < 3; ++i) {
            quint32 bits;
            std::memcpy(&bits, &spec.summary->gains[i], 4);
            qToLittleEndian<quint32>(bits, e.data() + 4 + 4 * i);
        }
        entries.append({2, e});
    }
    if (spec.status) {
        QByteArray e(32, '\0');
        qToLittleEndian<quint32>(spec.status->word, e.data());
        for (int i = 0; i < 4; ++i)
            e[16 + i] = char(spec.status->temperatures[size_t(i)]);
        entries.append({7, e});
    }
    QByteArray p;
    p.append(char(1));
    p.append(char(spec.inputs.size()));
    p.append(char(spec.outputs.size()));
    p.append(char(entries.size()));
    for (const auto &e : entries) {
        p.append(char(e.first));
        p.append(char(e.second.size()));
    }
    for (const auto &e : entries)
        p.append(e.second);
    for (const QList<float> *levels : {&spec.inputs, &spec.outputs}) {
        for (const float v : *levels) {
            quint32 bits;
            std::memcpy(&bits, &v, 4);
            char b[4];
            qToLittleEndian<quint32>(bits, b);
            p.append(b, 4);
        }
    }
    return p;
}

} // namespace ZuvTest
