#pragma once
// Simulated second-generation amplifiers registered with a real device
// manager (its UDP exchanger bound to 127.0.0.190, never polling), each
// carrying the same custom controller, and the device synchroniser over them.

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"

#include "requestspy.h"
#include "testutil.h"
#include "waituntil.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace SyncerTest {

using Tebik::CusConCtlType;
using Tebik::CusConMuteValue;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::DeviceSyncer;
using Tebil::Cus::ValueState;

const QByteArray CusConId("panel-7");

enum Pos { GainPos = 0, DelayPos = 1, EqPos = 2, MutePos = 3, MeterPos = 4 };

//! Read once per program: reading the embedded descriptions is slow.
inline const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

inline Tebik::DeviceSpecMini amp2TypeId()
{
    return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1});
}

/*!
 * Carries out every deletion asked for so far. A synchroniser that loses its
 * last device deletes itself later; once this returns, one still alive was
 * never asked to go.
 */
inline void carryOutPendingDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline Tebik::TIAddr inputAddr(int i)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), i};
}

inline Tebik::TIAddr outputAddr(int i)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), i};
}

//! The simulated amplifier, recording what reaches it and able to answer reads with other bytes.
class RecordingAmp2 : public Tebil::Amp2MockDevice
{
public:
    struct Received
    {
        int type;
        bool expectsReply;
        quint8 component;
        QByteArray payload;
    };

    RecordingAmp2(const Tebik::DeviceData &data, quint32 uniqueId)
        : Amp2MockDevice(data, &repository(), amp2TypeId(), uniqueId)
    {
    }

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        received.append({header.type(), header.testFlag(Tebik::BasicHeader::EXP), header.component(),
                         header.payload()});
        Reply reply = Amp2MockDevice::handleMessage(command);
        if (header.type() == 13 && definitionAnswer)
            reply.blockData = *definitionAnswer;
        if (header.type() == 16 && valuesAnswer)
            reply.blockData = *valuesAnswer;
        return reply;
    }

    //! Payloads of the custom-controller live commands.
    QList<Received> liveCommands() const
    {
        QList<Received> result;
        for (const Received &r : received) {
            if (r.type == 14)
                result.append(r);
        }
        return result;
    }
    int count(int type) const
    {
        return int(std::count_if(received.begin(), received.end(), [type](const Received &r) { return r.type == type; }));
    }

    QList<Received> received;
    std::optional<QByteArray> definitionAnswer;
    std::optional<QByteArray> valuesAnswer;
};

inline const Tebik::BinaryConverter &converterOf(const Tebik::Device &device)
{
    return *device.binaryConverter();
}

class SyncerFixture : public ::testing::Test
{
protected:
    //! Uids of the devices; the first one is the highest.
    static constexpr quint32 Uids[] = {0x5EED0199u, 0x5EED0191u, 0x5EED0195u};

    explicit SyncerFixture(int deviceCount = 2)
    {
        for (int i = 0; i < deviceCount; ++i) {
            Tebik::DeviceData data;
            Tebik::DeviceData::Block block{};
            block[0] = 176;
            data.append(block);
            data.setName(QStringLiteral("Amp %1").arg(i));
            auto device = std::make_unique<RecordingAmp2>(data, Uids[i]);
            const std::unique_ptr<Tebik::DPreset> live = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
            device->setLivePreset(*live);
            devices.push_back(std::move(device));
        }
        definition = makeDefinition();
        for (const auto &device : devices)
            install(*device);
    }

    ~SyncerFixture() override { delete syncer.data(); }

    RecordingAmp2 &dev(int i) { return *devices.at(size_t(i)); }

    //! Gain on input 0, delay on input 1, EQ on input 2, mute on inputs 0 and 1, meter on input 0; on every device.
    std::shared_ptr<Tebik::CusConDefinition> makeDefinition() const
    {
        auto def = std::make_shared<Tebik::CusConDefinition>(QStringLiteral("Stage"), QColor(10, 20, 30), CusConId);
        const auto control = [&](const char *name, CusConCtlType type, const QList<int> &inputs) {
            Tebik::CusConCtlDefinition c;
            c.name = name;
            c.type = type;
            for (const auto &device : devices) {
                for (int input : inputs)
                    c.connections.push_back({device->uniqueId(), inputAddr(input)});
            }
            if (type == CusConCtlType::EqParametric)
                c.defaultValueEq = eqValue(2);
            def->addControl(std::move(c));
        };
        control("Level", CusConCtlType::Gain, {0});
        control("Time", CusConCtlType::Delay, {1});
        control("Tone", CusConCtlType::EqParametric, {2});
        control("Quiet", CusConCtlType::Mute, {0, 1});
        control("Meter", CusConCtlType::LevelMeter, {0});
        return def;
    }

