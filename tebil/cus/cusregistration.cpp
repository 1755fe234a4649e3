/*
 * Registers the meta types of this library and of the device library below it, once per process.
 */
#include "tebil/cus/cusregistration.h"

#include "tebil/cus/cusenums.h"
#include "tebil/cus/cusvalueaddress.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/device/deviceregistration.h"

#include <QMetaType>

namespace Tebil {
namespace Cus {

void registerCusLibrary()
{
    // A local static is initialised exactly once, even when threads call at the same time; later
    // calls find it set and register nothing. The returned true only serves as its initial value.
    static const bool registered = [] {
        Tebik::registerDeviceLibrary();
        Tebik::registerCusConMetaTypes();
        qRegisterMetaType<DefinitionState>("Tebil::Cus::DefinitionState");
        qRegisterMetaType<ValueState>("Tebil::Cus::ValueState");
        qRegisterMetaType<SyncLossReason>("Tebil::Cus::SyncLossReason");
        qRegisterMetaType<CusValueAddress>("Tebil::Cus::CusValueAddress");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Cus
} // namespace Tebil
