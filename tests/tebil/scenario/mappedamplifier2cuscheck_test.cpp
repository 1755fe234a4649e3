// Whether the custom controls a scenario connects to an amplifier are on its
// device with the scenario's values: the scenario's custom controls against
// the custom-control manager's syncers over a simulated second-generation
// amplifier handed to a device manager bound to 127.0.11.1 (never polling).

#include "amplifierworld.h"

#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/mapping/mappedamplifier2cuscheck.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcusconvaluerequest.h"
#include "tebik/preset/tree/treeitem.h"

#include "requestspy.h"
#include "waituntil.h"

#include <QHostAddress>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

using Tebik::CusConCtlType;
using Tebil::DabCusConCtlObject;
using Tebil::DabCusConObject;
using Tebil::Cus::ValueState;

constexpr int UidA = 0x0A0B0C11;
constexpr int UidB = 0x0A0B0C12;

QVariant gain(double dB)
{
    return QVariant::fromValue(Tebik::CusConGainValue{false, dB});
}

struct Control
{
    CusConCtlType type;
    Tebil::DeviceObject *amplifier;
    int channel;
};

/*!
 * Scenario amplifiers "A" (unique id UidA) and "B" (UidB); the simulated
 * amplifier carrying UidA is registered with the device manager, and the
 * custom-control manager watches it.
 */
class CusConCheckTest : public AmplifierWorld::World
{
protected:
    CusConCheckTest()
        : deviceManager(&repository(), QHostAddress(QStringLiteral("127.0.11.1")))
    {
        cusCons = manager->cusConModel();
        ampA = addAmplifier(QStringLiteral("A"), UidA);
        ampB = addAmplifier(QStringLiteral("B"), UidB);

        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        Tebik::DeviceData data;
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        data.append(block);
        data.setName(QStringLiteral("Amp A"));
        device = std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, quint32(UidA));
        const std::unique_ptr<Tebik::DPreset> live = Tebil::createDefaultPresetForType(&repository(), typeId);
        device->setLivePreset(*live);
        deviceManager.addDevice(device.get());
    }

    Tebil::Amplifier2Object *addAmplifier(const QString &name, int uniqueId)
    {
        const int id = devices->addAmplifier2(176, uniqueId, 1, 4, name, Tebik::PresetInfoList::Index(0, false, 0));
        auto *amplifier = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
        EXPECT_TRUE(amplifier && amplifier->dspPreset());
        if (amplifier && amplifier->dspPreset()) {
            amplifier->dspPreset()->deviceItem()->setChildCount(QStringLiteral("input"), 4);
            manager->flushChanges();
        }
        return amplifier;
    }

    //! A custom control of the scenario, its controls connected as given; its identifier is assigned.
    DabCusConObject *addCusCon(const QString &name, const QList<Control> &controls)
    {
        QSqlQuery query(manager->database());
        query.prepare(QStringLiteral("INSERT INTO cuscon_dab(display_name, colour) VALUES (?, '#ff0000')"));
        query.addBindValue(name);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        const int id = query.lastInsertId().toInt();
        cusCons->reload();
        DabCusConObject *cusCon = cusCons->cusConAt(cusCons->rowOfId(id));
        EXPECT_TRUE(cusCon);
        if (!cusCon)
            return nullptr;
        int n = 0;
        for (const Control &c : controls) {
            DabCusConCtlObject *control = cusCon->addCtl(c.type, QStringLiteral("C%1").arg(++n), QPoint());
            control->addConnection(c.amplifier, c.channel);
        }
        cusCon->definition();
        manager->flushChanges();
        EXPECT_FALSE(cusCon->cusConId().isEmpty());
        return cusCon;
    }

    /*!
     * Installs the custom control on the device with its present values, the
     * last controls left out when asked, and waits until the manager's
     * syncer has read the device's values.
     */
    void install(DabCusConObject *cusCon, int controlsLeftOut = 0)
    {
        auto definition = std::make_shared<Tebik::CusConDefinition>(*cusCon->definition());
        Tebik::CusConValues values = cusCon->values();
        for (int i = 0; i < controlsLeftOut; ++i) {
            definition->controls.pop_back();
            values.ctlValues.removeLast();
        }
        run(new Tebik::SubmitCusConDefinitionRequest(device.get(), definition));
        run(new Tebik::SubmitCusConValueRequest(device.get(), definition->toListRecord(), values));
        cus.requestList(device.get());
        const QByteArray id = cusCon->cusConId();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return cus.syncer(id) && !cus.syncer(id)->isBusy(); }, 3000));
        cus.syncer(id)->subscribeValues();
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return cus.syncer(id)->valueStateOfDevice(device.get()) == ValueState::InSync; }, 3000));
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return !cus.syncer(id)->isBusy(); }, 3000));
    }

    template<class R>
    static void run(R *request)
    {
        ZuvTest::RequestSpy spy(request);
        request->start();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
        ASSERT_EQ(spy.finished, 1);
    }

    bool check(Tebil::DeviceObject *amplifier) const
    {
        return Tebil::cusConValuesMatchDevice(&cus, cusCons, amplifier, device.get());
    }

    // Outlives the managers, which hold requests to it until they go.
    std::unique_ptr<Tebil::Amp2MockDevice> device;
    Tebil::DeviceManager deviceManager;
    Tebil::Cus::Manager cus{&deviceManager, &repository()};
    Tebil::DabCusConModel *cusCons = nullptr;
    Tebil::Amplifier2Object *ampA = nullptr;
    Tebil::Amplifier2Object *ampB = nullptr;
};

