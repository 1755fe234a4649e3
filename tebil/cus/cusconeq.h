#pragma once
// What custom controllers do to the EQ of a device channel: default EQs,
// the channels controls can connect to, and the bands, filter and band count
// that the installed controllers place on one channel.

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/device/cuscon/cusconctldefinition.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <QList>

#include <memory>
#include <vector>

namespace Tebik {
class Device;
class SerialFilter;
} // namespace Tebik

namespace Tebil {
namespace Cus {

class Manager;

/*!
 * n active Bell bands (quality 0.7, gain 0) from 100 Hz to 10 kHz, evenly
 * spaced on a logarithmic axis and rounded to two significant digits; a
 * single band sits at 1 kHz. 0 (or less) gives a set, empty band list.
 */
Tebik::CusConEqValue defaultEqValue(int nBands);

/*!
 * The channels of the device that controls can connect to: inputs 0 to 3,
 * then the outputs of the device type (4 for type 154, 6 for the
 * second-generation amplifier types, none otherwise). Empty for no device.
 * The control kind does not change the answer.
 */
QList<Tebik::TIAddr> channelAddresses(const Tebik::Device *device, Tebik::CusConCtlType kind);

/*!
 * The bands that the device's controllers place on the channel, in the order
 * of the device's list and of the controls, a control connected m times
 * contributing m times; bands of a bypassed controller or control are
 * inactive. Empty as soon as one controller has no values for the device.
 */
QList<Tebik::EqBand> eqBandsOnChannel(const Manager *manager, const Tebik::Device *device,
                                      const Tebik::TIAddr &channel);

//! The active bands of eqBandsOnChannel as one chain on the standard grid; null without bands.
std::unique_ptr<Tebik::SerialFilter> eqFilterOnChannel(const Manager *manager, const Tebik::Device *device,
                                                       const Tebik::TIAddr &channel);

//! The bands the device's controllers book on the channel, by the default EQs of their controls.
int usedEqBands(const Manager *manager, const Tebik::Device *device, const Tebik::TIAddr &channel);

//! usedEqBands over one list of controls.
int eqBandsInControls(const std::vector<Tebik::CusConCtlDefinition> &controls, const Tebik::Device *device,
                      const Tebik::TIAddr &channel);

} // namespace Cus
} // namespace Tebil
