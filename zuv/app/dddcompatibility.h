#pragma once

#include "tebik/preset/device/devicetypeid.h"

#include <QString>
#include <QStringList>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class DbManager;
class ProjectSettings;
} // namespace Tebil

namespace Zuv::Man {

//! What a device definition data file says about the model it is made for.
struct DddIdentity
{
    //! Vendor 255, type 0 and no model id when the file has no settings row.
    Tebik::DeviceSpecMini id;
    QString modelName;
    quint32 requiredFeatures = 0;
    bool fullUserSelectionMode = false;

    static DddIdentity of(const Tebil::ProjectSettings *settings);
};

//! The verdict on offering a DDD to one device.
struct DddCompatibility
{
    bool typeMatch = false;
    bool identityOk = false;
    //! Feature bits the DDD requires and the device lacks.
    quint32 missingFeatures = 0;

    bool isCompatible() const { return typeMatch && identityOk && missingFeatures == 0; }
    //! The HTML lines that explain a refusal; the model names go in escaped.
    QStringList reasons(const Tebik::Device *device, const DddIdentity &ddd) const;
};

DddCompatibility checkDddCompatibility(const Tebik::Device *device, const DddIdentity &ddd);

/*!
 * Whether the device's firmware can take a project: devices of configuration
 * type 6500 need 1.2.0.0 for a DDD in full user selection mode and, apart
 * from type 154, 1.0.0.5 otherwise.
 */
bool hasFirmwareForProject(const Tebik::Device *device, bool fullUserSelectionMode);

//! 32 binary digits, the most significant bit first.
QString featureBits(quint32 word);

} // namespace Zuv::Man
