#pragma once

#include <QObject>

namespace Tebil {
namespace Dad {
Q_NAMESPACE

//! How a speaker definition archive relates to the installed definitions.
enum DsdFileState {
    Okay = 0, //!< no definition with the archive's DSD id is installed
    FileNotFound = 1,
    Unreadable = 2,
    Incompatible = 3,
    ReplacesOlderVersion = 4,
    ReplacesEqualVersion = 5,
    ReplacesNewerVersion = 6,
};
Q_ENUM_NS(DsdFileState)

//! A device's factory preset library compared with the one the application carries.
enum PresetLibState {
    PLUpToDate = 0,
    UpdateAvailable = 1,
    NewerThanApp = 2,
    NoLibInstalled = 3,
    NoVersionReported = 4,
    DeviceModelNoLib = 5,
    AppHasNoLib = 6,
    NoPhysicalDevice = 7,
};
Q_ENUM_NS(PresetLibState)

} // namespace Dad
} // namespace Tebil
