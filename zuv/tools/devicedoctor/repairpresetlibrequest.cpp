/*
 * Turns a list of preset removals into erase requests followed by one list read, hands them to the
 * sequential base class, and finishes when the last of them has finished.
 */
#include "repairpresetlibrequest.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"

namespace Zuv::Sui {

namespace {

constexpr quint8 AllComponents = 255;
//! The single list read at the end replaces the syncer's re-read after each erase.
constexpr bool DeferRefresh = true;

} // namespace

RepairPresetLibRequest::RepairPresetLibRequest(Tebik::PresetListSyncer *syncer, const QList<PresetRemoval> &removals)
    : mRemovals(removals)
{
    QList<Tebik::AbstractRequest *> requests;
    for (const PresetRemoval &removal : removals) {
        // No components means one request addressed to all of them; {0, 2} means two requests, one
        // for each component.
        if (removal.components.isEmpty()) {
            requests.append(syncer->createPresetSlotRequest(removal.index, DeferRefresh, AllComponents));
            continue;
        }
        for (int component : removal.components)
            requests.append(syncer->createPresetSlotRequest(removal.index, DeferRefresh, quint8(component)));
    }
    requests.append(syncer->retrievePresetList());
    mSubRequestCount = requests.size();
    // The list read is already in the list, so the size is at least 1. Two erases and the read
    // weigh a third each.
    const double weight = 1.0 / requests.size();
    for (Tebik::AbstractRequest *request : qAsConst(requests))
        addRequest(request, weight);
}

RepairPresetLibRequest::~RepairPresetLibRequest() = default;

void RepairPresetLibRequest::start()
{
    // Runs after each sub-request, and the isDone check keeps finishNow from being called again.
    if (!isDone() && isFinished())
        finishNow();
}

void RepairPresetLibRequest::subRequestFinished(Tebik::AbstractRequest *)
{
    start();
}

} // namespace Zuv::Sui
