#pragma once

// The shared vocabulary of developer presets: context values, fixed pattern
// lists and value collectors that every rule, editor and curve calculation uses.

#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QSet>
#include <QString>

namespace Tebik {
class AmplifierCharacteristic;
class DPreset;
} // namespace Tebik

namespace Tebil {

//! /device/delay-locked, /device/spl-locked and the three switches of every
//! /device/xover-lock[*], in this order.
inline const Tebik::TIBAList &lockPatterns = Tebik::lockFlagPatterns;
//! The items whose value must lie inside their recommended range.
inline const Tebik::TIBAList &recommendedRangePatterns = Tebik::devPresetValidationPatterns;

//! /context/device-type-id as int; 0 when the context gives no value.
int deviceTypeId(const Tebik::DPreset &preset);
//! /context/required-hw-features; 0 when absent.
quint32 requiredHwFeatures(const Tebik::DPreset &preset);
//! Bit of requiredHwFeatures that allows single-sample delays and the larger FIRs.
constexpr quint32 hwFeatureFineDelayAndLargeFir = 0x100;
//! The amplifier model of /context/amplifier-characteristic; null without one.
const Tebik::AmplifierCharacteristic *amplifierCharacteristic(const Tebik::DPreset &preset);

//! The crossover between outputs i (lower band) and j:
//! /device/output[i]/crossover-fir/<tag>[1], then /device/output[j]/crossover-fir/<tag>[0].
Tebik::TIBAList crossoverEdgePatterns(const QString &tag, int i, int j);

//! Values of the matched items as int through the meta-type system (an enumeration gives its number).
QList<int> childEnumValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns);
//! Values of the matched items through QVariant::toInt.
QList<int> childIntValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns);
//! Values of the matched items as unsigned 8-bit numbers.
QList<quint8> childByteValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns);

//! /context/available-inputs as input type numbers; empty when the context has none.
QList<int> availableInputs(const Tebik::DPreset &preset);
//! A list of input types (as the context holds it, or a list of numbers) as numbers.
QList<int> inputTypeList(const QVariant &value);

//! /context/allowed-brand-ids (a set or list of texts); empty when the context has none.
QSet<QString> allowedBrandIds(const Tebik::DPreset &preset);

//! The integer value of a variant, enumeration types included.
int enumValueOf(const QVariant &value);

} // namespace Tebil
