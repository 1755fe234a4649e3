// Messages to a simulated amplifier, one conversation per input: records in
// pairs, the first of a pair being byte 0 the message type, byte 1 bit 0 the
// REQ flag and the header payload after them, the second the block data.
// Every message is answered or refused with a status; the description keeps
// its three entries and the device keeps a live preset.

#include "fuzzsupport.h"
#include "mockmessagefuzz.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

using namespace Tebik;

namespace {

constexpr quint32 Uid = 0xFFFF0000u;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QList<QByteArray> parts = ZuvFuzz::records(data, size);
    if (parts.isEmpty())
        return 0;

    DeviceData deviceData;
    DeviceData::Block block{};
    block[0] = 176;
    deviceData.append(block);
    const DeviceSpecMini typeId(4, DeviceTypeId(176), {1});
    Tebil::Amp2MockDevice device(deviceData, &ZuvFuzz::repository(), typeId, Uid);
    device.setLivePreset(*Tebil::createDefaultPresetForType(&ZuvFuzz::repository(), typeId));

    for (int i = 0; i < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            continue;
        const QByteArray blockData = i + 1 < parts.size() ? parts.at(i + 1) : QByteArray();
        try {
            const MockDevice::Reply reply = device.handleMessage(ZuvFuzz::mockRequest(parts.at(i), blockData));
            ZuvFuzz::check(reply.header && reply.header->testFlag(BasicHeader::RES), "a reply is marked as such");
            ZuvFuzz::check(reply.header->uniqueId() == Uid, "a reply carries the device's id");
        } catch (const MockDeviceError &e) {
            ZuvFuzz::check(e.code() >= 1 && e.code() <= 5, "a refusal carries a known status");
        } catch (const Tebik::Exception &) {
            // Answered INTERNAL by the communicator.
        }
        const QByteArray blob = device.descriptionEntries().value(0);
        ZuvFuzz::check(blob.size() == 126 && blob.at(0) == 4 && blob.at(50) == 5 && blob.at(116) == 9,
                       "the description keeps its entries");
    }
    return 0;
}
