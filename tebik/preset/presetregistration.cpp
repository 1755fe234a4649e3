#include "tebik/preset/presetregistration.h"

#include "tebik/preset/changetype.h"
#include "tebik/preset/devicedata.h"
#include "tebik/preset/devicetypeid.h"
#include "tebik/preset/eqtype.h"
#include "tebik/preset/firmwareversionnumber.h"
#include "tebik/preset/inputtype.h"
#include "tebik/preset/routingitem.h"
#include "tebik/preset/tiaddr.h"
#include "tebik/preset/treeitem.h"
#include "tebik/preset/treeitemdescription.h"

#include <QMetaType>

namespace Tebik {

void registerPresetLibrary()
{
    // A static object in a static library registers only when the linker
    // happens to keep its object file; this runs wherever it is called.
    static const bool registered = [] {
        qRegisterMetaType<TIAddr>("Tebik::TIAddr");
        qRegisterMetaType<DeviceData>("Tebik::DeviceData");
        qRegisterMetaType<DeviceTypeId>("Tebik::DeviceTypeId");
        qRegisterMetaType<DeviceSpecMini>("Tebik::DeviceSpecMini");
        // Also registers the sequential (and in Qt 6 the mutable) view, so that
        // "modelIds" of toVariantMap() can be iterated generically.
        qRegisterMetaType<QList<quint16>>("QList<ushort>");
        qRegisterMetaType<FirmwareVersionNumber>("Tebik::FirmwareVersionNumber");
        qRegisterMetaType<ChangeType>("Tebik::ChangeType");
        qRegisterMetaType<TreeItem *>("Tebik::TreeItem*");
        qRegisterMetaType<QList<TreeItem *>>("QList<Tebik::TreeItem*>");
        qRegisterMetaType<RoutingItem>("Tebik::RoutingItem");
        qRegisterMetaType<Eqtype>("Tebik::Eqtype");
        qRegisterMetaType<Inputtype>("Tebik::Inputtype");
        qRegisterMetaType<QList<Inputtype>>("QList<Tebik::Inputtype>");
        floatVectorTypeId();
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 6 finds the comparison operators by itself.
        QMetaType::registerComparators<TIAddr>();
        QMetaType::registerEqualsComparator<DeviceData>();
        QMetaType::registerEqualsComparator<RoutingItem>();
#endif
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebik
