/*
 * Derives what a controller window shows from the controller's states: the lamp, the changes to
 * the glass overlay and the detailed status text. Lamp and overlay first ask whether the
 * definition is usable and only then look at the value state, so a value state has no effect while
 * the definition is, for instance, inconsistent. The functions return descriptions and touch no
 * widget; applying them is left to the caller. The detailed text is put together from the syncer's
 * definition and its set of devices.
 */
#include "tebil/cus/cusconwindowstates.h"

#include "tebil/cus/cusconstatus.h"
#include "tebil/cus/devicesyncer.h"

#include "tebik/device/device.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/preset/util/keeptogether.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

// The same three states that canOpenController accepts, here without its demand for a device. Lamp
// and overlay both rely on this test, so a state added here changes the two together.
bool hasUsableDefinition(DefinitionState state)
{
    return state == DefinitionState::CtlsComplete || state == DefinitionState::Complete
           || state == DefinitionState::PartiallyOffline;
}

SyncLedLook solid(SyncLedLook::Colour colour, const char *toolTip)
{
    return {SyncLedLook::Kind::Solid, colour, QString::fromLatin1(toolTip)};
}

QString overlayText(const char *text)
{
    return QCoreApplication::translate("CusConGlassOverlay", text);
}

// With the default of -1 translate() leaves "%n" alone; a count of 0 or more is filled in and
// picks the plural form.
QString statusText(const char *text, int n = -1)
{
    return QCoreApplication::translate("CusConDetailedStatusDisplay", text, nullptr, n);
}

// Takes its list by value because it sorts it. The devices come from a QSet, whose order is
// arbitrary; sorting by unique id keeps the list steady from one call to the next.
QString deviceList(QList<const Tebik::Device *> devices)
{
    std::sort(devices.begin(), devices.end(),
              [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); });
    QStringList items;
    // The status box wraps each device's identity: its firmware goes to a new line with the type before it.
    for (const Tebik::Device *device : devices)
        items.append(Tebik::lastWordsKeptTogether(device->identityString()).toHtmlEscaped());
    return Tebik::htmlList(items);
}

} // namespace

SyncLedLook syncLedLook(const AbstractCusCon *cusCon)
{
    if (!cusCon)
        return solid(SyncLedLook::Colour::MeterBackground, "No Connection");
    return syncLedLook(cusCon->state(), cusCon->valueState());
}

SyncLedLook syncLedLook(DefinitionState definitionState, ValueState valueState)
{
    using Colour = SyncLedLook::Colour;
    // Has to come before the usability test: Offline is not a usable state either and would
    // otherwise be shown as "Unusable State".
    if (definitionState == DefinitionState::Offline)
        return solid(Colour::OutOfSync, "Offline");
    if (!hasUsableDefinition(definitionState))
        return solid(Colour::MeterBackground, "Unusable State");
    // False for both CtlsComplete and PartiallyOffline, so a controller still waiting for a
    // device's block is also described as partially offline.
    const bool complete = definitionState == DefinitionState::Complete;
    switch (valueState) {
    case ValueState::InSyncConflict:
        return {SyncLedLook::Kind::Pulse, Colour::OutOfSync, QStringLiteral("Device State Conflict")};
    case ValueState::OutOfSync:
        return solid(Colour::OutOfSync, complete ? "Out of Sync" : "Out of Sync / Partially Offline");
    case ValueState::Syncing:
    case ValueState::CmdsQueued:
        if (complete)
            return solid(Colour::Syncing, "Synchronizing...");
        return {SyncLedLook::Kind::Split, Colour::Syncing, QStringLiteral("Synchronizing / Partially Offline")};
    case ValueState::InSync:
        if (complete)
            return solid(Colour::InSync, "In Sync");
        return {SyncLedLook::Kind::Split, Colour::InSync, QStringLiteral("In Sync / Partially Offline")};
    }
    // Reached only with a value outside the enumeration; the default look has the kind Unchanged,
    // which leaves the lamp as it is.
    return {};
}

