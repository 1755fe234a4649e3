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

//! The kind of a scenario device (column "category" of table "device").
enum DeviceCategory {
    Amplifier = 0,
    SpeakerSystem = 1,
    VirtualMatrix = 2,
    SpeakerGroup = 3,
    Amplifier2 = 4,
};
Q_ENUM_NS(DeviceCategory)

//! Whether a device's filters match its setup (column "filter_state" of table "dsp").
enum FilterState {
    Uninitialized = -1,
    Off = 0,
    UpToDate = 1,
    NeedRecompute = 2,
    NotReproducible = 3,
    OldAlgorithm = 100,
    NewAlgorithm = 101,
};
Q_ENUM_NS(FilterState)

//! How a scenario device and the physical device carrying its unique id stand to each other.
enum SyncState {
    Unmapped = 0,
    Offline = 1,
    Inconsistent = 2,
    Communicating = 3,
    ReadyToSync = 4,
    Syncing = 5,
    InSync = 6,
    SyncLost = 7,
};
Q_ENUM_NS(SyncState)

//! How the plan and side views take the mouse: plain, moving, reshaping or selecting objects.
enum UiMode {
    Default = 0,
    Move = 1,
    Modify = 2,
    Select = 3,
};
Q_ENUM_NS(UiMode)

} // namespace Dad
} // namespace Tebil
