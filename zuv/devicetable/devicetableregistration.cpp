#include "zuv/devicetable/devicetableregistration.h"

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include <QAction>
#include <QList>
#include <QMetaType>

namespace Zuv {

void registerDevicetableLibrary()
{
    static const bool done = [] {
        // Views read the choice lists of the roles as QVariantList, which needs the
        // sequential-container conversion that registration installs.
        qRegisterMetaType<Tebik::PresetInfoList::Index>("Tebik::PresetInfoList::Index");
        qRegisterMetaType<QList<Tebik::PresetInfoList::Index>>("QList<Tebik::PresetInfoList::Index>");
        qRegisterMetaType<QList<int>>("QList<int>");
        qRegisterMetaType<QList<QAction *>>("QList<QAction*>");
        qRegisterMetaType<const Zuv::Man::ManagerDeviceEntry *>("const Zuv::Man::ManagerDeviceEntry*");
        return true;
    }();
    (void)done;
}

} // namespace Zuv
