#pragma once

#include <QByteArrayList>

namespace Tebik {
class DeviceData;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * The maker of controller windows, as far as the device table asks it:
 * whether a device has a controller window at all. The window factory of
 * the line controller implements it.
 */
class AbstractConWindowFactory
{
public:
    virtual ~AbstractConWindowFactory() = default;

    //! A controller window exists for the device.
    virtual bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const = 0;
};

} // namespace Zuv::Sui
