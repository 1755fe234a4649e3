#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)
//! Which crossover preset an input of a DA amplifier plays through.
struct tSpeakerPresetRef
{
    char productLineId[16];
    char speakerComponentId[16];
    char presetId[16];
    quint8 reserved[4];
};

//! One amplifier instance a DA global preset drives.
struct tAmp
{
    char ampId[32];
    quint8 opMode;
    quint8 reserved[3];
};
#pragma pack(pop)

static_assert(sizeof(tSpeakerPresetRef) == 52, "speaker preset reference layout");
static_assert(sizeof(tAmp) == 36, "amplifier record layout");

} // namespace Tebik

namespace DAGlobalBin {

#pragma pack(push, 1)
struct tDevice
{
    quint32 nameOffset;
    quint32 inputsOffset;
    quint32 outputsOffset;
    quint32 ampsOffset;
    quint8 reserved16[12];
    quint16 analogGain;
    quint16 aesGain;
    quint16 ultimoGain;
    quint16 status; //!< bit 0 fallback to analog, 1 fallback to AES
    quint8 sampleRate;
    quint8 ampCount;
    quint8 reserved38[2];
};

struct tInput
{
    quint32 nameOffset;
    quint32 speakerPresetRefOffset;
    quint32 eqOffset;
    quint32 colour;
    quint32 delay;
    quint8 reserved20[8];
    quint16 gain;
    quint16 status; //!< bit 0 in use, 1 mute, 3 bypass delay, 4 bypass EQ, 5 phase inversion, 6 routed
    quint8 inputType;
    quint8 reserved33[3];
};

struct tOutput
{
    quint8 reserved0[12];
    quint16 status; //!< bit 0 mute
    quint8 inputRef;
    quint8 speakerComponentChannel;
    quint8 ampRef;
    quint8 ampChannel;
    quint8 reserved18[2];
};
#pragma pack(pop)

static_assert(sizeof(tDevice) == 40, "device record layout");
static_assert(sizeof(tInput) == 36, "input record layout");
static_assert(sizeof(tOutput) == 20, "output record layout");

constexpr int nameFieldSize = 24;
constexpr int speakerTextSize = 16;
constexpr int ampIdSize = 32;
//! The most amplifier records any DA device type has.
constexpr int maxAmpRecords = 8;

namespace InputStatus {
constexpr int inUseBit = 0;
constexpr int muteBit = 1;
constexpr int bypassDelayBit = 3;
constexpr int bypassEqBit = 4;
constexpr int phaseInversionBit = 5;
constexpr int routedBit = 6;
} // namespace InputStatus

} // namespace DAGlobalBin
