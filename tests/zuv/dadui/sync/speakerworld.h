#pragma once
// A beam-steered loudspeaker system of a working scenario linked to a
// simulated beam-steering array on loopback: the real device manager on
// 127.0.29.11 polls the array on 127.0.29.12. The system stands on the
// beam-system world's real presets; its one-box cluster "sd.single" declares
// a fallback group with two failure modes. The array records the channel
// test commands (type 18) it is sent and answers them, rejects them with a
// chosen status or, through the host's answer filter, stays silent.
#include "beamsystemworld.h"
#include "hostfixture.h"

#include "tebil/cus/manager.h"
#include "tebil/devices/syncmanagerspeaker.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/mockmessage.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedspeaker.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/device/device.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"

#include "waituntil.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <optional>

namespace SpeakerWorld {

constexpr quint16 BoxModelId = 21;
constexpr quint8 ChannelTestType = 18;
//! The failover codes of the two failure modes of "sd.single".
constexpr quint16 FirstModeCode = 0x1234;
constexpr quint16 SecondModeCode = 7;

inline QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.29.%1").arg(n));
}

//! The payload of a channel test command for the DSP and channel.
inline QByteArray channelPayload(quint8 dsp, quint8 channel)
{
    return QByteArray(2, '\0') + char(dsp) + char(channel);
}

//! The simulated array with a record of its channel test commands.
class TestArray : public Tebil::BsaMockDevice
{
public:
    using BsaMockDevice::BsaMockDevice;

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        if (answerMappingRetrieval && header.type() == 3) {
            const Tebil::MockMessage message(command);
            if (message.request && message.crtByte(0) == 0x08) {
                QByteArray block(4, '\0');
                for (const Tebik::PresetMappingSlot &slot : encoderSlots())
                    block += slot.toRecord();
                return reply(replyHeader(command), block);
            }
        }
        if (refuseType && header.type() == refuseType->first)
            throw Tebik::MockDeviceError(refuseType->second);
        if (header.type() != ChannelTestType)
            return BsaMockDevice::handleMessage(command);
        channelTests << header.payload();
        if (rejectWith)
            throw Tebik::MockDeviceError(*rejectWith);
        return reply(replyHeader(command));
    }

    QList<QByteArray> channelTests;
    std::optional<quint16> rejectWith;
    //! Answers the encoder mapping retrieval with the slots written last, the way the array does.
    bool answerMappingRetrieval = false;
    //! Commands of the type are refused with the status.
    std::optional<QPair<quint8, quint16>> refuseType;
};

//! One box of the cluster setup with a fallback group of two failure modes.
inline void addSingleCluster(QJsonObject &descriptor)
{
    const auto mode = [](const char *id, int code) {
        return QJsonObject{{"id", id},
                           {"description", QStringLiteral("Mode %1").arg(QLatin1String(id))},
                           {"model_ids", QJsonArray{code}},
                           {"muted_dsp_channels", QJsonObject()}};
    };
    const QJsonObject group{{"id", "g"},
                            {"name", "Group"},
                            {"description", "d"},
                            {"failure_modes", QJsonArray{mode("a", FirstModeCode), mode("b", SecondModeCode)}}};
    const QJsonObject element{
        {"component_id", "~.box"}, {"position", QJsonArray{0, 0, 0}}, {"direction", QJsonArray{0, 0, 0}}};
    const QJsonObject setup{{"setup_id", "one"},
                            {"name", "One"},
                            {"beamsteering_mode", "2d"},
                            {"elements", QJsonArray{element}},
                            {"fallback_groups", QJsonArray{group}}};
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    systems.append(QJsonObject{{"speaker_system_id", "~.single"},
                               {"name", "Single"},
                               {"manufacturer", "Maker"},
                               {"system_category", 4},
                               {"dsp_type_id", 273},
                               {"setups", QJsonArray{setup}}});
    descriptor["speaker_systems"] = systems;
}

class World : public BeamSystemWorld::World
{
protected:
    World()
        : BeamSystemWorld::World(addSingleCluster)
        , deviceManager(&repository(), ip(11))
    {
        bound = HostTest::pollHostQuickly(deviceManager, host, ip(11), ip(12));
        deviceManager.ipExchanger()->setOnlineTimeoutMs(HostTest::QuickOnlineTimeoutMs);
    }

    //! A one-box system of the cluster with failure modes, or of the free array.
    Tebil::BeamLoudspeakerSystemObject *addSystem(bool withFailureModes = true)
    {
        Placement placement;
        placement.boxes = 1;
        if (withFailureModes) {
            placement.systemId = QStringLiteral("sd.single");
            placement.setupId = QStringLiteral("one");
        }
        return addBeamSystem(placement);
    }

    //! The simulated array named "Array" that carries the box's DSP model and the unique id.
    std::unique_ptr<TestArray> makeArray(quint32 uniqueId, const Tebik::DPreset &live)
    {
        Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
        Tebik::DeviceData::Block block{};
        block[0] = quint8(273 & 0xFF);
        block[1] = quint8(273 >> 8);
        block[27] = 1;
        spec.deviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
        spec.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {BoxModelId}));
        spec.setName(QStringLiteral("Array"));
        auto made = std::make_unique<TestArray>(spec, &repository(), uniqueId);
        made->applyDescriptionEntries(
            {Tebik::ModelIdentEntry::forUpload(QStringLiteral("Box"), BoxModelId).toByteArray()});
        made->setLivePreset(live);
        return made;
    }

    /*!
     * The system linked to the simulated array through the connected-devices
     * model's mapper, settled; null when the pair does not settle.
     */
    Tebil::MappedSpeaker *link(bool withFailureModes = true)
    {
        return link(addSystem(withFailureModes), true);
    }

    /*!
     * The system given, attached to the simulated array that carries its
     * unique id; settled when asked, else as soon as the device is attached
     * (a system of several boxes never fits the one-box array).
     */
    Tebil::MappedSpeaker *link(Tebil::BeamLoudspeakerSystemObject *linked, bool settle)
    {
        system = linked;
        if (!system)
            return nullptr;
        array = makeArray(*system->uniqueId(), *system->dspPreset());
        connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                         configuration.get());
        mapper = connected->deviceMapper();
        auto *mapped = qobject_cast<Tebil::MappedSpeaker *>(mapper->findMappedDevice(system));
        host.addComponent(array.get());
        deviceManager.initIpPolling();
        if (!mapped || !ZuvTest::waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        device = found.first().at(0).value<Tebik::Device *>();
        if (!settle)
            return ZuvTest::waitUntil([&] { return mapped->physicalDevice() == device; }, 5000) ? mapped : nullptr;
        const bool settled = ZuvTest::waitUntil(
            [&] { return mapped->syncState() == Tebil::Dad::ReadyToSync || mapped->syncState() == Tebil::Dad::InSync; },
            5000);
        return settled ? mapped : nullptr;
    }

    Tebil::MockDeviceHost host;
    bool bound = false;
    Tebil::DeviceManager deviceManager;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
    Tebil::Cus::Manager cusManager{&deviceManager, &repository()};
    std::unique_ptr<Tebil::SystemConnectedDevicesModel> connected;
    Tebil::DeviceMapper *mapper = nullptr;
    std::unique_ptr<TestArray> array;
    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebik::Device *device = nullptr;
};

} // namespace SpeakerWorld
