#pragma once

#include <QString>

namespace ZlineCon {

/*!
 * The short name of a channel's input source as the channel tab's input
 * button shows it, with the inputs the device falls back to when the signal
 * fails: "A1", "D1+2 (→ A1+2)", "N1 (→ D1 → A1)"; "Select Input" for no input.
 */
QString inputSourceLabel(int inputType, bool fallbackToAnalog, bool fallbackToAes);

//! The fallback chain of network input n: " (→ Dn → An)", " (→ Dn)", " (→ An)" or nothing.
QString networkFallbackSuffix(const QString &number, bool fallbackToAnalog, bool fallbackToAes);

} // namespace ZlineCon
