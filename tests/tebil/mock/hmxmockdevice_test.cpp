#include "tebil/mock/hmxmockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"
#include "tebil/mock/virtualdevicespec.h"

#include "amp2fixture.h"
#include "logcapture.h"

#include <QColor>

#include <gtest/gtest.h>

#include <memory>

using namespace Amp2Test;
using Index = Tebik::PresetInfoList::Index;
using Tebik::CusConCtlType;
using Tebik::TIAddr;
using ZuvTest::LogCapture;

namespace {

constexpr quint32 HmxUid = 0xFFFF0050u;
const TIAddr NameAddr{"device", "name"};

Tebik::DeviceData hmxData()
{
    Tebik::DeviceData::Block block{};
    block[0] = 132;
    block[27] = 1;
    block[65] = 1;
    return Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
}

QByteArray recallWord(quint8 position, bool up)
{
    return QByteArray(1, '\0') + char(up ? 0x02 : 0) + char(position) + char(0);
}

class HmxDevice : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebil::registerUserPresetDescription();
        sRepo = new Tebil::DCRUniversal();
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    void SetUp() override
    {
        Tebil::VirtualDeviceSpec spec;
        spec.deviceData = hmxData();
        spec.repository = sRepo;
        device = std::make_unique<Tebil::HmxMockDevice>(spec, sRepo, HmxUid);
        device->setLivePreset(*sRepo->createOwnedPreset(6500));
    }

    Answer answer(const Tebik::DeviceCommand &command) { return answerOf(*device, command, &lastException); }

    std::unique_ptr<Tebik::DPreset> base(const QString &name) const
    {
        auto preset = sRepo->createOwnedPreset(6500);
        preset->setValue(NameAddr, name);
        return preset;
    }

    //! A user preset on the base stored at position 0.
    QByteArray userImage(const QString &name) const
    {
        auto user = sRepo->createOwnedPreset(6501);
        user->setContext(std::make_shared<Tebil::UserPresetContext>());
        const auto basePreset = base(QStringLiteral("Base"));
        Tebil::Pup::adaptUserPreset(*user, *basePreset);
        Tebil::Pup::setBasePresetName(*user, QStringLiteral("Base"), 0);
        user->setValue(NameAddr, name);
        return device->binaryConverter()->treeToBinary(*user);
    }

    void store(Index index, const QByteArray &image)
    {
        const QByteArray crt = QByteArray(1, char(index.up ? 1 : 0)) + char(0) + char(index.position) + char(index.bank);
        ASSERT_EQ(answer(rawCommand(6, false, crt, image)).status, 0u) << lastException.toStdString();
    }

    void storeBaseAndUser()
    {
        store(Index(0, false, 0), device->binaryConverter()->treeToBinary(*base(QStringLiteral("Base"))));
        store(Index(3, true, 0), userImage(QStringLiteral("Mine")));
    }

    quint64 statusWord(int i) const
    {
        // Tag 1 (4), tag 3 (6) and the model entry (50) come first.
        const QByteArray blob = device->descriptionEntries().first();
        return qFromLittleEndian<quint64>(blob.constData() + 60 + 2 + 8 * i);
    }

    static inline Tebil::DCRUniversal *sRepo = nullptr;
    std::unique_ptr<Tebil::HmxMockDevice> device;
    QString lastException;
};

TEST_F(HmxDevice, RecallingAUserPresetRebuildsItsBase)
{
    storeBaseAndUser();
    ASSERT_EQ(device->presetList().entries().size(), 2);
    EXPECT_EQ(device->presetList().entries().at(1).baseIdx, Index(0, false, 0));

    LogCapture log;
    ASSERT_EQ(answer(rawCommand(4, false, recallWord(3, true))).status, 0u) << lastException.toStdString();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Updating base preset")));
    EXPECT_EQ(device->baseIndex(), Index(0, false, 0));
    EXPECT_EQ(device->livePreset()->value(NameAddr).toString(), QStringLiteral("Mine"));

    const Answer read = answer(rawCommand(4, true, le32(0)));
    ASSERT_EQ(read.status, 0u);
    EXPECT_EQ(read.header.payload(), QByteArray("\x00\x06\x03\x00", 4));
    EXPECT_EQ(*device->presetListSyncer()->activeIndex(), Index(3, true, 0));
}

TEST_F(HmxDevice, DeletingTheActiveUserPresetActivatesItsBase)
{
    storeBaseAndUser();
    ASSERT_EQ(answer(rawCommand(4, false, recallWord(3, true))).status, 0u) << lastException.toStdString();
    ASSERT_EQ(answer(rawCommand(5, false, QByteArray("\x01\x00\x03\x00", 4))).status, 0u);
    EXPECT_EQ(device->activeIndex(), Index(0, false, 0));
    EXPECT_TRUE(device->isDirty());
    EXPECT_FALSE(device->presetStore().contains(Index(3, true, 0)));
    EXPECT_EQ(device->presetList().entries().size(), 1);
}

