#include "tebik/protocol/v2/channelinputlevels.h"

#include "testutil.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

using Tebik::DeviceSpecMini;
using Tebik::MonitoringData;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray f32(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

//! Monitoring payload with one signal block: signal and clip words, then one
//! input-type byte per channel.
QByteArray monitoring(int entryId, quint32 signalBits, quint32 clipBits, const QList<int> &inputTypes,
                      const QList<float> &levels)
{
    const int size = entryId == MonitoringData::SignalBlock8Entry ? 20 : 32;
    QByteArray block = le32(signalBits) + le32(clipBits);
    for (int i = 0; block.size() < size; ++i)
        block.append(char(i < inputTypes.size() ? inputTypes.at(i) : 16));
    QByteArray p;
    p.append(char(1)).append(char(levels.size())).append(char(0)).append(char(1));
    p.append(char(entryId)).append(char(block.size()));
    p.append(block);
    for (float f : levels)
        p.append(f32(f));
    return p;
}

const DeviceSpecMini danteModel(1, Tebik::DeviceTypeId(176), {1});
const DeviceSpecMini otherModel(4, Tebik::DeviceTypeId(176), {1});
constexpr double minusInf = -std::numeric_limits<double>::infinity();

TEST(MuteStatesInputLevels, MembersAndPositions)
{
    struct Case
    {
        int inputType;
        QList<int> members;
        QList<int> danteModelPositions;
        QList<int> otherPositions;
    };
    const Case cases[] = {
        {38, {10, 11, 12, 13}, {0, 1, 2, 3}, {8, 9, 10, 11}},
        {39, {32, 33, 34, 35}, {4, 5, 6, 7}, {}},
        {5, {3, 4}, {}, {0, 1}},
        {25, {23, 24}, {}, {6, 7}},
        {22, {20, 21}, {}, {2, 3}},
        {2, {0, 1}, {}, {}},
        {16, {}, {}, {}},
        {6, {6}, {}, {}},
        {28, {28}, {}, {}},
        {12, {12}, {2}, {10}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Tebil::memberInputTypeList(c.inputType), c.members) << c.inputType;
        EXPECT_EQ(Tebil::inputLevelPositions(c.inputType, danteModel), c.danteModelPositions) << c.inputType;
        EXPECT_EQ(Tebil::inputLevelPositions(c.inputType, otherModel), c.otherPositions) << c.inputType;
        EXPECT_EQ(Tebil::inputLevelPositions(c.inputType, DeviceSpecMini()), c.otherPositions) << c.inputType;
    }
    // The whole model-id list counts.
    EXPECT_EQ(Tebil::inputLevelPositions(38, DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1, 2})),
              (QList<int>{8, 9, 10, 11}));
}

TEST(MuteStatesInputLevels, LevelSumsLinearLevelsOfTheChannelsInputs)
{
    // Channel 0 analog sum, 1 Dante 1-4, 2 off, 3 AES 1.
    const MonitoringData data(
        monitoring(MonitoringData::SignalBlock16Entry, 0, 0, {5, 38, 16, 7}, {0.5f, 0.5f, 0.1f, 0.1f}));
    ASSERT_TRUE(data.isValid());
    EXPECT_NEAR(Tebil::channelInputLevel(data.inputLevels(), data, Tebik::deviceInputAddr(0), otherModel), 0.0, 1e-9);
    // Positions 8 to 11 lie beyond the list: nothing to add.
    EXPECT_EQ(Tebil::channelInputLevel(data.inputLevels(), data, Tebik::deviceInputAddr(1), otherModel), minusInf);
    EXPECT_NEAR(Tebil::channelInputLevel({0.25f, 0.25f, 0.25f, 0.25f}, data, Tebik::deviceInputAddr(1), danteModel),
                0.0, 1e-6);
    EXPECT_EQ(Tebil::channelInputLevel(data.inputLevels(), data, Tebik::deviceInputAddr(2), otherModel), minusInf);
    EXPECT_NEAR(Tebil::channelInputLevel({0, 0, 0, 0, 0.1f}, data, Tebik::deviceInputAddr(3), otherModel), -20.0,
                1e-5);
    EXPECT_EQ(Tebil::channelInputLevel({0.f, 0.f}, data, Tebik::deviceInputAddr(0), otherModel), minusInf);
    // Levels a device cannot mean (negative, not a number) show as silence, never as NaN dB.
    const QList<QList<float>> broken{{-0.5f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.5f}};
    for (const QList<float> &levels : broken)
        EXPECT_EQ(Tebil::channelInputLevel(levels, data, Tebik::deviceInputAddr(0), otherModel), minusInf);
    // Without input types every channel is off.
    EXPECT_EQ(Tebil::channelInputLevel({1.f, 1.f}, MonitoringData(), Tebik::deviceInputAddr(0), otherModel),
              minusInf);
}

TEST(MuteStatesInputLevels, SignalStateAggregatesPositions)
{
    struct Case
    {
        quint32 signal;
        quint32 clip;
        int inputType;
        int expected;
    };
    // Analog sum reads positions 0 and 1 on the mixed model.
    const Case cases[] = {
        {0x0, 0x0, 5, MonitoringData::NoSignal},
        {0x2, 0x0, 5, MonitoringData::Signal},
        {0x3, 0x1, 5, MonitoringData::Clipped},
        {0x0, 0x2, 5, MonitoringData::Clipped},
        {0x4, 0x4, 5, MonitoringData::NoSignal},
        {0xFFFFFFFF, 0xFFFFFFFF, 16, MonitoringData::Unavailable},
        {0xFFFFFFFF, 0x0, 6, MonitoringData::Unavailable},
        {0x100, 0x0, 38, MonitoringData::Signal},
        {0x800, 0x400, 38, MonitoringData::Clipped},
    };
    for (const Case &c : cases) {
        const MonitoringData data(monitoring(MonitoringData::SignalBlock16Entry, c.signal, c.clip, {c.inputType}, {}));
        EXPECT_EQ(Tebil::channelInputSignalState(data, Tebik::deviceInputAddr(0), otherModel), c.expected)
            << c.signal << " " << c.clip << " " << c.inputType;
    }
    EXPECT_EQ(Tebil::channelInputSignalState(MonitoringData(), Tebik::deviceInputAddr(0), otherModel),
              MonitoringData::Unavailable);
    // The eight-channel block: input type of channel 2 from its byte.
    const MonitoringData eight(monitoring(MonitoringData::SignalBlock8Entry, 0x1, 0, {16, 16, 5}, {}));
    EXPECT_EQ(Tebil::channelInputSignalState(eight, Tebik::deviceInputAddr(2), otherModel), MonitoringData::Signal);
    EXPECT_EQ(Tebil::channelInputSignalState(eight, Tebik::deviceInputAddr(1), otherModel),
              MonitoringData::Unavailable);
}

} // namespace
