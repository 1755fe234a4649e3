#include "tebik/preset/presetregistration.h"

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/signal/eqtype.h"
#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/signal/routingitem.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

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
