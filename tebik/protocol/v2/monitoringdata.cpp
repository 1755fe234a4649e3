/*
 * Reads meter values out of one payload, which is kept whole and decoded on demand. The
 * constructor walks the entry directory once and notes where each entry, the level words and the
 * limiter records start. Levels and limiter records are given out only when the whole payload was
 * long enough, while entry readings go through entryOffset, which judges each entry alone. An
 * entry can therefore be readable although isValid() is false.
 */
#include "tebik/protocol/v2/monitoringdata.h"

#include <QtEndian>

#include <cstring>

namespace Tebik {

namespace {

// Each minimum reaches past the last byte the accessors read from that entry, so they need no
// check of their own after entryOffset. Other ids accept any length.
int minimumLength(int id)
{
    switch (id) {
    case MonitoringData::SpeakerSummaryEntry:
        return 16;
    case MonitoringData::SignalBlock8Entry:
        return 20;
    case MonitoringData::StatusEntry:
    case MonitoringData::SignalBlock16Entry:
        return 32;
    default:
        return 0;
    }
}

} // namespace

MonitoringData::MonitoringData(const QByteArray &payload)
    : mPayload(payload)
{
    // The first four bytes are a marker that must not be 0, the input count, the output count and
    // the entry count.
    if (mPayload.size() <= 3)
        return;
    const int nEntries = quint8(mPayload.at(3));
    // Two entries of 16 and 32 bytes put the data at 8 and 24 and the levels at 56. With 4 inputs
    // and 2 outputs the levels end at 80, and limiter records would take the payload to 104 bytes.
    mDataOffset = 4 + 2 * nEntries;
    mLevelsOffset = mDataOffset;
    // The directory must lie wholly inside the payload before the loop reads it.
    if (mPayload.at(0) == 0 || mPayload.size() < mDataOffset)
        return;
    for (int i = 0; i < nEntries; ++i) {
        const int id = quint8(mPayload.at(4 + 2 * i));
        const int length = quint8(mPayload.at(5 + 2 * i));
        // If an id is listed twice the later entry replaces the earlier one, but both lengths
        // still move the offset on.
        mEntries.insert(id, Entry{mLevelsOffset, length});
        mLevelsOffset += length;
    }
    mExtraOffset = mLevelsOffset + 4 * inputCount() + 4 * outputCount();
    // Limiter records follow the levels, outside the entry's own data; the listing of the entry
    // only announces them.
    const qint64 records = mEntries.contains(OutputLimiterEntry) ? 12 * outputCount() : 0;
    // Extra bytes at the end do not make the payload invalid.
    mValid = mPayload.size() >= mExtraOffset + records;
}

int MonitoringData::inputCount() const
{
    return mPayload.size() > 1 ? quint8(mPayload.at(1)) : 0;
}

int MonitoringData::outputCount() const
{
    return mPayload.size() > 2 ? quint8(mPayload.at(2)) : 0;
}

bool MonitoringData::fits(qint64 offset, qint64 length) const
{
    return offset >= 0 && length >= 0 && offset + length <= mPayload.size();
}

// This and the three readers below do no range check; the caller must have established that the
// offset fits.
quint8 MonitoringData::byteAt(qint64 offset) const
{
    return quint8(mPayload.at(int(offset)));
}

quint16 MonitoringData::word16At(qint64 offset) const
{
    return qFromLittleEndian<quint16>(mPayload.constData() + offset);
}

quint32 MonitoringData::word32At(qint64 offset) const
{
    return qFromLittleEndian<quint32>(mPayload.constData() + offset);
}

float MonitoringData::floatAt(qint64 offset) const
{
    const quint32 bits = word32At(offset);
    float value;
    // Copies the bit pattern; a numeric conversion would give a different value.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Gives all count values or an empty list, never a part.
QList<float> MonitoringData::levels(qint64 offset, int count) const
{
    QList<float> result;
    if (!mValid || !fits(offset, 4 * qint64(count)))
        return result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(floatAt(offset + 4 * i));
    return result;
}

QList<float> MonitoringData::inputLevels() const
{
    return levels(mLevelsOffset, inputCount());
}

QList<float> MonitoringData::outputLevels() const
{
    return levels(mLevelsOffset + 4 * inputCount(), outputCount());
}

qint64 MonitoringData::entryOffset(int id) const
{
    const auto it = mEntries.constFind(id);
    // The range check is needed because the constructor records entries without testing that their
    // data is present.
    if (it == mEntries.constEnd() || it->length < minimumLength(id) || !fits(it->offset, it->length))
        return -1;
    return it->offset;
}

bool MonitoringData::hasEntry(int id) const
{
    return entryOffset(id) >= 0;
}

// The 8-channel block wins when both are usable, and channel 9 is then Unavailable. The first word
// holds signal bits and the second clip bits, one per channel, so channel 3 tests bit 3 of each;
// clipping takes precedence.
MonitoringData::SignalState MonitoringData::channelSignalState(int channel) const
{
    qint64 offset = entryOffset(SignalBlock8Entry);
    int channels = 8;
    if (offset < 0) {
        offset = entryOffset(SignalBlock16Entry);
        channels = 16;
    }
    if (offset < 0 || channel < 0 || channel >= channels)
        return Unavailable;
    const quint32 bit = 1u << channel;
    if (word32At(offset + 4) & bit)
        return Clipped;
    return (word32At(offset) & bit) ? Signal : NoSignal;
}

int MonitoringData::channelModeCode(int channel) const
{
    qint64 offset = entryOffset(SignalBlock8Entry);
    int channels = 8;
    if (offset < 0) {
        offset = entryOffset(SignalBlock16Entry);
        channels = 16;
    }
    if (offset < 0 || channel < 0 || channel >= channels)
        return NoModeCode;
    // One mode byte per channel follows the two bit words.
    return byteAt(offset + 8 + channel);
}

int MonitoringData::speakerThermalLoad() const
{
    const qint64 offset = entryOffset(SpeakerSummaryEntry);
    // A missing entry reads as 0, the same as a true load of 0; hasEntry tells them apart.
    return offset < 0 ? 0 : byteAt(offset);
}

int MonitoringData::powerSupplyLoad() const
{
    const qint64 offset = entryOffset(SpeakerSummaryEntry);
    return offset < 0 ? 0 : byteAt(offset + 1);
}

// Returns -1 without a usable entry. An offset above 12 would read past the entry's guaranteed 16
// bytes.
float MonitoringData::summaryGain(int byteOffset) const
{
    const qint64 offset = entryOffset(SpeakerSummaryEntry);
    return offset < 0 ? -1.0f : floatAt(offset + byteOffset);
}

float MonitoringData::summaryGainA() const
{
    return summaryGain(4);
}

float MonitoringData::summaryGainB() const
{
    return summaryGain(8);
}

float MonitoringData::summaryGainC() const
{
    return summaryGain(12);
}

MonitoringData::OutputLimiterRecord MonitoringData::outputLimiterRecord(int output) const
{
    OutputLimiterRecord record;
    if (!mValid || !mEntries.contains(OutputLimiterEntry) || output < 0 || output >= outputCount())
        return record;
    // Records are 12 bytes each, so output 2 starts 24 bytes after mExtraOffset.
    const qint64 offset = mExtraOffset + 12 * qint64(output);
    if (!fits(offset, 12))
        return record;
    record.gainA = floatAt(offset);
    record.gainB = floatAt(offset + 4);
    record.extra = word32At(offset + 8);
    return record;
}

// False means either a clear bit or no usable status entry.
bool MonitoringData::testStatusBit(int n) const
{
    const qint64 offset = entryOffset(StatusEntry);
    if (offset < 0 || n < 0 || n > 31)
        return false;
    return (word32At(offset) >> n) & 1u;
}

quint16 MonitoringData::fanReading(int i) const
{
    const qint64 offset = entryOffset(StatusEntry);
    if (offset < 0 || i < 0 || i > 1)
        return 0;
    return word16At(offset + 4 + 2 * i);
}

quint16 MonitoringData::voltage(int i) const
{
    const qint64 offset = entryOffset(StatusEntry);
    if (offset < 0 || i < 0 || i > 3)
        return 0;
    return word16At(offset + 8 + 2 * i);
}

int MonitoringData::statusByte(int i) const
{
    const qint64 offset = entryOffset(StatusEntry);
    if (offset < 0 || i < 0 || i > 3)
        return -1000;
    // The byte is signed, so readings span -128 to 127 and cannot be mistaken for -1000, which
    // also answers an index outside 0 to 3.
    return qint8(byteAt(offset + 16 + i));
}

} // namespace Tebik
