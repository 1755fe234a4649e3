/*
 * Makes two value types known to Qt's meta-object system by name, so that queued signals can carry
 * them.
 */
#include "tebil/designer/designerregistration.h"

#include "tebil/designer/designerpresetmodel.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QMetaType>

namespace Tebil {

void registerDesigner()
{
    qRegisterMetaType<Hmx::PresetAddr>("Hmx::PresetAddr");
    qRegisterMetaType<Tebik::DeviceTypeId>("Tebik::DeviceTypeId");
}

} // namespace Tebil
