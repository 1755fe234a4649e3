/*
 * Works out how far a multi-step library request has come and starts the erase and data-write
 * commands such a request is made of. Both starters hand back a request that is already running.
 */
#include "tebil/devices/libraryrequestphase.h"

#include "tebik/device/device.h"

namespace Tebil {

int libraryRequestPhase(const RequestGroups &groups, const QPointer<Tebik::AbstractRequest> &listRefresh)
{
    // With three groups the result is 0 to 2 while a child is unfinished, 3 during the list
    // retrieval and 4 after it. A deleted child leaves a null pointer and counts as done.
    for (int phase = 0; phase < groups.size(); ++phase) {
        for (const QPointer<Tebik::AbstractRequest> &child : groups.at(phase)) {
            if (child && !child->isFinished())
                return phase;
        }
    }
    if (listRefresh && !listRefresh->isFinished())
        return int(groups.size());
    return int(groups.size()) + 1;
}

Tebik::SimpleCommandRequest *startEraseCommand(Tebik::Device *device, int eraseFlags)
{
    // Not Device::createEraseRequest: that one reads the list again by itself,
    // and the library requests read it once, at their end.
    auto *request = new Tebik::SimpleCommandRequest(
        device, [eraseFlags](const Tebik::AbstractDeviceCommandFactory *factory) { return factory->erase(eraseFlags); });
    request->setTimeout(Tebik::Device::EraseTimeoutMs);
    request->start();
    return request;
}

Tebik::SimpleCommandRequest *startLibraryDataWrite(Tebik::Device *device, quint8 component, const QByteArray &data,
                                                   const Tebik::AbstractDeviceCommandFactory::ListPrefix &prefix,
                                                   bool mapping)
{
    // The lambda holds copies, so it does not depend on the caller's arguments staying alive.
    auto *request = new Tebik::SimpleCommandRequest(
        device, [component, data, prefix, mapping](const Tebik::AbstractDeviceCommandFactory *factory) {
            return factory->uploadListData(component, data, prefix, mapping);
        });
    request->start();
    return request;
}

} // namespace Tebil
