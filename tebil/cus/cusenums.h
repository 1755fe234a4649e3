#pragma once

#include <QObject>

namespace Tebil {
namespace Cus {
Q_NAMESPACE

//! The state of a custom controller's definition across its devices.
enum class DefinitionState {
    Empty = 0,            //!< a device is online, but no control definition is known yet
    CtlsComplete = 1,     //!< controls known, not every involved device has contributed its block
    Inconsistent = 2,     //!< the devices' definition blocks contradict each other
    Complete = 3,         //!< definition complete and every device online
    PartiallyOffline = 4, //!< definition complete, some devices offline
    Offline = 5,          //!< no device of the controller is online
    BeingErased = 6,      //!< erase requests are in flight
    Erased = 7,           //!< removed from all its devices; final
};
Q_ENUM_NS(DefinitionState)

//! The state of the values, per device and combined over a controller.
enum class ValueState {
    OutOfSync = 0,      //!< not read yet, lost, or known to differ
    Syncing = 1,        //!< being read from the device
    InSync = 2,         //!< read or confirmed; combined: every online device, without conflict
    InSyncConflict = 3, //!< all devices answered with differing values (combined only)
    CmdsQueued = 4,     //!< local changes waiting to be sent or in flight
};
Q_ENUM_NS(ValueState)

//! Why values are out of sync.
enum class SyncLossReason {
    Unknown = 0,
    UnreadableFormat = 1, //!< the answer to a value read could not be processed
};
Q_ENUM_NS(SyncLossReason)

} // namespace Cus
} // namespace Tebil
