#include "tebil/devicesui/devicesuiregistration.h"

#include "tebil/devices/devicemanager.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"

namespace Tebil {

void registerDevicesuiLibrary()
{
    static const bool registered = [] {
        DeviceManager::setUserPresetModelMaker([](SyncManagerBase *manager, const Tebik::DeviceConfigRepo *configRepo,
                                                  PresetFinderFactory *finderFactory, QObject *parent) {
            return new DeviceUserPresetModel(manager, configRepo, finderFactory, parent);
        });
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebil
