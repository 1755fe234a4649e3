// A device answering one of the reading requests. Byte 0 chooses the
// request, byte 1 how the device answers (bit 0: in the message payload
// instead of block data; bit 1: an older-protocol device; bit 2: a device of
// two components); the rest are the answers, one record per command.

#include "fuzzsupport.h"

#include "scriptedcommunicator.h"
#include "testdevice.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/firmware/firmwareversionrequest.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepoweramppresetinfolistrequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievepresetmappingrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/presets/retrievexoverpresetinfolistrequest.h"
#include "tebik/protocol/v1/responseheader.h"

#include <QCoreApplication>
#include <QEvent>

using namespace Tebik;

namespace {

// Starts one request against a scripted device, then pairs the commands it queued with the input's
// records by position and answers them. The events are pumped after the start, after the answers
// and after an abort, so queued work runs between the steps. Deferred deletions are sent
// explicitly because processEvents alone does not carry them out here, where no event loop is
// running. Signals from the request are counted to judge how it ended.
void pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The kind is a byte modulo 8, so 14 gives 6, which has no case of its own and takes the default.
DeviceRequest *makeRequest(int kind, Device *device)
{
    switch (kind) {
    case 0:
        return new RetrievePresetListRequest(device);
    case 1:
        return new ActivePresetIdRequest(device);
    case 2:
        return new RetrievePresetMappingRequest(device);
    case 3:
        return new RetrieveXoverPresetInfoListRequest(device);
    case 4:
        return new RetrievePowerAmpPresetInfoListRequest(device);
    case 5:
        return new RetrievePresetRequest(device, {1, false, 0}, std::nullopt, false);
    case 7:
        return new FirmwareVersionRequest(device);
    default:
        return nullptr; // the device data read, which needs no device request
    }
}

void answer(ZuvTest::ScriptedCommunicator &communicator, const DeviceCommand &cmd, const QByteArray &data,
            bool inPayload, bool older)
{
    if (older) {
        QByteArray head(12, '\0');
        head[3] = char(0xC0);
        // The id is stored lowest byte first: 0x01020304 would become 04 03 02 01 in bytes 4 to 7.
        for (int i = 0; i < 4; ++i)
            head[4 + i] = char((ZuvTest::ScriptedCommunicator::kUid >> (8 * i)) & 0xFF);
        // The record's first two bytes follow the 12-byte head, and the whole record, those two
        // included, is also the block data unless the payload form was chosen. A shorter record
        // simply gives a shorter header.
        Q_EMIT communicator.receivedResponse(cmd, AbstractHeaderPtr(new ResponseHeader(head + data.left(2))),
                                             inPayload ? QByteArray() : data);
        return;
    }
    BasicHeader h = ZuvTest::ScriptedCommunicator::answerHead(cmd);
    h.appendPayload(inPayload ? data : QByteArray(4, '\0'));
    communicator.answerWith(cmd, h, inPayload ? QByteArray() : data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size < 2)
        return 0;
    const int kind = data[0] % 8;
    const bool inPayload = data[1] & 1;
    const bool older = data[1] & 2;
    const int components = (data[1] & 4) ? 2 : 1;
    const QList<QByteArray> answers = ZuvFuzz::records(data + 2, size - 2);

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::TestDevice device(&communicator, ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.1"))), components,
                               older ? 0 : 1);
    device.uid = ZuvTest::ScriptedCommunicator::kUid;
    // The value is written low byte first, as 16 00 in hex, and before the request starts so that
    // the request finds it in the device data.
    qToLittleEndian<quint16>(22, device.data.rawBlock()->data());
    device.setBinaryConverter(ZuvFuzz::repository().binaryConverter());

    BasicRequest *request = makeRequest(kind, &device);
    if (!request)
        request = new RetrieveDeviceDataRequest(&device);
    // Both outcomes share one counter, connected before start() so that an ending signalled during
    // the start is counted too.
    int endings = 0;
    QObject::connect(request, &AbstractRequest::finished, [&] { ++endings; });
    QObject::connect(request, &AbstractRequest::failed, [&] { ++endings; });
    request->start();
    pump();
    // This copy fixes the set to answer; commands queued while the answers are delivered neither
    // extend the loop nor disturb its indices.
    const QList<DeviceCommand> commands = communicator.queued;
    for (int i = 0; i < commands.size() && i < answers.size(); ++i)
        answer(communicator, commands.at(i), answers.at(i), inPayload, older);
    pump();
    ZuvFuzz::check(endings <= 1, "a request ends at most once");
    // With 3 commands and 2 records the request may rightly still be waiting, so an ending is
    // demanded only when no command lacked a record.
    if (endings == 0 && !commands.isEmpty() && answers.size() >= commands.size())
        ZuvFuzz::fail("every command was answered, yet the request did not end");
    if (endings == 0) {
        // A request that has ended is not touched again, as the pump may already have deleted it.
        request->abort();
        pump();
    }
    return 0;
}
