// Custom-control definitions through the real UDP exchanger against a loopback device.
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/retrievecuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/ipdataexchanger.h"

#include "requestspy.h"
#include "testdevice.h"
#include "udpfixture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QSignalSpy>

namespace {

using namespace Tebik;
using ZuvTest::RequestSpy;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

constexpr quint32 kUid = 0x5EED0077u;

class CusConUdp : public ZuvTest::UdpExchangerFixture
{
protected:
    CusConUdp()
        : UdpExchangerFixture(76, 77, kUid)
    {
    }
};

TIAddr gainOfInput(int input)
{
    return TIAddr{QStringLiteral("device"), QStringLiteral("input"), input, QStringLiteral("gain")};
}

TEST_F(CusConUdp, DefinitionWrittenInSeveralBlocksReadsBackWhole)
{
    Tebil::DCRUniversal repository;
    BinaryConverter converter(&repository);
    ZuvTest::TestDevice device(&exchanger, ConnectionInfo(ip(77)), 1);
    device.uid = kUid;
    device.setBinaryConverter(&converter);

    // Twelve gain controls with connections here and on another device, and an EQ.
    auto definition = std::make_shared<CusConDefinition>(QStringLiteral("Stage left"), QColor(0x12, 0x34, 0x56), "");
    for (int i = 0; i < 12; ++i) {
        CusConCtlDefinition gain;
        gain.name = "Gain " + std::to_string(i);
        gain.type = CusConCtlType::Gain;
        gain.connections = {{kUid, gainOfInput(i)}, {42, gainOfInput(i)}, {kUid, gainOfInput(i + 12)}};
        definition->addControl(std::move(gain));
    }
    CusConCtlDefinition eq;
    eq.name = "Tone";
    eq.type = CusConCtlType::EqParametric;
    auto bands = std::make_shared<CusConEqValue::Bands>();
    for (int b = 0; b < 5; ++b)
        bands->push_back({BiquadParam{250.0 * (b + 1), 2, 1.0, -1.0}, b % 2 == 0});
    eq.defaultValueEq = CusConEqValue(bands);
    eq.connections = {{kUid, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 1, QStringLiteral("eq")}}};
    definition->addControl(std::move(eq));
    const QByteArray block = definition->toDeviceBlock(kUid, converter);
    ASSERT_GT(block.size(), 512);

    auto *submit = new SubmitCusConDefinitionRequest(&device, definition);
    RequestSpy submitted(submit);
    submit->start();
    ASSERT_TRUE(waitUntil([&] { return submitted.endings() == 1; }, 5000));
    ASSERT_EQ(submitted.finished, 1);
    EXPECT_EQ(udpDevice.stored, block);
    bool sawRecord = false;
    for (const TestUdpDevice::Received &r : udpDevice.received) {
        const BasicHeader h(r.data);
        if (h.type() == 13 && h.isBlockStart())
            sawRecord = h.payload().right(32) == definition->toListRecord();
    }
    EXPECT_TRUE(sawRecord);

    udpDevice.readType = 13;
    udpDevice.served = udpDevice.stored;
    auto *read = new RetrieveCusConDefinitionRequest(QByteArray::fromStdString(definition->cusConId), &device);
    RequestSpy readSpy(read);
    QByteArray received;
    QObject::connect(read, &AbstractRequest::finished, [&] { received = read->block(); });
    read->start();
    ASSERT_TRUE(waitUntil([&] { return readSpy.endings() == 1; }, 5000));
    ASSERT_EQ(readSpy.finished, 1);
    EXPECT_EQ(received, block);

    QByteArray listEntry = definition->toListRecord() + QByteArray("Stage left").leftJustified(32, '\0');
    CusConDefinition merged(listEntry);
    merged.mergeDeviceBlock(kUid, received, converter);
    EXPECT_TRUE(merged.isConsistent);
    EXPECT_EQ(merged.displayColour, definition->displayColour);
    ASSERT_EQ(merged.controls.size(), definition->controls.size());
    for (size_t i = 0; i < merged.controls.size(); ++i) {
        std::vector<CusConValueAddress> own;
        for (const CusConValueAddress &a : definition->controls[i].connections) {
            if (a.deviceUniqueId == kUid)
                own.push_back(a);
        }
        EXPECT_EQ(merged.controls[i].name, definition->controls[i].name);
        EXPECT_EQ(merged.controls[i].connections, own) << i;
    }
    EXPECT_EQ(merged.controls.back().defaultValueEq, definition->controls.back().defaultValueEq);
}

} // namespace
