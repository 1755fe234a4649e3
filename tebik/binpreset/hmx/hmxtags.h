/*
 * Holds one shared QString per tag, inline so that the including sources use the same object and
 * the mappers compare and look up tags by identical text.
 */
#pragma once

#include <QString>

// Tree tags that the full-preset and the user-preset mappers both read and write.
namespace HmxBin {

inline const QString kActive = QStringLiteral("active");
inline const QString kDevice = QStringLiteral("device");
inline const QString kEq = QStringLiteral("eq");
inline const QString kExtGain = QStringLiteral("extgain");
inline const QString kFilter = QStringLiteral("filter");
inline const QString kGain = QStringLiteral("gain");
inline const QString kHardwareOutput = QStringLiteral("hardwareoutput");
inline const QString kImpedance = QStringLiteral("impedance");
inline const QString kInput = QStringLiteral("input");
// In a base preset, marks the filters whose user counterparts are written as EQ band sections.
inline const QString kIsSpecial = QStringLiteral("is-special");
// On a special base filter, sizes that run of EQ bands: 4 takes two records, 5 takes three.
inline const QString kMaxOrder = QStringLiteral("max-order");
inline const QString kMaxW = QStringLiteral("maxw");
inline const QString kMute = QStringLiteral("mute");
inline const QString kName = QStringLiteral("name");
inline const QString kOutput = QStringLiteral("output");
inline const QString kPhaseInversion = QStringLiteral("phase-inversion");
inline const QString kPostFirDelay = QStringLiteral("post-fir-delay");
// Written without a hyphen, unlike "release-rate"; lookups need the exact spelling.
inline const QString kPowerThreshold = QStringLiteral("powerthreshold");
inline const QString kReleaseRate = QStringLiteral("release-rate");
inline const QString kTimeConstant = QStringLiteral("timeconstant");

} // namespace HmxBin
