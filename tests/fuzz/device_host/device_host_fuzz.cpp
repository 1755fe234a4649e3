// Datagrams to the device host, one conversation per input: each record is
// one datagram from the application's side (discovery, commands, block
// packets of transfers in either direction). Whatever arrives, everything
// the host sends is a whole protocol-2 message of its device: a reply, a
// block packet or a notification.

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdevicehost.h"

using namespace Tebik;

namespace {

constexpr quint32 Uid = 0xFFFF0150u;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QList<QByteArray> datagrams = ZuvFuzz::records(data, size);
    if (datagrams.isEmpty())
        return 0;

    DeviceData::Block block{};
    block[0] = 176;
    const DeviceSpecMini typeId(4, DeviceTypeId(176), {1});
    Tebil::Amp2MockDevice device(DeviceData(QList<DeviceData::Block>{block}), &ZuvFuzz::repository(), typeId, Uid);
    device.setLivePreset(*Tebil::createDefaultPresetForType(&ZuvFuzz::repository(), typeId));

    Tebil::MockDeviceHost host;
    host.addComponent(&device);
    host.setSender([](const QByteArray &sent) {
        ZuvFuzz::check(sent.size() >= BasicHeader::HeadSize && sent.at(1) == 1, "a whole protocol-2 message");
        const BasicHeader header(sent);
        ZuvFuzz::check(header.uniqueId() == Uid, "the device's own id");
        ZuvFuzz::check(header.testFlag(BasicHeader::RES) || header.testFlag(BasicHeader::NTF) || header.type() == 10,
                       "a reply, a block packet or a notification");
    });
    for (const QByteArray &datagram : datagrams)
        host.receiveDatagram(datagram);
    return 0;
}
