#pragma once

#include "tebik/binpreset/cuscon/cusconvalue.h"

#include <QString>

namespace Tebik {
class Device;
class TIAddr;
} // namespace Tebik

namespace Tebil {
namespace Cus {

/*!
 * A control value for tables, conflict lists and logs, e.g. "-3.0 dB",
 * "Mute (-3.0 dB)", "96 smp (192 kHz)", "Mute On", one EQ band per line,
 * all inside "Bypass [...]" when bypassed; "?" for a kind without a text.
 */
QString valueText(const Tebik::CusConValue &value);

//! "Input 3" or "Output 1" for a channel address of two elements, else the address's text form.
QString addressText(const Tebik::TIAddr &address);

//! The device's name, or "ID 0x0000002a (not found)" when there is no device.
QString deviceText(const Tebik::Device *device, quint32 uniqueId);

} // namespace Cus
} // namespace Tebil
