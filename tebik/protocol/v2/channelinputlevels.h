#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/v2/monitoringdata.h"

#include <QList>

/*!
 * Input level and signal state of a DA channel from a device's monitoring
 * data. A channel's input type may be a sum of basic input types; each member
 * is looked up at its monitored position, which depends on the device type.
 */
namespace Tebil {

//! The basic input types an input type consists of (none for "Off").
QList<int> memberInputTypeList(int inputType);
//! Monitoring position of each member, in member order; unmonitored members left out.
QList<int> inputLevelPositions(int inputType, const Tebik::DeviceSpecMini &deviceTypeId);
//! 20 log10 of the summed linear levels at the channel's positions; minus
//! infinity without positions or for a zero sum. Positions beyond levels add 0.
double channelInputLevel(const QList<float> &levels, const Tebik::MonitoringData &monitoring,
                         const Tebik::TIAddr &channel, const Tebik::DeviceSpecMini &deviceTypeId);
//! Clipped if any position clips, else Signal if any has signal, else NoSignal
//! if any reports none, else Unavailable.
int channelInputSignalState(const Tebik::MonitoringData &monitoring, const Tebik::TIAddr &channel,
                            const Tebik::DeviceSpecMini &deviceTypeId);

} // namespace Tebil
