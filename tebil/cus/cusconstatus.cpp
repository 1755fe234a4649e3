/*
 * Maps a controller's definition state to a status text, a text tone and two answers about what
 * may be done with it. The functions keep no state of their own: each result follows from the
 * arguments, apart from the translation installed in the application. The text and the tone are
 * chosen by separate switches over the same enumeration, so a new state has to be given a place in
 * both.
 */
#include "tebil/cus/cusconstatus.h"

#include <QCoreApplication>

namespace Tebil {
namespace Cus {

namespace {
const char *const SyncerContext = "Tebil::Cus::DeviceSyncer";

//! Without a translation "%n" fills in the number only: the singular needs a text of its own.
QString countedText(const char *one, const char *many, int n)
{
    return n == 1 ? QCoreApplication::translate(SyncerContext, one)
                  : QCoreApplication::translate(SyncerContext, many, nullptr, n);
}
} // namespace

QString definitionStateText(DefinitionState state, int devicesInvolved, int devicesReady)
{
    switch (state) {
    case DefinitionState::Empty:
        return QCoreApplication::translate(SyncerContext, "Empty");
    case DefinitionState::CtlsComplete:
    case DefinitionState::PartiallyOffline:
        // The total goes in through the plural form and the ready count through arg() afterwards:
        // 3 involved and 2 ready give "2 of 3 Devices Ready", 1 involved and 0 ready give "0 of 1
        // Device Ready".
        return countedText("%1 of 1 Device Ready", "%1 of %n Devices Ready", devicesInvolved).arg(devicesReady);
    case DefinitionState::Inconsistent:
        return QCoreApplication::translate(SyncerContext, "Definition Inconsistent");
    case DefinitionState::Complete:
        return countedText("Ready (1 Device)", "Ready (%n Devices)", devicesInvolved);
    case DefinitionState::Offline:
        return QCoreApplication::translate(SyncerContext, "Offline");
    case DefinitionState::BeingErased:
        return QCoreApplication::translate(SyncerContext, "Being Erased");
    case DefinitionState::Erased:
        return QCoreApplication::translate(SyncerContext, "Deleted");
    }
    // Reached only with a number cast to the enumeration that names none of its states.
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
    // Offline is accepted here though canOpenController refuses it; Empty, Inconsistent and the
    // two erase states are refused by both.
    return state == DefinitionState::CtlsComplete || state == DefinitionState::Complete
           || state == DefinitionState::PartiallyOffline || state == DefinitionState::Offline;
}

} // namespace Cus
} // namespace Tebil
