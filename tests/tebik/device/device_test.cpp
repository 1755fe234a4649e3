#include "tebik/device/device.h"

#include "tebik/binpreset/abstractpresetpreprocessor.h"
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/preprocessexceptions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/protocol/v2/basicheader.h"

#include "netlogcapture.h"
#include "requestfixture.h"

#include <QSignalSpy>
#include <QtEndian>

#include <functional>

using Tebik::AbstractRequest;
using Tebik::BasicHeader;
using Tebik::Device;
using Tebik::DeviceCommand;
using Tebik::PresetInfoList;
using Tebik::SimpleCommandRequest;
using LogCapture = ZuvTest::LevelLogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

//! First block: device type at bytes 0-1, firmware word at 4-7 (both little-endian), the name.
void describe(Tebik::DeviceData &data, quint16 type, quint32 firmware, const QString &name)
{
    Tebik::DeviceData::Block &b = *data.rawBlock();
    qToLittleEndian<quint16>(type, b.data());
    qToLittleEndian<quint32>(firmware, b.data() + 4);
    data.setName(name);
}

using DeviceObject = ZuvTest::RequestFixture;

TEST_F(DeviceObject, IdentityStringAndDeviceFacts)
{
    describe(device.data, 0xB1, 0x0104000C, QStringLiteral("Amp 1"));
    device.uid = 0x12AB0;
    EXPECT_EQ(device.identityString(), QStringLiteral("\"Amp 1\" (uid=0x12ab0, dti=0xb1, fw=1.4.0.12)"));
    EXPECT_EQ(device.name(), QStringLiteral("Amp 1"));
    EXPECT_EQ(Tebik::rawDeviceTypeId(&device), 0xB1u);
    EXPECT_EQ(Tebik::firmwareVersionOf(&device).toPlainString(), QStringLiteral("1.4.0.12"));
}

TEST_F(DeviceObject, AllComponentsOnline)
{
    struct Case {
        QBitArray online;
        bool all;
    };
    QBitArray oneOff(2, true);
    oneOff.setBit(1, false);
    const Case cases[] = {{QBitArray(2, true), true}, {oneOff, false}, {QBitArray(), true}};
    for (const Case &c : cases) {
        device.online = c.online;
        EXPECT_EQ(device.allComponentsOnline(), c.all) << c.online.size();
    }
}

TEST_F(DeviceObject, DeviceTypeIdOfDevicesAndOfNone)
{
    EXPECT_EQ(Tebik::deviceTypeIdOf(nullptr), Tebik::DeviceSpecMini());
    EXPECT_EQ(Tebik::deviceTypeIdOf(nullptr).toString(), QStringLiteral("0x??:????:????"));
    EXPECT_EQ(Tebik::deviceTypeIdText(nullptr), QStringLiteral("0x??:????:????"));
    EXPECT_TRUE(Tebik::modelIdsOf(nullptr).isEmpty());

    describe(device.data, 0xB1, 0, QStringLiteral("Amp"));
    device.data.setVendorId(4);
    const Tebik::DeviceSpecMini expected = Tebik::DeviceSpecMini::fromDeviceData(device.data, device.descriptions);
    EXPECT_EQ(Tebik::deviceTypeIdOf(&device), expected);
    EXPECT_EQ(Tebik::modelIdsOf(&device), expected.modelIds);
    EXPECT_EQ(Tebik::deviceTypeIdText(&device), expected.toString());
    EXPECT_EQ(Tebik::deviceTypeIdOf(&device).vendorId, 4);
    EXPECT_EQ(int(Tebik::deviceTypeIdOf(&device).deviceTypeId), 0xB1);
}

