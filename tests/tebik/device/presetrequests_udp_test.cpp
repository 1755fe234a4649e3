// Preset and device data requests through the real UDP exchanger against a loopback device.
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/transport/ipdataexchanger.h"

#include "requestspy.h"
#include "testutil.h"
#include "testdevice.h"
#include "udpfixture.h"
#include "waituntil.h"

#include <QSignalSpy>

#include <cstring>
#include <memory>

using Tebik::AbstractRequest;
using Tebik::IpDataExchanger;
using ZuvTest::RequestSpy;
using ZuvTest::TestDevice;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

namespace {

// The loopback device is built with this uid, and the device data test sets the same one on its
// TestDevice, so both sides stand for one unit.
constexpr quint32 kUid = 0x5EED0074u;

class UdpPresetRequests : public ZuvTest::UdpExchangerFixture
{
protected:
    UdpPresetRequests()
        : UdpExchangerFixture(74, 75, kUid)
    {
    }
};

TEST_F(UdpPresetRequests, MultiBlockImageIsWrittenAndReadBackAsTheSamePreset)
{
    const Tebil::DCRUniversal repository;
    const std::unique_ptr<Tebik::BinaryConverter> converter = Tebik::makeBinaryConverter(&repository);
    const std::unique_ptr<Tebik::DPreset> original = repository.createOwnedPreset(6500);
    // The name is patched into the binary image, so the name read back at the end must have
    // travelled inside the stored bytes.
    const QByteArray image = converter->patchPresetName(converter->treeToBinary(*original), QStringLiteral("Balcony"));
    ASSERT_GT(image.size(), 512); // more than one block each way

    TestDevice device(&exchanger, Tebik::ConnectionInfo(ip(75)), 1);
    device.setBinaryConverter(converter.get());

    auto *submission = new Tebik::SubmitPresetRequest(&device, {image}, {4, true, 0});
    RequestSpy submitted(submission);
    submission->start();
    // endings() counts failures too, so a failed request stops the wait at once and the next
    // assertion reports it instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return submitted.endings() == 1; }, 5000));
    ASSERT_EQ(submitted.finished, 1);
    EXPECT_EQ(udpDevice.stored, image);
    // value() gives 0.0 for index -1, so a request that reported no progress fails this check
    // rather than reading outside the list.
    EXPECT_DOUBLE_EQ(submitted.progressed.value(submitted.progressed.size() - 1), 1.0);

    udpDevice.readType = 6;
    udpDevice.served = udpDevice.stored;
    auto *retrieval = new Tebik::RetrievePresetRequest(&device, {4, true, 0}, std::nullopt, false);
    RequestSpy retrieved(retrieval);
    QByteArray readImage;
    QString name;
    // Copied while finished is being signalled, because a request is deleted after it ends and the
    // pointer can't be used once the wait has returned.
    QObject::connect(retrieval, &AbstractRequest::finished, [&] {
        readImage = retrieval->rawImages().value(0);
        name = Tebik::deviceNameOf(*retrieval->preset());
    });
    retrieval->start();
    ASSERT_TRUE(waitUntil([&] { return retrieved.endings() == 1; }, 5000));
    ASSERT_EQ(retrieved.finished, 1);
    EXPECT_EQ(readImage, image);
    EXPECT_EQ(name, QStringLiteral("Balcony"));
}

TEST_F(UdpPresetRequests, DeviceDataOfBothComponents)
{
    // The device type sits at byte 2 and the name at byte 35 of these 70 bytes. The ten letters
    // are copied without a terminator; the zero fill behind them ends the string.
    QByteArray answer(2 + 68, '\0');
    answer[2] = char(0xB1);
    std::memcpy(answer.data() + 2 + 33, "Stage left", 10);
    udpDevice.readType = 2;
    // One answer serves the reads of both components, so the two description entries come out
    // equal.
    udpDevice.served = answer + QByteArray::fromHex("0104020a");

    TestDevice device(&exchanger, Tebik::ConnectionInfo(ip(75)), 2);
    device.uid = kUid;
    auto *request = new Tebik::RetrieveDeviceDataRequest(&device);
    RequestSpy spy(request);
    Tebik::DeviceData data;
    QByteArrayList descriptions;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        data = request->deviceData();
        descriptions = request->descriptionEntries();
    });
    request->start();
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 5000));
    ASSERT_EQ(spy.finished, 1);
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data.name(), QStringLiteral("Stage left"));
    EXPECT_EQ(data.component(1).deviceTypeId(), 0xB1);
    EXPECT_EQ(descriptions, (QByteArrayList{QByteArray::fromHex("0104020a"), QByteArray::fromHex("0104020a")}));
}

} // namespace
