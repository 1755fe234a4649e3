// A protocol-1 device answering a block command: the first record chooses
// the command (a read, or a write of some bytes), every further record is a
// datagram from the device, fed as the exchanger feeds received datagrams.

#include "fuzzsupport.h"

#include "tebik/protocol/transport/abstractdataexchanger.h"
#include "tebik/protocol/v1/dataexchangerprotocol.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include <QHostAddress>
#include <QtEndian>

using namespace Tebik;

namespace {

class SinkExchanger : public AbstractDataExchanger
{
public:
    bool sendDatagram(AbstractDEProtocol *, const QByteArray &) override { return true; }
    bool canSend(AbstractDEProtocol *) override { return true; }
    void reportSent(const DeviceCommand &) override {}
    void reportTimeout(const DeviceCommand &) override {}
    void prepareSend(AbstractDEProtocol *, const DeviceCommand &) override {}
};

constexpr quint16 kStatusRequest = 0x0001;
constexpr quint16 kStatusBlockStart = 0x0004;
// Fixed, so that an input means the same in every run.
constexpr quint16 kSeq = 0x0101;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QList<QByteArray> parts = ZuvFuzz::records(data, size);
    if (parts.isEmpty() || parts.first().isEmpty())
        return 0;
    const QByteArray &setup = parts.first();
    const bool request = (quint8(setup.at(0)) & 1) != 0;
    // A write sends the rest of the set-up record, cut to what one transfer can carry.
    const QByteArray blockData = request ? QByteArray() : setup.mid(1, 64 * 504);

    SinkExchanger exchanger;
    DataExchangerProtocol protocol(&exchanger);
    QByteArray body = V1CommandHeader::makeBody(0x10, quint16(kStatusBlockStart | (request ? kStatusRequest : 0)),
                                                quint16(blockData.size()));
    qToLittleEndian<quint16>(kSeq, body.data() + 10);
    DeviceCommand cmd(QHostAddress(QStringLiteral("127.0.0.1")), AbstractHeaderPtr(new V1CommandHeader(body)),
                      blockData);
    cmd.timeoutMs = 60000;
    cmd.blockTimeoutMs = 60000;
    protocol.enqueue(cmd);
    for (int i = 1; i < parts.size(); ++i)
        protocol.onDatagram(parts.at(i));
    protocol.stopOnlineMonitoring();
    return 0;
}
