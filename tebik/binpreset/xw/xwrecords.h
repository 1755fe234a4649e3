#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)
//! One hardware input of an amplifier: its gain, switches and input type.
struct tHardwareInput
{
    quint16 gain;
    quint16 flags; //!< bit 0 active, 1 AES/SPDIF switch, 2 stereo channel 1, 3 stereo channel 2
    quint8 inputType;
    quint8 reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(tHardwareInput) == 8, "hardware input layout");

namespace HardwareInputFlags {
constexpr quint16 active = 0x0001;
constexpr quint16 aesSpdifSwitch = 0x0002;
constexpr quint16 stereoChannel1 = 0x0004;
constexpr quint16 stereoChannel2 = 0x0008;
} // namespace HardwareInputFlags

} // namespace Tebik

namespace XwBin {

#pragma pack(push, 1)
//! The device record of an XW image; every other region is reached from its offsets.
struct tDeviceSetup
{
    quint32 mountAngleOffset;
    quint32 nameOffset;
    quint32 inputsOffset;
    quint32 outputsOffset;
    quint32 beamOffset;
    quint32 powerLimiterOffset;
    quint32 hardwareInputsOffset;
    quint8 reserved28;
    quint8 sampleRate;
    quint8 algorithmId;
    quint8 beamParameterCount;
    quint8 reserved32;
    quint8 hardwareInputCount;
    quint8 bandLimiterEqCount;
    quint8 algorithmVersion;
};

struct tInput
{
    quint16 pilotFrequency;
    quint8 pilotThreshold;
    quint8 reserved3;
    quint32 eqOffset;
    quint32 limiterOffset;
    quint32 firOffset;
    quint16 gain;
    quint16 delay;
    quint16 flags;
    quint8 reserved22[6];
};

struct tOutput
{
    quint32 nameOffset;
    quint32 eqOffset;
    quint32 bandLimiterOffset;
    quint32 firOffset;
    quint16 gain;
    quint16 delay;
    quint16 externalGain;
    quint16 maxVoltage;
    quint16 loadImpedance;
    quint16 maxPower;
    quint16 flags;
    quint8 reserved30[2];
};
#pragma pack(pop)

static_assert(sizeof(tDeviceSetup) == 36, "XW device record layout");
static_assert(sizeof(tInput) == 28, "XW input record layout");
static_assert(sizeof(tOutput) == 32, "XW output record layout");

namespace InputFlags {
constexpr quint16 pilotActive = 0x0001;
constexpr quint16 attenuate = 0x0400;
constexpr quint16 highpass = 0x0800;
constexpr quint16 phantomPower = 0x1000;
constexpr quint16 mute = 0x2000;
constexpr quint16 phaseInversion = 0x4000;
constexpr quint16 inUse = 0x8000;
} // namespace InputFlags

namespace OutputFlags {
constexpr quint16 ignoredByPowerLimiter = 0x1000;
constexpr quint16 mute = 0x2000;
constexpr quint16 phaseInversion = 0x4000;
constexpr quint16 inUse = 0x8000;
} // namespace OutputFlags

//! Format version of the images this family writes.
constexpr quint32 formatVersion = 2;
//! Header flag of an image whose filter biquads are already calculated.
constexpr quint16 biquadsCalculatedFlag = 0x4000;

constexpr int nameFieldSize = 24;
constexpr int beamTextSize = 256;
constexpr int inputFirTaps = 1024;
constexpr int outputFirTaps = 512;
constexpr int bandLimitersPerOutput = 4;
constexpr int bandLimiterEqBands = 1;

} // namespace XwBin
