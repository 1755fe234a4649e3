/*
 * Turns random draws into a simulated amplifier's levels and packs them into one fixed-size
 * little-endian byte array. Levels are drawn first and encoded in a separate step, so the same
 * levels and input types give the same bytes. The generator is state shared by the whole process:
 * a draw advances it, so the order in which devices draw decides which levels they get.
 */
#include "tebil/mock/amp2monitoring.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Tebil {

namespace {

constexpr int StatusBlockId = 7;
constexpr int StatusBlockSize = 32;
constexpr int SignalBlockId = 6;
constexpr int SignalBlockSize = 20;
constexpr int InputTypeCount = 8;
constexpr int NoInputType = 16;
constexpr int OutputRecordSize = 12;
constexpr float SignalThreshold = 0.00001f;
constexpr float ClipThreshold = 0.99f;

// The caller must make sure that offset plus the size of T stays within bytes, since nothing here
// checks it.
template <typename T>
void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

void putFloat(QByteArray &bytes, int offset, float value)
{
    quint32 raw;
    static_assert(sizeof raw == sizeof value, "32-bit float");
    std::memcpy(&raw, &value, sizeof raw);
    put<quint32>(bytes, offset, raw);
}

} // namespace

std::mt19937 &monitoringGenerator()
{
    static std::mt19937 generator;
    return generator;
}

float monitoringLevel(quint32 draw)
{
    float u = float(double(draw) / 4294967296.0);
    // The largest draws round up to 1 as a float, which would give an infinite level.
    if (u >= 1.0f)
        u = std::nextafter(1.0f, 0.0f);
    return float(-std::log(1.0 - double(u)) / 4.0 * 0.9);
}

MonitoringLevels drawMonitoringLevels()
{
    MonitoringLevels levels{};
    for (float &level : levels)
        level = monitoringLevel(quint32(monitoringGenerator()()));
    return levels;
}

QByteArray amp2MonitoringPayload(const MonitoringLevels &levels, const QList<int> &inputTypes)
{
    const int statusAt = 8;
    const int signalAt = statusAt + StatusBlockSize;
    const int levelsAt = signalAt + SignalBlockSize;
    // With 16 levels the records start at 8 + 32 + 20 + 64 = 124, and four records of 12 bytes end
    // at 172.
    const int recordsAt = levelsAt + 4 * int(levels.size());
    QByteArray payload(recordsAt + MonitoringOutputLevels * OutputRecordSize, '\0');

    payload[0] = 1;
    payload[1] = char(MonitoringInputLevels);
    payload[2] = char(MonitoringOutputLevels);
    payload[3] = 2;
    payload[4] = char(StatusBlockId);
    payload[5] = char(StatusBlockSize);
    payload[6] = char(SignalBlockId);
    payload[7] = char(SignalBlockSize);

    put<quint32>(payload, statusAt, 7);
    put<quint16>(payload, statusAt + 4, 4500);
    put<quint16>(payload, statusAt + 6, 4500);
    for (int i = 0; i < 4; ++i) {
        put<quint16>(payload, statusAt + 8 + 2 * i, 224);
        payload[statusAt + 16 + i] = 42;
    }

    // Bit k stands for input k, so input 3 at 0.5 sets 0x08 in the signal mask and nothing in the
    // clip mask.
    quint32 signalMask = 0;
    quint32 clipMask = 0;
    for (int k = 0; k < MonitoringInputLevels; ++k) {
        if (std::fabs(levels[size_t(k)]) > SignalThreshold)
            signalMask |= 1u << k;
        if (levels[size_t(k)] > ClipThreshold)
            clipMask |= 1u << k;
    }
    put<quint32>(payload, signalAt, signalMask);
    put<quint32>(payload, signalAt + 4, clipMask);
    for (int i = 0; i < InputTypeCount; ++i)
        payload[signalAt + 8 + i] = char(i < inputTypes.size() ? inputTypes.at(i) : NoInputType);

    for (size_t i = 0; i < levels.size(); ++i)
        putFloat(payload, levelsAt + 4 * int(i), levels[i]);

    for (int o = 0; o < MonitoringOutputLevels; ++o) {
        const float level = levels[size_t(MonitoringInputLevels + o)];
        const int at = recordsAt + OutputRecordSize * o;
        putFloat(payload, at, 1.0f);
        // A level above 1 stores the factor that brings it back to 1, so level 2 gives 0.5; lower
        // levels store 1.
        putFloat(payload, at + 4, level > 1.0f ? 1.0f / level : 1.0f);
        put<quint32>(payload, at + 8, quint32(std::trunc(double(level) * 50 + 100)) & 0xFFu);
    }
    return payload;
}

} // namespace Tebil
