#pragma once

#include <QMetaType>

namespace Tebil {

/*!
 * Why a write or preset operation of the amplifier sync manager failed. The
 * values are fixed: the main window chooses its message by them.
 */
enum SyncFail {
    SelectInput = 0,
    SetName = 1,
    SendMasterGain = 2,
    UploadUserPreset = 3,
    UploadImportedPreset = 4,
    ObtainBasePreset = 5,
    RecallPreset = 6,
    RecallNewPreset = 7,
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::SyncFail)
