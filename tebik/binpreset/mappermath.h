#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace Tebik {

/*!
 * Power in watts of a peak voltage into a load: volts^2 / (2 ohms), rounded
 * half away from zero and held in 0..65535 (an infinite result saturates, a
 * result that is not a number gives 0).
 */
quint16 powerFromPeakVoltage(double volts, double ohms);

//! Peak voltage of a power field value into a load: sqrt(2 watts ohms).
double peakVoltageFromPower(quint16 watts, double ohms);

//! Settings key of the FIR scrambler seed; absent, the built-in default applies.
extern const QString firScramblerSeedKey;
//! The seed the devices expect unless the setting says otherwise.
constexpr quint32 defaultFirScramblerSeed = 0x7E3A91C5u;

//! The FIR scrambler seed: the setting when it holds a valid 32-bit number, else the default.
quint32 firScramblerSeed();

/*!
 * XORs the words in place with the 32-bit linear congruential sequence
 * (x' = 1664525 x + 1013904223) that starts at the FIR scrambler seed.
 * Applying it twice restores the words.
 */
void scrambleWords(QVector<quint32> &words);
//! The same with an explicit seed.
void scrambleWords(QVector<quint32> &words, quint32 seed);

} // namespace Tebik
