#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QString>

// Small reads of preset values that many callers share.
namespace Tebik {

class DPreset;

//! The value at the address as an int (0 when it is no number); \a defaultValue
//! when the address is empty or the preset does not contain it.
int intValueAt(const DPreset &preset, const TIAddr &address, int defaultValue);
//! The value at the address as a bool; \a defaultValue when the preset is
//! null, the address empty or not in the preset.
bool boolValueAt(const DPreset *preset, const TIAddr &address, bool defaultValue);
//! The text at /device/name.
QString deviceNameOf(const DPreset &preset);

} // namespace Tebik
