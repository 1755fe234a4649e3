#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)
//! Which component of which device a preset image was made for.
struct tComponentSpecMini
{
    quint16 modelIds[32];
    quint16 deviceTypeId;
    quint8 vendorId;
    quint8 modelIdCount;
    quint8 componentIdx;
    quint8 reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(tComponentSpecMini) == 72, "component record layout");

} // namespace Tebik

namespace TkroBin {

#pragma pack(push, 1)
struct tDevice
{
    quint32 nameOffset;
    quint32 inputsOffset;
    quint32 outputsOffset;
    quint32 powerLimiterOffset;
    quint32 firOffset;
    quint32 hardwareOutputsOffset;
    quint32 blobOffset;
    quint32 filterSetOffset;
    quint32 componentOffset;
    quint8 reserved36[4];
    quint16 blobLength;
    quint16 analogGain;
    quint16 aesGain;
    quint16 ultimoGain;
    quint16 totalTaps;
    quint16 status; //!< bit 0 fallback to analog, 1 fallback to AES
    quint8 sampleRate;
    quint8 algorithmId;
    quint8 algorithmVersion;
    quint8 reserved55;
};

struct tInput
{
    quint32 firOffset;
    quint32 eqOffset;
    quint8 reserved8[16];
    quint16 firCrc;
    quint16 gain;
    quint16 delay;
    quint16 tapCount;
    quint16 status; //!< bit 0 mute, 1 phase inversion
    quint8 inputType;
    quint8 reserved35;
};

struct tOutput
{
    quint32 firOffset;
    quint32 eqOffset;
    quint32 filterOffset;
    quint32 peakBandOffset;
    quint32 rmsBandOffset;
    quint8 reserved20[12];
    quint16 firCrc;
    quint16 gain;
    quint16 delay;
    quint16 impedance;
    quint16 maxV;
    quint16 maxW;
    quint16 extGain;
    quint16 tapCount;
    quint16 status; //!< bit 0 mute, 1 phase inversion, 2 ignored by power limiter
    quint8 inputType;
    quint8 reserved51;
};

//! A band limiter with its own sub-band EQ records; peak bands leave the RMS fields zero.
struct tBandPeaklimiter
{
    quint32 eqOffset;
    quint16 timeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 status; //!< bit 0 active
    quint8 subBandCount;
};

struct tBandRmslimiter
{
    quint32 eqOffset;
    quint16 timeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 status; //!< bit 0 active
    quint8 subBandCount;
};
#pragma pack(pop)

static_assert(sizeof(tDevice) == 56, "device record layout");
static_assert(sizeof(tInput) == 36, "input record layout");
static_assert(sizeof(tOutput) == 52, "output record layout");
static_assert(sizeof(tBandPeaklimiter) == 12, "peak band layout");
static_assert(sizeof(tBandRmslimiter) == 12, "RMS band layout");

constexpr int nameFieldSize = 24;
constexpr int filterSetFieldSize = 32;
constexpr int powerLimiterSize = 8;
constexpr int outputReservedSize = 16;
//! Biquad slots per output; eq items and filter sections share them.
constexpr int outputBiquadSlots = 16;
//! Blob field length, terminating zero included.
constexpr int maxBlobLength = 4096;
constexpr int maxModelIds = 32;
constexpr int maxInputType = 39;
constexpr int inputTypeOff = 16;
constexpr quint32 formatVersion = 5;

} // namespace TkroBin