SyncOverlayChange syncOverlayChange(DefinitionState definitionState, ValueState valueState,
                                    SyncLossReason lossReason)
{
    // Every member starts without a value. A branch sets only what it means to change, and
    // whatever it leaves out keeps its present look in the overlay.
    SyncOverlayChange change;
    if (hasUsableDefinition(definitionState)) {
        switch (valueState) {
        case ValueState::OutOfSync:
            change.active = true;
            change.message = lossReason == SyncLossReason::UnreadableFormat
                                 ? overlayText("CusCon cannot be Loaded:\nIncompatible Format")
                                 : overlayText("Software lost Synchronization with Devices");
            change.buttonVisible = true;
            change.buttonEnabled = true;
            change.buttonText = overlayText("Synchronize");
            break;
        case ValueState::Syncing:
            // active is left unset on purpose of the step-by-step change: an overlay raised by
            // OutOfSync stays up with the new message while values are read, and one that is down
            // stays down. The button keeps its text and is only disabled.
            change.message = overlayText("Synchronizing...");
            change.buttonVisible = true;
            change.buttonEnabled = false;
            break;
        case ValueState::InSync:
        case ValueState::CmdsQueued:
            // Local changes waiting to be sent count as synchronised here, so editing a control
            // does not raise the overlay. Message and button text are left over from before.
            change.active = false;
            change.buttonVisible = true;
            break;
        case ValueState::InSyncConflict:
            change.active = true;
            change.message = overlayText("Values are in Conflict among Devices");
            change.buttonVisible = true;
            change.buttonEnabled = true;
            change.buttonText = overlayText("Resolve Conflict");
            break;
        }
        return change;
    }
    // None of these states sets active, so the overlay stays raised or lowered as it was and only
    // its message and button change.
    switch (definitionState) {
    case DefinitionState::Inconsistent:
        change.message = overlayText("Controller is out of order");
        change.buttonVisible = false;
        break;
    case DefinitionState::Offline:
        change.message = overlayText("All devices belonging to this Controller are offline");
        change.buttonVisible = true;
        change.buttonEnabled = false;
        change.buttonText = overlayText("Synchronize");
        break;
    case DefinitionState::BeingErased:
    case DefinitionState::Erased:
        change.message = overlayText("Controller is being erased...");
        change.buttonVisible = false;
        break;
    // Empty ends here and changes nothing; the usable states have already returned above.
    default:
        break;
    }
    return change;
}

QString detailedStatusText(const DeviceSyncer &syncer)
{
    const DefinitionState state = syncer.state();
    const int involved = syncer.definition().nDevicesInvolved;
    QString text = statusText("<h2>Status: %1</h2>")
                       .arg(definitionStateText(state, involved, syncer.onlineDeviceCount()));
    // One local set serves all uses below, so that begin() and end() belong to the same container.
    const QSet<Tebik::Device *> devices = syncer.devices();
    if (state == DefinitionState::Inconsistent) {
        text += statusText("<p>The following devices claim to be part of the CusCon:</p>");
        text += deviceList(QList<const Tebik::Device *>(devices.begin(), devices.end()));
        text += statusText("<p><b>The controller is in an inconsistent state which currently cannot be repaired by "
                           "this software. The only option is to delete and rebuild it.</b></p>");
        return text;
    }
    QList<const Tebik::Device *> online;
    QList<const Tebik::Device *> offline;
    // A device with only some of its components online is listed as offline, in line with the
    // strict meaning of a ready device in the headline.
    for (const Tebik::Device *device : devices)
        (device->allComponentsOnline() ? online : offline).append(device);
    if (!online.isEmpty())
        text += statusText("<p>The following devices are found <b>online</b>:</p>") + deviceList(online);
    if (!offline.isEmpty())
        text += statusText("<p>The following devices are <b>offline</b>:</p>") + deviceList(offline);
    // The definition may name more devices than have been found: 3 involved and 2 in the set leave
    // 1 to report. Zero or a negative difference adds no paragraph.
    const int unknown = involved - int(devices.size());
    if (unknown > 0)
        text += statusText("<p><b>%n Device(s)</b> could not be identified yet.</p>", unknown);
    return text;
}

} // namespace Cus
} // namespace Tebil
