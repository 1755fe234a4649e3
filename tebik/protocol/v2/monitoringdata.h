#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>

namespace Tebik {

/*!
 * Meter readings of a protocol-2 device (payload of a type-10 notification):
 * a directory of entries, their data, the input and output level words and,
 * when entry 4 is listed, one limiter record per output.
 *
 * Every accessor checks that what it reads lies inside the payload and inside
 * its entry, so a short or inconsistent payload yields the "absent" answers.
 */
class MonitoringData
{
    Q_GADGET
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(QList<float> inputLevels READ inputLevels)
    Q_PROPERTY(QList<float> outputLevels READ outputLevels)

public:
    enum SignalState { NoSignal = 0, Signal = 1, Clipped = 2, Unavailable = 3 };
    Q_ENUM(SignalState)

    enum EntryId {
        SpeakerSummaryEntry = 2,
        OutputLimiterEntry = 4,
        SignalBlock8Entry = 6,
        StatusEntry = 7,
        SignalBlock16Entry = 8,
    };

    struct Entry {
        qint64 offset = 0;
        int length = 0;
    };

    struct OutputLimiterRecord {
        float gainA = 1.0f;
        float gainB = 1.0f;
        quint32 extra = 0;
    };

    //! Channel mode code when no signal block covers the channel.
    static constexpr int NoModeCode = 16;

    MonitoringData() = default;
    explicit MonitoringData(const QByteArray &payload);

    bool isValid() const { return mValid; }
    QByteArray payload() const { return mPayload; }
    int inputCount() const;
    int outputCount() const;

    QList<float> inputLevels() const;
    QList<float> outputLevels() const;

    //! Whether the entry is listed and at least as long as its minimum.
    bool hasEntry(int id) const;
    SignalState channelSignalState(int channel) const;
    int channelModeCode(int channel) const;

    int speakerThermalLoad() const;
    int powerSupplyLoad() const;
    float summaryGainA() const;
    float summaryGainB() const;
    float summaryGainC() const;

    //! Limiter record of an output; {1, 1, 0} when there is none.
    OutputLimiterRecord outputLimiterRecord(int output) const;

    bool testStatusBit(int n) const;
    quint16 fanReading(int i) const;
    quint16 voltage(int i) const;
    //! Temperature of sensor i in degrees Celsius; -1000 when there is no status block.
    int statusByte(int i) const;

private:
    //! Offset of a usable entry's data, or -1.
    qint64 entryOffset(int id) const;
    bool fits(qint64 offset, qint64 length) const;
    quint8 byteAt(qint64 offset) const;
    quint16 word16At(qint64 offset) const;
    quint32 word32At(qint64 offset) const;
    float floatAt(qint64 offset) const;
    QList<float> levels(qint64 offset, int count) const;
    float summaryGain(int byteOffset) const;

    QByteArray mPayload;
    qint64 mDataOffset = -1;
    qint64 mLevelsOffset = -1;
    qint64 mExtraOffset = -1;
    QHash<int, Entry> mEntries;
    bool mValid = false;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::MonitoringData)
