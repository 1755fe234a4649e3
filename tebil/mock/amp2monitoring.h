#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <array>
#include <random>

namespace Tebil {

constexpr int MonitoringInputLevels = 12;
constexpr int MonitoringOutputLevels = 4;
//! The input levels first, then the output levels.
using MonitoringLevels = std::array<float, MonitoringInputLevels + MonitoringOutputLevels>;

/*!
 * The generator all simulated amplifiers draw their levels from: one
 * Mersenne Twister with its standard seed for the whole process, so a run
 * shows the same levels every time. GUI thread only.
 */
std::mt19937 &monitoringGenerator();

//! An exponential level with mean 0.225 from one generator output; always finite.
float monitoringLevel(quint32 draw);

//! Sixteen levels drawn from the shared generator.
MonitoringLevels drawMonitoringLevels();

/*!
 * The 172-byte monitoring payload of a simulated amplifier: status block,
 * signal/clip masks with the input types (at most 8; missing ones are 16),
 * the levels and one record per output.
 */
QByteArray amp2MonitoringPayload(const MonitoringLevels &levels, const QList<int> &inputTypes);

} // namespace Tebil
