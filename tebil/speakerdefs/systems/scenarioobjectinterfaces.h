#pragma once

// What code below the scenario library needs of its device and user-preset
// objects. The scenario's device objects, device specifications and user
// presets implement these next to their persistent-object base.

#include "tebil/speakerdefs/systems/deviceidentity.h"

namespace Tebil {

//! A scenario device or device specification: what it is.
class DeviceSpecificationInterface
{
public:
    virtual ~DeviceSpecificationInterface();
    virtual DeviceIdentity deviceIdentity() const = 0;
};

//! A device of the scenario.
class DeviceObjectInterface : public DeviceSpecificationInterface
{
public:
    //! dsp.device_type_id of the device row; 0 when it is NULL.
    virtual int deviceTypeId() const = 0;
};

/*!
 * A user preset kept in the scenario: a persistent object whose column 1 is
 * its name and whose column 3 refers to the device specification it was made
 * for.
 */
class PresetObjectInterface
{
public:
    virtual ~PresetObjectInterface();
    //! The specification whose id stands in column 3; null when that is NULL or no object has the id.
    virtual const DeviceSpecificationInterface *referencedSpecification() const = 0;
};

/*!
 * The devices of the open scenario as the definition libraries ask about
 * them: a definition that a device uses cannot be uninstalled.
 */
class DeviceTypeUsageInterface
{
public:
    virtual ~DeviceTypeUsageInterface();
    //! Whether a device of the scenario has exactly this type id text.
    virtual bool hasDeviceWithTypeIdText(const QString &typeIdText) const = 0;
};

//! Equal in everything but the part a comparison of device kinds leaves out; a NaN angle never matches.
bool sameDeviceKind(const DeviceIdentity &a, const DeviceIdentity &b);

} // namespace Tebil
