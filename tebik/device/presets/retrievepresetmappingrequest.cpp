#include "tebik/device/presets/retrievepresetmappingrequest.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

namespace Tebik {

namespace {

constexpr int MappingSelector = 1;
constexpr int HeaderWordSize = 4;
constexpr int EntrySize = int(sizeof(PresetMappingEntry));

} // namespace

RetrievePresetMappingRequest::RetrievePresetMappingRequest(Device *device)
    : DeviceRequest(device)
{
}

RetrievePresetMappingRequest::~RetrievePresetMappingRequest() = default;

QList<DeviceCommand> RetrievePresetMappingRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return factory->retrieveList(MappingSelector);
}

void RetrievePresetMappingRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray blockData)
{
    if (blockData.size() < HeaderWordSize) {
        fail(Error);
        return;
    }
    const quint8 crtFlags = quint8(blockData.at(0));
    if (!checkCrtFlags(&crtFlags, {}))
        return;
    blockData.remove(0, HeaderWordSize);
    // A remainder shorter than one entry is not an entry.
    while (blockData.size() >= EntrySize)
        mEntries.append(splitOff<PresetMappingEntry>(blockData));
    finish();
}

} // namespace Tebik
