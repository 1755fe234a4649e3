#pragma once

#include "tebil/cus/cusenums.h"
#include "tebil/cus/cusstyle.h"

#include <QString>

namespace Tebil {
namespace Cus {

/*!
 * The status of a controller as the overview of all controllers shows it:
 * devicesInvolved is the definition's number of devices, devicesReady the
 * number of its devices that are wholly online. Translated in the
 * Tebil::Cus::DeviceSyncer context; empty for a value outside the enumeration.
 */
QString definitionStateText(DefinitionState state, int devicesInvolved, int devicesReady);
//! Weak for states without working devices, semi-alert while incomplete, alert when inconsistent.
TextTone definitionStateTone(DefinitionState state);
//! Whether the controller window can be opened: a usable definition and at least one device.
bool canOpenController(DefinitionState state, bool hasDevices);
//! Whether the definition is known well enough to be cloned, offline devices included.
bool canCloneForEditing(DefinitionState state);

} // namespace Cus
} // namespace Tebil
