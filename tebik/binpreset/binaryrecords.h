#pragma once

#include <QtGlobal>

namespace Tebik {

#pragma pack(push, 1)

//! One EQ band.
struct tBiquad
{
    quint32 quality;
    quint16 flags; //!< bit 15 valid, 14 is an EQ, 12 active, 8-11 EQ type, 0 special
    quint16 gain;
    quint16 frequency;
    quint16 reserved;
};

//! One crossover filter.
struct tFilter
{
    quint16 frequency;
    quint8 maxOrder;
    quint8 reserved;
    quint8 filterType;
    quint8 characteristic;
    quint8 order;
    quint8 flags; //!< bit 0 active, 1 present, 2 special
};

//! One limiter; the peak and RMS forms share the layout.
struct tLimiter
{
    quint16 attackOrTimeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 flags; //!< bit 3 active, 4 look-ahead, 5-6 kind, 7 valid
    quint8 reserved;
};

//! One band limiter with an array of its own EQ bands.
struct tBandLimiter
{
    quint32 eqOffset;
    quint16 attackOrTimeConstant;
    quint16 releaseRate;
    quint16 powerThreshold;
    quint8 flags; //!< bit 3 active, 4 look-ahead, 5-6 kind, 7 valid
    quint8 reserved;
};

#pragma pack(pop)

static_assert(sizeof(tBiquad) == 12, "EQ band layout");
static_assert(sizeof(tFilter) == 8, "filter layout");
static_assert(sizeof(tLimiter) == 8, "limiter layout");
static_assert(sizeof(tBandLimiter) == 12, "band limiter layout");

namespace BiquadFlags {
constexpr quint16 valid = 0x8000;
constexpr quint16 isEq = 0x4000;
constexpr quint16 active = 0x1000;
constexpr int eqTypeShift = 8;
constexpr quint16 special = 0x0001;
} // namespace BiquadFlags

namespace LimiterFlags {
constexpr quint8 active = 0x08;
constexpr quint8 lookahead = 0x10;
constexpr int kindShift = 5;
constexpr quint8 kindMask = 0x60;
constexpr quint8 valid = 0x80;
constexpr int otherKind = 1;
constexpr int peakKind = 2;
constexpr int rmsKind = 3;
} // namespace LimiterFlags

} // namespace Tebik
