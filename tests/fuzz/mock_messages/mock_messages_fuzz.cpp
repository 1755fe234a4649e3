// Messages to the simulated beam-steering array and amplifier module, one
// conversation per input and device, in the records of the amp2_messages
// target: byte 0 the message type, byte 1 bit 0 the REQ flag and the header
// payload after them, then a record with the block data. Every message is
// answered or refused with a status, and the description keeps its size.

#include "fuzzsupport.h"
#include "mockmessagefuzz.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/virtualdevicespec.h"

using namespace Tebik;

namespace {

constexpr quint32 Uid = 0xFFFF0000u;

void converse(MockDevice &device, const QList<QByteArray> &parts)
{
    const int blobSize = device.descriptionEntries().value(0).size();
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
        ZuvFuzz::check(device.descriptionEntries().value(0).size() == blobSize, "the description keeps its entries");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QList<QByteArray> parts = ZuvFuzz::records(data, size);
    if (parts.isEmpty())
        return 0;

    Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&ZuvFuzz::repository());
    spec.setTypeId(DeviceSpecMini(29, DeviceTypeId(273), {1}));
    Tebil::BsaMockDevice bsa(spec, &ZuvFuzz::repository(), Uid);
    bsa.setLivePreset(*ZuvFuzz::repository().createOwnedPreset(252));
    converse(bsa, parts);

    spec.setTypeId(DeviceSpecMini(1, DeviceTypeId(140), {}));
    Tebil::HmxMockDevice hmx(spec, &ZuvFuzz::repository(), Uid);
    hmx.setLivePreset(*ZuvFuzz::repository().createOwnedPreset(6500));
    converse(hmx, parts);
    ZuvFuzz::deleteDeferred();
    return 0;
}