    //! n copies of a default EQ band of the live preset's inputs.
    Tebik::CusConEqValue eqValue(int n) const
    {
        const std::unique_ptr<Tebik::DPreset> scratch = devices.front()->livePreset()->clone();
        Tebik::TreeItem *band = scratch->item(inputAddr(0))->addChild(QStringLiteral("eq"));
        return Tebik::CusConEqValue(
            std::make_shared<Tebik::CusConEqValue::Bands>(size_t(n), Tebik::eqBandFromItem(*band)));
    }

    void install(RecordingAmp2 &device)
    {
        auto *request = new Tebik::SubmitCusConDefinitionRequest(&device, definition);
        ZuvTest::RequestSpy spy(request);
        request->start();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
        ASSERT_EQ(spy.finished, 1);
        device.received.clear();
    }

    //! The 64-byte list entry that names the controller.
    QByteArray listRecord() const
    {
        QByteArray name(Tebik::CusConDefinition::DisplayNameWidth, '\0');
        name.replace(0, int(definition->displayName.size()), definition->displayName.c_str());
        return definition->toListRecord() + name;
    }

    //! Registers the first n devices with the manager (all without an argument).
    void registerDevices(int n = -1)
    {
        for (int i = 0; i < int(devices.size()) && (n < 0 || i < n); ++i)
            manager.addDevice(devices.at(size_t(i)).get());
    }

    //! A syncer with the given devices reporting it, their definitions read.
    DeviceSyncer &makeSyncer(const QList<int> &reporting = {0, 1})
    {
        syncer = new DeviceSyncer(listRecord(), &manager, &repository());
        syncer->setSendInterval(20);
        for (int i : reporting)
            syncer->deviceReportsCusCon(&dev(i));
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return !syncer->isBusy(); }, 3000));
        return *syncer;
    }

    //! Subscribes and waits for the values to be read.
    void subscribeAndWait()
    {
        syncer->subscribeValues();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return !syncer->isBusy(); }, 3000));
    }

    bool settle() { return ZuvTest::waitUntil([&] { return !syncer->isBusy(); }, 3000); }

    Tebil::SyncManagerAmp2 *syncManager(int i) const
    {
        return qobject_cast<Tebil::SyncManagerAmp2 *>(manager.syncManagerFor(devices.at(size_t(i)).get()));
    }

    //! Holds the live preset of device i and waits for it to be read.
    void readPreset(int i)
    {
        holds.emplace_back(QSet<int>{Tebil::SyncCategory::Preset}, syncManager(i));
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return syncManager(i)->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; },
            5000));
    }

    //! The values a device holds for the controller.
    Tebik::CusConValues valuesOn(int i) const { return devices.at(size_t(i))->cusCons().value(CusConId).values; }

    std::vector<std::unique_ptr<RecordingAmp2>> devices;
    std::shared_ptr<Tebik::CusConDefinition> definition;
    Tebil::DeviceManager manager{&repository(), QHostAddress(QStringLiteral("127.0.0.190"))};
    std::vector<Tebil::SyncCategoryHold> holds;
    QPointer<DeviceSyncer> syncer;
};

inline Tebik::CusConValue gainValue(double dB, bool isBypass = false)
{
    Tebik::CusConValue v;
    v.type = CusConCtlType::Gain;
    v.value = QVariant::fromValue(Tebik::CusConGainValue{false, dB});
    v.isBypass = isBypass;
    return v;
}

inline Tebik::CusConValue delayValue(int samples)
{
    Tebik::CusConValue v;
    v.type = CusConCtlType::Delay;
    v.value = samples;
    return v;
}

//! The 27-byte record and value bytes of a live command, built independently of the syncer.
inline QByteArray expectedCommand(quint8 flags, quint8 pos, quint8 kind, const QByteArray &valueBytes)
{
    QByteArray payload(27, '\0');
    payload[0] = char(flags);
    payload.replace(2, CusConId.size(), CusConId);
    payload[25] = char(pos);
    payload[26] = char(kind);
    return payload + valueBytes;
}

} // namespace SyncerTest
