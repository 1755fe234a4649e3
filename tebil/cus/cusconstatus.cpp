#include "tebil/cus/cusconstatus.h"

#include <QCoreApplication>

namespace Tebil {
namespace Cus {

namespace {
const char *const SyncerContext = "Tebil::Cus::DeviceSyncer";
} // namespace

QString definitionStateText(DefinitionState state, int devicesInvolved, int devicesReady)
{
    switch (state) {
    case DefinitionState::Empty:
        return QCoreApplication::translate(SyncerContext, "Empty");
    case DefinitionState::CtlsComplete:
    case DefinitionState::PartiallyOffline:
        return QCoreApplication::translate(SyncerContext, "%1 of %n Device(s) Ready", nullptr, devicesInvolved)
            .arg(devicesReady);
    case DefinitionState::Inconsistent:
        return QCoreApplication::translate(SyncerContext, "Definition Inconsistent");
    case DefinitionState::Complete:
        return QCoreApplication::translate(SyncerContext, "Ready (%n Device(s))", nullptr, devicesInvolved);
    case DefinitionState::Offline:
        return QCoreApplication::translate(SyncerContext, "Offline");
    case DefinitionState::BeingErased:
        return QCoreApplication::translate(SyncerContext, "Being Erased");
    case DefinitionState::Erased:
        return QCoreApplication::translate(SyncerContext, "Deleted");
    }
    return QString();
}

TextTone definitionStateTone(DefinitionState state)
{
    switch (state) {
    case DefinitionState::Empty:
    case DefinitionState::Offline:
    case DefinitionState::BeingErased:
    case DefinitionState::Erased:
        return TextTone::Weak;
    case DefinitionState::CtlsComplete:
    case DefinitionState::PartiallyOffline:
        return TextTone::SemiAlert;
    case DefinitionState::Inconsistent:
        return TextTone::Alert;
    case DefinitionState::Complete:
        return TextTone::Plain;
    }
    return TextTone::Plain;
}

bool canOpenController(DefinitionState state, bool hasDevices)
{
    const bool usable = state == DefinitionState::CtlsComplete || state == DefinitionState::Complete
                        || state == DefinitionState::PartiallyOffline;
    return usable && hasDevices;
}

bool canCloneForEditing(DefinitionState state)
{
    return state == DefinitionState::CtlsComplete || state == DefinitionState::Complete
           || state == DefinitionState::PartiallyOffline || state == DefinitionState::Offline;
}

} // namespace Cus
} // namespace Tebil
