#pragma once

#include <QByteArrayList>

class QWidget;

namespace Tebik {
class DeviceData;
} // namespace Tebik

namespace Tebil {
class SyncManagerBase;
} // namespace Tebil

namespace Zuv::Sui {

/*!
 * The maker of controller windows, as far as the device table and the main
 * window ask it: whether a device has a controller window at all, and the
 * input configuration of a device. The window factory of the line controller
 * implements it.
 */
class AbstractConWindowFactory
{
public:
    virtual ~AbstractConWindowFactory() = default;

    //! The factory opens input configurations; without it the device table offers none.
    virtual bool offersInputConfiguration() const { return false; }
    //! Opens the input configuration of the device behind the sync manager; by default nothing opens.
    virtual void openInputConfiguration(Tebil::SyncManagerBase *syncManager, QWidget *parent)
    {
        Q_UNUSED(syncManager)
        Q_UNUSED(parent)
    }

    //! A controller window exists for the device.
    virtual bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const = 0;
};

} // namespace Zuv::Sui
