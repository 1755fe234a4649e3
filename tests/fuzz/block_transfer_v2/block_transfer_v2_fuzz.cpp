// A protocol-2 device answering a command: the first record chooses the
// command (a read, or a write of some bytes as block data), every further
// record is a datagram from the device.

#include "fuzzsupport.h"

#include "tebik/protocol/transport/abstractdataexchanger.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include <QHostAddress>

using namespace Tebik;

namespace {

// Stands in for the network: sends are reported as successful but go nowhere, so the only replies
// are the datagrams taken from the input.
class SinkExchanger : public AbstractDataExchanger
{
public:
    bool sendDatagram(AbstractDEProtocol *, const QByteArray &) override { return true; }
    bool canSend(AbstractDEProtocol *) override { return true; }
    void reportSent(const DeviceCommand &) override {}
    void reportTimeout(const DeviceCommand &) override {}
    void prepareSend(AbstractDEProtocol *, const DeviceCommand &) override {}
};

// Fixed, so that an input whose replies carry this number fits the command in every run.
constexpr quint16 kSeq = 7;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QList<QByteArray> parts = ZuvFuzz::records(data, size);
    if (parts.isEmpty() || parts.first().isEmpty())
        return 0;
    const QByteArray &setup = parts.first();
    // Bit 0 picks the command: a set-up record 01 is a read, while 00 AA BB writes the two bytes
    // AA BB.
    const bool request = (quint8(setup.at(0)) & 1) != 0;
    const QByteArray blockData = request ? QByteArray() : setup.mid(1);

    // Declared before the protocol, which holds its address, so that it is destroyed after it.
    SinkExchanger exchanger;
    V2DataExchangerProtocol protocol(&exchanger);
    protocol.setDefaultTimeoutMs(60000);
    auto *header = new BasicHeader;
    header->initSimple(3);
    header->setSeqNumber(kSeq);
    header->setFlag(BasicHeader::EXP, true);
    header->setFlag(BasicHeader::REQ, request);
    // A write without bytes goes out as a plain command, with neither the flag nor a block size.
    if (!blockData.isEmpty()) {
        header->setFlag(BasicHeader::BLS, true);
        header->insertBlockSize(quint32(blockData.size()));
    }
    protocol.enqueue(DeviceCommand(QHostAddress(QStringLiteral("127.0.0.1")), AbstractHeaderPtr(header), blockData));
    // Fed only after enqueue(), so that the command is already with the protocol when the first
    // reply arrives.
    for (int i = 1; i < parts.size(); ++i)
        protocol.onDatagram(parts.at(i));
    protocol.stopOnlineMonitoring();
    return 0;
}
