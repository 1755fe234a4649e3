// A received UDP datagram: classified as the protocol-1 exchanger does, then
// read through the header class of its kind; a protocol-2 notification's
// payload is also read as monitoring data.

#include "fuzzsupport.h"

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/dataexchangerprotocol.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/protocol/v1/responseheader.h"
#include "tebik/protocol/v1/v1commandheader.h"

using namespace Tebik;

namespace {

// Each input is a single datagram, copied into a byte array. The classifier picks one branch,
// which builds the header of that kind and calls its getters; most results are dropped, and the
// check calls compare bytes. After the switch the same bytes go through all three header classes
// and the monitoring reader, whatever the classifier said.
constexpr int kMonitoringType = 10;

// Every getter of the common interface, as the protocol objects and logs use them.
void readHeader(const AbstractHeader &header)
{
    for (int bit = 0; bit < 16; ++bit)
        header.testFlag(bit);
    header.isFinal();
    header.isError();
    header.isRequest();
    header.isBlockStart();
    header.errorCode();
    header.uniqueId();
    header.seqNumber();
    header.component();
    header.type();
    header.payload();
    header.optionalResultWord();
    header.toString();
}

void readMonitoring(const QByteArray &payload)
{
    // Nothing beyond this test is asked of data that reports itself invalid.
    const MonitoringData data(payload);
    if (!data.isValid())
        return;
    data.inputLevels();
    data.outputLevels();
    // With 2 inputs and 4 outputs this is 6, so c runs from -1 to 5: one index below the channels
    // and two past the larger count.
    const int channels = qMax(data.inputCount(), data.outputCount()) + 2;
    for (int c = -1; c < channels; ++c) {
        data.channelSignalState(c);
        data.channelModeCode(c);
        data.outputLimiterRecord(c);
    }
    for (int id = 0; id < 10; ++id)
        data.hasEntry(id);
    data.speakerThermalLoad();
    data.powerSupplyLoad();
    data.summaryGainA();
    data.summaryGainB();
    data.summaryGainC();
    for (int i = -1; i < 70; ++i) {
        data.testStatusBit(i);
        data.fanReading(i);
        data.voltage(i);
        data.statusByte(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QByteArray bytes = ZuvFuzz::bytes(data, size);
    using Kind = DataExchangerProtocol::DatagramKind;
    switch (DataExchangerProtocol::classifyDatagram(bytes)) {
    case Kind::Protocol2: {
        const BasicHeader header(bytes);
        readHeader(header);
        header.flags();
        header.actionNumber();
        ZuvFuzz::check(header.bytes() == bytes, "a received protocol-2 message keeps its bytes");
        // Here the reader gets only the payload; the call after the switch gives it the whole
        // datagram, header bytes included.
        if (header.type() == kMonitoringType)
            readMonitoring(header.payload());
        break;
    }
    case Kind::Reply: {
        const ResponseHeader header(bytes);
        readHeader(header);
        header.status();
        break;
    }
    case Kind::CommandHeader: {
        const V1CommandHeader header(bytes);
        readHeader(header);
        header.status();
        header.value();
        // A second header is built from the first one's body, so parsing and body() must agree for
        // every datagram classified as a command.
        ZuvFuzz::check(V1CommandHeader(header.body()).body() == header.body(), "a command body reads back");
        break;
    }
    case Kind::BlockTxResponse:
    case Kind::BlockData:
    case Kind::Unknown:
        break;
    }
    // Short and odd datagrams reach the header classes too (logs print them).
    readHeader(BasicHeader(bytes));
    readHeader(ResponseHeader(bytes));
    readHeader(V1CommandHeader(bytes));
    readMonitoring(bytes);
    return 0;
}
