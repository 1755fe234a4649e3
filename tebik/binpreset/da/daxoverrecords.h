/*
 * Fixes the byte layout of the speaker metadata and of the device, output and band-limiter records
 * in a crossover preset image. Records hold no pointers: a device record leads to the outputs, an
 * output to its EQ, filter and band areas, and a band to its own EQs, each through a stored 32-bit
 * offset. Single-byte packing and the size assertions keep the structs usable directly over image
 * bytes.
 */
#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)
//! Texts describing the loudspeaker a crossover preset is made for.
struct tSpeakerMeta
{
    quint16 nominalBand[2];
    char productLineId[16];
    char productLineName[24];
    char speakerComponentId[16];
    char speakerComponentName[24];
    char presetId[16];
    char presetDisplayName[24];
    // The odd length of 281 ends the text at byte 405, so the three bytes after it round the
    // record to 408.
    char description[281];
    quint8 reserved[3];
};

struct tSpeakerChannelMeta
{
    quint8 category;
    quint8 reserved[3];
};
#pragma pack(pop)

static_assert(sizeof(tSpeakerMeta) == 408, "speaker metadata layout");
static_assert(sizeof(tSpeakerChannelMeta) == 4, "channel metadata layout");

} // namespace Tebik

namespace DAXoverBin {

#pragma pack(push, 1)
struct tDevice
{
    quint32 nameOffset;
    quint32 speakerMetaOffset;
    quint32 outputsOffset;
    quint32 firOffset;
    quint8 reserved16[16];
    quint16 totalTaps;
    // Type 5 with automatic pre-delay on is stored as 5 << 1 | 1, which is 11.
    quint16 status; //!< bit 0 auto pre-delay, bits 1-4 crossover type
    quint8 sampleRate;
    quint8 reserved37[3];
};

struct tOutput
{
    quint32 firOffset;
    quint32 channelMetaOffset;
    quint32 eqOffset;
    quint32 filterOffset;
    quint32 peakBandOffset;
    quint32 rmsBandOffset;
    quint32 delay;
    quint8 reserved28[10];
    quint16 firLatency;
    quint16 firCrc;
    quint16 gain;
    quint16 impedance;
    quint16 tapCount;
    quint8 status; //!< bit 0 mute, 1 phase inversion
    quint8 reserved49[3];
};

struct tBandPeaklimiter
{
    quint32 eqOffset;
    quint16 attackRate;
    quint16 releaseRate;
    quint16 powerThreshold; //!< whole watts
    quint8 status;          //!< bit 0 active, 1 look-ahead
    quint8 holdTime;
};

struct tBandRmslimiter
{
    quint32 eqOffset;
    quint16 timeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 status; //!< bit 0 active
    quint8 reserved11;
};
#pragma pack(pop)

static_assert(sizeof(tDevice) == 40, "device record layout");
static_assert(sizeof(tOutput) == 52, "output record layout");
static_assert(sizeof(tBandPeaklimiter) == 12, "peak band layout");
static_assert(sizeof(tBandRmslimiter) == 12, "RMS band layout");

constexpr int nameFieldSize = 24;
constexpr int biquadSlots = 32;
constexpr int subBandsPerBand = 4;

} // namespace DAXoverBin
