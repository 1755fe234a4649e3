#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QObject>
#include <QVariant>

namespace Tebik {

/*!
 * Device-dependent values of the presets of one device, answered for the
 * addresses whose first element is "context". Shared (std::shared_ptr) by all
 * presets of a device; its device type id selects the device preset limits.
 */
class PresetContext : public QObject
{
    Q_OBJECT

public:
    PresetContext();
    ~PresetContext() override;

    virtual QVariant value(const TIAddr &address) const = 0;
    //! Whether the context answers the address; a preset's contains() relies on it.
    virtual bool hasValue(const TIAddr &address) const = 0;
    //! The device type of the presets of this context; the empty id when no device is known.
    virtual DeviceSpecMini deviceTypeId() const = 0;

Q_SIGNALS:
    void valueChanged(Tebik::TIAddr address);
};

} // namespace Tebik