TEST_F(DeviceObject, EraseAndRecallCommandsCarryTheirFlagsAndTimeOuts)
{
    struct Case {
        int flags;
        QByteArray payload;
    };
    const Case cases[] = {
        {0, QByteArray::fromHex("00000000")},  {2, QByteArray::fromHex("02000000")},
        {8, QByteArray::fromHex("00010000")},  {10, QByteArray::fromHex("02010000")},
        {12, QByteArray::fromHex("04010000")}, {15, QByteArray::fromHex("07010000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        communicator.queued.clear();
        RequestSpy spy(device.createEraseRequest(c.flags));
        pump();
        ASSERT_EQ(communicator.queued.size(), 1);
        const DeviceCommand &cmd = communicator.queued.first();
        EXPECT_EQ(cmd.timeoutMs, 20000);
        EXPECT_EQ(cmd.header->type(), 7);
        EXPECT_EQ(cmd.header->component(), 255);
        EXPECT_EQ(cmd.header->payload(), c.payload);
        communicator.answer(cmd);
        pump();
        EXPECT_EQ(spy.finished, 1);
    }

    communicator.queued.clear();
    RequestSpy recall(device.createRecallRequest(PresetInfoList::Index(3, true, 1), 9));
    pump();
    ASSERT_EQ(communicator.queued.size(), 1);
    const DeviceCommand &cmd = communicator.queued.first();
    EXPECT_EQ(cmd.timeoutMs, 2000);
    EXPECT_EQ(cmd.header->type(), 4);
    EXPECT_EQ(cmd.header->payload(), QByteArray::fromHex("090a03000100"));
}

TEST_F(DeviceObject, EraseOfCustomControlsAnnouncesAPossibleListChangeOnEitherEnd)
{
    struct Case {
        int flags;
        bool fails;
        int announcements;
    };
    const Case cases[] = {
        {12, false, 1}, {12, true, 1}, {4, true, 1}, {10, false, 0}, {8, true, 0}, {0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << (c.fails ? " failing" : " succeeding"));
        communicator.queued.clear();
        QSignalSpy announced(&device, &Device::cusConListChangePossible);
        RequestSpy spy(device.createEraseRequest(c.flags));
        pump();
        ASSERT_EQ(communicator.queued.size(), 1);
        if (c.fails)
            communicator.answerError(communicator.queued.first(), Tebik::DeviceErrorCode::Busy);
        else
            communicator.answer(communicator.queued.first());
        pump();
        EXPECT_EQ(spy.endings(), 1);
        EXPECT_EQ(announced.count(), c.announcements);
    }
}

//! A preprocessor that throws what the test gives it.
class ThrowingPreprocessor : public Tebik::AbstractPresetPreprocessor
{
public:
    explicit ThrowingPreprocessor(std::function<void()> thrower) : mThrower(std::move(thrower)) {}
    QList<Tebik::DPreset *> process(const Tebik::DPreset &, const Tebik::DeviceData &) const override
    {
        mThrower();
        return {};
    }
    Tebik::DPreset *unprocess(const QList<Tebik::DPreset *> &, const Tebik::DeviceData &) const override
    {
        return nullptr;
    }

private:
    std::function<void()> mThrower;
};

class DeviceSubmit : public DeviceObject
{
protected:
    DeviceSubmit()
    {
        description.setRootTag(QStringLiteral("configuration"));
        description.addItemDescription(QStringLiteral("Configuration"), QStringLiteral("configuration"),
                                       QMetaType::Void);
        preset = std::make_unique<Tebik::DPreset>(&description);
        describe(device.data, 0xB1, 0x01000000, QStringLiteral("Amp 2"));
        device.setBinaryConverter(&converter);
    }

    Tebik::PresetDescription description;
    std::unique_ptr<Tebik::DPreset> preset;
    // Conversions under test end in the preprocessor, before any mapper is needed.
    Tebik::BinaryConverter converter{nullptr};
};

TEST_F(DeviceSubmit, IncompatiblePresetIsSubmittedWithoutImagesAfterAWarning)
{
    ThrowingPreprocessor incompatible([] {
        throw Tebik::PresetIncompatible(QStringLiteral("P1"), QStringLiteral("Amp 2"), QStringLiteral("too many parts"));
    });
    device.setPresetPreprocessor(&incompatible);
    LogCapture log;
    AbstractRequest *request = device.submitPreset(preset.get(), PresetInfoList::Index(4, true, 0), 0x21);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(log.contains(device.identityString() + QStringLiteral(" : Preset \"P1\" is not compatible to Device "
                                                                      "\"Amp 2\": too many parts")));
    ASSERT_EQ(device.submittedPresets.size(), 1);
    EXPECT_TRUE(device.submittedPresets.first().images.isEmpty());
    EXPECT_EQ(device.submittedPresets.first().index, PresetInfoList::Index(4, true, 0));
    EXPECT_EQ(device.submittedPresets.first().flags, 0x21);
    pump();
}

TEST_F(DeviceSubmit, OtherConversionErrorsReachTheCaller)
{
    ThrowingPreprocessor broken([] { throw Tebik::TreeImportFailure(QStringLiteral("broken")); });
    device.setPresetPreprocessor(&broken);
    EXPECT_THROW(device.submitPreset(preset.get(), PresetInfoList::Index(4, true, 0), 0), Tebik::TreeImportFailure);
    EXPECT_TRUE(device.submittedPresets.isEmpty());
}

TEST_F(DeviceObject, DeviceDataSubmitsHandTheirPartsToTheDevice)
{
    describe(device.data, 0xB1, 0, QStringLiteral("Own"));
    Tebik::DeviceData other = device.data;
    other.setName(QStringLiteral("Other"));

    RequestSpy whole(Tebik::submitDeviceData(&device, other, 3));
    RequestSpy bytesOnly(Tebik::createSubmitDeviceDataRequest(&device, QByteArray("xyz"), 5));
    ASSERT_EQ(device.submittedDeviceData.size(), 2);
    const auto &first = device.submittedDeviceData.at(0);
    EXPECT_EQ(first.data.name(), QStringLiteral("Other"));
    EXPECT_TRUE(first.extraBytes.isEmpty());
    EXPECT_FALSE(first.bytesOnly);
    EXPECT_EQ(first.flags, 3);
    const auto &second = device.submittedDeviceData.at(1);
    EXPECT_EQ(second.data.name(), QStringLiteral("Own"));
    EXPECT_EQ(second.extraBytes, QByteArray("xyz"));
    EXPECT_TRUE(second.bytesOnly);
    EXPECT_EQ(second.flags, 5);
    pump();
}

TEST_F(DeviceObject, SocketPinsGoToTheCommunicatorWithTheDevicesAddress)
{
    device.lockSocket();
    device.unlockSocket();
    EXPECT_EQ(communicator.locked, QList<QHostAddress>{target().ipAddress});
    EXPECT_EQ(communicator.unlocked, QList<QHostAddress>{target().ipAddress});
}

} // namespace