TEST_F(HmxDevice, RecallOfAnEmptySlotAnswersInternalAndKeepsTheLivePreset)
{
    storeBaseAndUser();
    ASSERT_EQ(answer(rawCommand(4, false, recallWord(0, false))).status, 0u);
    const QByteArray live = device->presetStore().value(Tebil::HmxMockDevice::LiveSlot);
    EXPECT_EQ(answer(rawCommand(4, false, recallWord(9, false))).status, 5u);
    EXPECT_EQ(device->presetStore().value(Tebil::HmxMockDevice::LiveSlot), live);
    EXPECT_EQ(device->livePreset()->value(NameAddr).toString(), QStringLiteral("Base"));
}

TEST_F(HmxDevice, ListWritesOtherThanReorderAreRefused)
{
    EXPECT_EQ(answer(rawCommand(3, false, le32(1))).status, 1u);
    storeBaseAndUser();
    store(Index(4, true, 0), userImage(QStringLiteral("Other")));
    ASSERT_EQ(answer(rawCommand(3, false, le32(5) + QByteArray("\x04\x03", 2))).status, 0u);
    ASSERT_EQ(device->presetList().entries().size(), 3);
    EXPECT_EQ(device->presetList().indexAt(1), Index(4, true, 0));
    EXPECT_EQ(device->presetList().indexAt(2), Index(3, true, 0));
}

TEST_F(HmxDevice, StatusWordsFollowTheLivePreset)
{
    const int inputs = device->livePreset()->deviceItem()->children(QStringLiteral("input")).size();
    ASSERT_GT(inputs, 0);
    EXPECT_EQ(statusWord(0), (quint64(1) << inputs) - 1);
    EXPECT_EQ(statusWord(4), 0u);

    auto special = sRepo->createOwnedPreset(6500);
    special->item(TIAddr{"device", "output", 0})->setChildValue(QStringLiteral("is-special"), true);
    device->setLivePreset(*special);
    EXPECT_EQ(statusWord(4), 1u);
    EXPECT_EQ(statusWord(3), 0u);
}

TEST_F(HmxDevice, ParameterWriteTakesStringsAsValues)
{
    std::unique_ptr<Tebik::DPreset> changed = device->livePreset()->clone();
    changed->setValue(NameAddr, QStringLiteral("Written"));
    const Tebik::LiveCmd nameCmd = Tebik::LiveCmdGroup::liveCmdForItem(NameAddr, *changed, 0);
    ASSERT_EQ(answer(rawCommand(1, false, Tebik::LiveCmdGroup({nameCmd}).toBytes())).status, 0u)
        << lastException.toStdString();
    EXPECT_EQ(device->livePreset()->value(NameAddr).toString(), QStringLiteral("Written"));
    EXPECT_TRUE(device->isDirty());
}

class HmxCusCon : public HmxDevice
{
protected:
    void install()
    {
        auto def = std::make_shared<Tebik::CusConDefinition>(QStringLiteral("Panel"), QColor(1, 2, 3), "panel");
        for (int i = 0; i < 3; ++i) {
            Tebik::CusConCtlDefinition c;
            c.name = "Level";
            c.type = CusConCtlType::Gain;
            c.connections.push_back({HmxUid, TIAddr{"device", "input", 0}});
            def->addControl(std::move(c));
        }
        auto *request = new Tebik::SubmitCusConDefinitionRequest(device.get(), def);
        ZuvTest::RequestSpy spy(request);
        request->start();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
        ASSERT_EQ(spy.finished, 1);
        ASSERT_EQ(device->cusCons().size(), 1);
        name = device->cusCons().firstKey();
    }

    QByteArray live(int position, const QByteArray &data) const
    {
        QByteArray payload(27, '\0');
        payload.replace(2, name.size(), name);
        payload[25] = char(position);
        payload[26] = char(CusConCtlType::Gain);
        return payload + data;
    }

    QByteArray gainBytes(double db) const
    {
        Tebik::CusConValue v;
        v.type = CusConCtlType::Gain;
        v.value = QVariant::fromValue(Tebik::CusConGainValue{false, db});
        return device->binaryConverter()->cusConValueToBytes(v);
    }

    QByteArray name;
};

TEST_F(HmxCusCon, LiveCommandsFindTheControlByTheNameAtByteTwo)
{
    install();
    const TIAddr gain{"device", "input", 0, "gain"};
    const double before = device->livePreset()->value(gain).toDouble();
    ASSERT_EQ(answer(rawCommand(14, false, live(1, gainBytes(-3.0)))).status, 0u) << lastException.toStdString();
    EXPECT_DOUBLE_EQ(device->livePreset()->value(gain).toDouble(), before) << "values act through the CusCon";

    LogCapture log;
    EXPECT_EQ(answer(rawCommand(14, false, live(5, gainBytes(1.0)))).status, 2u);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("ctlPosition 5 not existant in cusCon")));

    // Baking moves the value into the live preset and removes the control.
    QByteArray record(34, '\0');
    record.replace(9, name.size(), name);
    ASSERT_EQ(answer(rawCommand(15, false, record)).status, 0u) << lastException.toStdString();
    EXPECT_DOUBLE_EQ(device->livePreset()->value(gain).toDouble(), before - 3.0);
    EXPECT_TRUE(device->cusCons().isEmpty());
    EXPECT_EQ(answer(rawCommand(16, true, record)).status, 2u);
}

} // namespace