TEST_F(CusConCheckTest, WithoutConnectedCustomControlsOnlyTheManagerMatters)
{
    EXPECT_TRUE(check(ampA)) << "no custom controls";
    EXPECT_FALSE(Tebil::cusConValuesMatchDevice(nullptr, cusCons, ampA, device.get()));

    // Connected to B only, and carried by no device at all.
    addCusCon(QStringLiteral("Other"), {{CusConCtlType::Gain, ampB, 0}});
    EXPECT_TRUE(check(ampA));
    EXPECT_FALSE(check(ampB)) << "no device lists it, so it has no syncer";
    EXPECT_FALSE(Tebil::cusConValuesMatchDevice(nullptr, cusCons, ampA, device.get()));
}

TEST_F(CusConCheckTest, AnInstalledCustomControlMatchesUntilAComparedValueDiffers)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Stage"), {{CusConCtlType::Gain, ampA, 0},
                                                                  {CusConCtlType::Mute, ampA, 1},
                                                                  {CusConCtlType::Delay, ampA, 2}});
    // A second custom control, not connected to A, after the first: it is never looked up.
    addCusCon(QStringLiteral("Elsewhere"), {{CusConCtlType::Gain, ampB, 0}});
    ASSERT_NO_FATAL_FAILURE(install(cusCon));
    ASSERT_TRUE(check(ampA));
    EXPECT_FALSE(Tebil::cusConValuesMatchDevice(&cus, cusCons, ampA, nullptr)) << "unmapped";

    const QList<DabCusConCtlObject *> controls = cusCon->ctls();
    ASSERT_EQ(controls.size(), 3);
    DabCusConCtlObject *gainControl = controls.at(0);
    DabCusConCtlObject *muteControl = controls.at(1);
    const QVariant gainValue = gainControl->ctlValue();
    const QVariant muteValue = muteControl->ctlValue();
    const bool bypass = cusCon->values().isBypass;
    const QByteArray id = cusCon->cusConId();

    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool matches;
    };
    const Case cases[] = {
        {"a gain value", [&] { gainControl->setCtlValue(gain(-6.0)); }, false},
        {"a gain control's bypass", [&] { gainControl->setIsBypass(true); }, false},
        {"a mute value",
         [&] {
             muteControl->setCtlValue(QVariant::fromValue(muteValue.value<Tebik::CusConMuteValue>()
                                                                  == Tebik::CusConMuteValue::Muted
                                                              ? Tebik::CusConMuteValue::NotMuted
                                                              : Tebik::CusConMuteValue::Muted));
         },
         true},
        {"the custom control's bypass", [&] { cusCon->setValue(QStringLiteral("is_bypass"), !bypass); }, false},
    };
    for (const Case &c : cases) {
        c.change();
        EXPECT_EQ(check(ampA), c.matches) << c.what;
        EXPECT_EQ(cusCon->cusConId(), id) << "value changes keep the identifier";
        gainControl->setCtlValue(gainValue);
        gainControl->setIsBypass(false);
        muteControl->setCtlValue(muteValue);
        cusCon->setValue(QStringLiteral("is_bypass"), bypass);
        ASSERT_TRUE(check(ampA)) << "restored after " << c.what;
    }

    // A change on its way to the device: the device's state is no longer InSync.
    Tebil::Cus::DeviceSyncer *syncer = cus.syncer(id);
    syncer->setValue(0, gain(-3.0));
    ASSERT_NE(syncer->valueStateOfDevice(device.get()), ValueState::InSync);
    EXPECT_FALSE(check(ampA));
}

TEST_F(CusConCheckTest, ADeviceCarryingOneControlFewerDoesNotMatch)
{
    DabCusConObject *cusCon =
        addCusCon(QStringLiteral("Stage"), {{CusConCtlType::Gain, ampA, 0}, {CusConCtlType::Delay, ampA, 1}});
    ASSERT_NO_FATAL_FAILURE(install(cusCon, 1));
    ASSERT_EQ(cus.syncer(cusCon->cusConId())->valuesOnDevice(device.get()).ctlValues.size(), 1);
    EXPECT_FALSE(check(ampA));
    EXPECT_TRUE(check(ampB)) << "B has nothing connected";
}

} // namespace
