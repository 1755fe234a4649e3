#pragma once

#include "tebik/binpreset/recordbits.h"

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)

//! One hardware output of an amplifier module: which output feeds it, and its polarity.
struct tHardwareoutput
{
    quint8 outputMap; //!< 0xFF: none
    quint8 flags;     //!< bit 0 phase inversion
    quint8 reserved[2];
};

//! Settings of the FIR crossover design of one output.
struct tCrossoverFir
{
    quint16 frequency[2];
    quint8 characteristic[2];
    quint8 order[2];
    quint16 targetDelay;
    quint8 targetSpl;
    quint8 smoothingOctFraction;
    quint8 algorithmId;
    quint8 flags; //!< bit 0 active, 1 equalize measurement, 2 use optimizer, 3 low pass only
    quint8 reserved[2];
};

#pragma pack(pop)

static_assert(sizeof(tHardwareoutput) == 4, "hardware output layout");
static_assert(sizeof(tCrossoverFir) == 16, "crossover FIR layout");

namespace CrossoverFirFlags {
constexpr int activeBit = 0;
constexpr int equalizeMeasurementBit = 1;
constexpr int useOptimizerBit = 2;
constexpr int lowPassOnlyBit = 3;
} // namespace CrossoverFirFlags

} // namespace Tebik

namespace HmxBin {

#pragma pack(push, 1)

//! The device record; every other region of the image is reached from its offsets.
struct tDevice
{
    quint32 nameOffset;
    quint32 inputsOffset;
    quint32 outputsOffset;
    quint32 powerLimiterOffset;
    quint32 firOffset;
    quint32 hardwareOutputsOffset;
    quint8 reserved24[12];
    quint16 gain;
    quint16 analogGain;
    quint16 aesGain;
    quint16 ultimoGain;
    quint16 totalTaps;
    quint16 status; //!< bit 0 auto pre-delay, 1-4 crossover type, 5 fallback to analog, 6 fallback to AES
    quint8 sampleRate;
    quint8 stereoLinks; //!< bit i: inputs i and i + 1 linked
    quint8 reserved50[2];
};

struct tInput
{
    quint32 eqOffset;
    quint8 reserved4[16];
    quint16 gain;
    quint16 delay;
    quint16 status; //!< bit 0 mute, 1 phase inversion
    quint8 inputType;
    quint8 reserved27;
};

struct tOutput
{
    quint32 firOffset;
    quint32 eqOffset;
    quint32 filterOffset;
    quint32 crossoverFirOffset;
    quint32 peakBandOffset;
    quint32 rmsBandOffset;
    quint8 reserved24[12];
    quint16 firCrc;
    quint16 postFirDelay;
    quint16 measurementId;
    quint16 gain;
    quint16 delay;
    quint16 impedance;
    quint16 maxV;
    quint16 maxW;
    quint16 extGain;
    quint16 tapCount;
    quint16 status; //!< see OutputStatus
    quint8 inputType;
    quint8 reserved59;
};

//! A peak band limiter with the offset of its one EQ band.
struct tBandPeaklimiter
{
    quint32 eqOffset;
    quint16 attackRate;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 flags; //!< bit 0 active, 1 look-ahead
    quint8 reserved;
};

//! An RMS band limiter with the offset of its one EQ band.
struct tBandRmslimiter
{
    quint32 eqOffset;
    quint16 timeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 flags; //!< bit 0 active
    quint8 reserved;
};

#pragma pack(pop)

static_assert(sizeof(tDevice) == 52, "HMX device record layout");
static_assert(sizeof(tInput) == 28, "HMX input record layout");
static_assert(sizeof(tOutput) == 60, "HMX output record layout");
static_assert(sizeof(tBandPeaklimiter) == 12, "HMX peak band limiter layout");
static_assert(sizeof(tBandRmslimiter) == 12, "HMX RMS band limiter layout");

namespace DeviceStatus {
constexpr int autoPreDelayBit = 0;
constexpr int xoverTypeShift = 1;
constexpr int fallbackToAnalogBit = 5;
constexpr int fallbackToAesBit = 6;
} // namespace DeviceStatus

namespace InputStatus {
constexpr int muteBit = 0;
constexpr int phaseInversionBit = 1;
} // namespace InputStatus

namespace OutputStatus {
constexpr int activeBit = 0;
constexpr int muteBit = 1;
constexpr int phaseInversionBit = 2;
constexpr int ignoredByPowerLimiterBit = 3;
constexpr int limiterTypeShift = 4;
constexpr int isSpecialBit = 8;
constexpr int limiterConfigurableBit = 9;
constexpr int isUserAmpBit = 10;
} // namespace OutputStatus

//! EQ band records of every output, whatever the description allows.
constexpr int outputEqBands = 32;
//! Bytes of the preset name field.
constexpr int nameFieldSize = 24;
//! The "inputtype" of an output that is switched off.
constexpr int inputTypeOff = 16;
//! Highest "inputtype" an output may have.
constexpr int maxInputType = 39;

using Tebik::bitOf;
using Tebik::setBitOf;

} // namespace HmxBin
