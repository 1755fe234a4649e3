#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)
//! One point of an output's power over load.
struct tPowerCharacteristic
{
    quint16 flags; //!< bit 15 in use
    quint16 impedance;
    quint16 maxW;
    quint8 reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(tPowerCharacteristic) == 8, "power characteristic layout");

} // namespace Tebik

namespace DAAmpBin {

#pragma pack(push, 1)
struct tDevice
{
    quint32 nameOffset;
    quint32 ampIdOffset;
    quint32 modesOffset;
    quint32 suppliesOffset;
    quint8 reserved16[20];
};

struct tOperationMode
{
    quint32 inputsOffset;
    quint32 outputsOffset;
    quint8 reserved8[8];
    quint32 nameOffset;
    quint8 reserved20[4];
};

struct tInput
{
    char channelTag[4];
    quint8 reserved4[4];
    quint16 sensitivity;
    quint16 flags; //!< bit 0 in use, 1 phase inversion
    quint8 outputRef;
    quint8 powerSupplyRef;
    quint8 reserved14[2];
};

struct tOutput
{
    char channelTag[4];
    quint32 pointsOffset;
    quint8 reserved8[8];
    quint16 maxVPeak;
    quint16 maxAPeak;
    quint16 extGain;
    quint16 flags; //!< bit 0 in use
};

struct tPowerSupply
{
    quint32 limiterOffset;
    quint16 maxW;
    quint8 reserved6[2];
};

struct tPowerlimiter
{
    quint8 reserved0[8];
    quint16 timeConstant;
    quint16 powerThreshold;
    quint16 flags; //!< bit 0 active, 1 temperature monitoring active
    quint8 shutDownTemperature;
    quint8 startTempLimTemperature;
};
#pragma pack(pop)

static_assert(sizeof(tDevice) == 36, "device record layout");
static_assert(sizeof(tOperationMode) == 24, "operation mode layout");
static_assert(sizeof(tInput) == 16, "input record layout");
static_assert(sizeof(tOutput) == 24, "output record layout");
static_assert(sizeof(tPowerSupply) == 8, "power supply layout");
static_assert(sizeof(tPowerlimiter) == 16, "power limiter layout");

constexpr int nameFieldSize = 24;
constexpr int ampIdSize = 32;
constexpr int modeNameSize = 16;
constexpr int channelTagSize = 4;
constexpr int textAreaFixedSize = nameFieldSize + ampIdSize;

} // namespace DAAmpBin
