#pragma once
// The custom-control manager over a real device manager that finds simulated
// second-generation amplifiers on loopback UDP, one MockDeviceHost per
// amplifier, all on one port at their own addresses. The amplifiers can be
// told to refuse chosen commands with BUSY; a host can drop answers (a
// time-out) or fall silent (the device goes offline).

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/mockdevicehost.h"

#include "waituntil.h"

#include <QColor>
#include <QHostAddress>
#include <QNetworkAddressEntry>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace HostedCus {

inline QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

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

inline Tebik::TIAddr inputAddr(int i)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), i};
}

//! Message types of the custom-controller commands.
enum CusConMessage { DefinitionMessage = 13, LiveMessage = 14, EraseMessage = 15, ValuesMessage = 16 };

//! Whether a command writes (a definition or values) rather than reads.
inline bool isWrite(const Tebik::BasicHeader &h, int type)
{
    return h.type() == type && !h.testFlag(Tebik::BasicHeader::REQ);
}

//! A type-176 amplifier that refuses the commands the test names with BUSY.
class HostedAmp : public Tebil::Amp2MockDevice
{
public:
    HostedAmp(const QString &name, quint32 uniqueId)
        : Amp2MockDevice(dataNamed(name), &repository(), amp2TypeId(), uniqueId)
    {
        const std::unique_ptr<Tebik::DPreset> live = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        setLivePreset(*live);
    }

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        if (refuseBusy && refuseBusy(header))
            throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::Busy, busyDetails);
        return Amp2MockDevice::handleMessage(command);
    }

    static Tebik::DeviceData dataNamed(const QString &name)
    {
        Tebik::DeviceData data;
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        block[4 + 3] = 1; // firmware 1.0.0.0
        data.append(block);
        data.setName(name);
        return data;
    }

    std::function<bool(const Tebik::BasicHeader &)> refuseBusy;
    //! Detail flags of the BUSY answers; detail 0 tells that another control unit holds the device.
    quint8 busyDetails = 0;
};

class HostedAmpFixture : public ::testing::Test
{
protected:
    struct Hosted
    {
        std::unique_ptr<HostedAmp> amp;
        std::unique_ptr<Tebil::MockDeviceHost> host;
    };

    /*!
     * The device manager on 127.0.0.<managerAt> with short discovery, command
     * and online times; one amplifier per address of hostsAt, named "Amp A",
     * "Amp B" ... in that order, or by names where it lists one.
     */
    HostedAmpFixture(int managerAt, const QList<int> &hostsAt, const QStringList &names = {})
        : deviceManager(&repository(), ip(managerAt))
    {
        QNetworkAddressEntry entry;
        entry.setIp(ip(managerAt));
        entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        Tebik::IpDataExchanger *exchanger = deviceManager.ipExchanger();
        exchanger->setInterfaceLister([entry] {
            return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test%1").arg(entry.ip().toString()),
                                                                   entry}};
        });
        quint16 port = 0;
        QList<QHostAddress> targets;
        for (int i = 0; i < hostsAt.size(); ++i) {
            Hosted h;
            h.amp = std::make_unique<HostedAmp>(i < names.size() ? names.at(i)
                                                                 : QStringLiteral("Amp %1").arg(QChar('A' + i)),
                                                0x5EED0000u + quint32(hostsAt.at(i)));
            h.host = std::make_unique<Tebil::MockDeviceHost>();
            h.host->addComponent(h.amp.get());
            // The first host takes any free port; the others share it at their own addresses.
            bound = h.host->bind(ip(hostsAt.at(i)), port) && (i == 0 || bound);
            port = h.host->port();
            targets.append(ip(hostsAt.at(i)));
            hosted.push_back(std::move(h));
        }
        exchanger->setDevicePort(port);
        exchanger->setDiscoveryTargets(targets);
        exchanger->setDiscoveryIntervalMs(200);
        exchanger->setV2CommandTimeoutMs(200);
        exchanger->setOnlineTimeoutMs(1500);
        deviceManager.setRetryIntervalMs(400);
        cus = std::make_unique<Tebil::Cus::Manager>(&deviceManager, &repository());
        cus->setRetryInterval(400);
        QObject::connect(cus.get(), &Tebil::Cus::Manager::receivedListFromDevice, cus.get(),
                         [this](Tebik::Device *d) { ++answeredLists[d]; });
    }

    /*!
     * Polls and waits until every amplifier is found and online and the
     * manager has merged the lists it asked for on finding them, so that a
     * test starts without list reads of the discovery still on their way.
     */
    bool findAll(int ms = 8000)
    {
        if (!bound)
            return false;
        deviceManager.initIpPolling();
        return ZuvTest::waitUntil(
                   [&] {
                       for (size_t i = 0; i < hosted.size(); ++i) {
                           if (!device(int(i)) || !device(int(i))->allComponentsOnline())
                               return false;
                       }
                       return true;
                   },
                   ms)
            && listsQuiet(ms);
    }

    /*!
     * Waits until every list request that reached an amplifier has been
     * answered and merged, and each was asked at least once: no list read is
     * on its way, so counts taken now only grow by what the test causes.
     */
    bool listsQuiet(int ms = 5000)
    {
        return ZuvTest::waitUntil(
            [&] {
                for (size_t i = 0; i < hosted.size(); ++i) {
                    const int sent = listRequests(int(i));
                    if (sent == 0 || answeredLists.value(device(int(i))) < sent)
                        return false;
                }
                return true;
            },
            ms);
    }

    //! The device the manager made for amplifier i, or null before it is found.
    Tebik::Device *device(int i) const
    {
        const quint32 uid = hosted.at(size_t(i)).amp->uniqueId();
        const QSet<Tebik::Device *> devices = deviceManager.devices();
        for (Tebik::Device *d : devices) {
            if (d->uniqueId() == uid)
                return d;
        }
        return nullptr;
    }

    HostedAmp &amp(int i) { return *hosted.at(size_t(i)).amp; }
    Tebil::MockDeviceHost &host(int i) { return *hosted.at(size_t(i)).host; }

    //! Commands of the kind that reached amplifier i.
    int commands(int i, const std::function<bool(const Tebik::BasicHeader &)> &which)
    {
        const QList<Tebik::BasicHeader> &all = host(i).commands();
        return int(std::count_if(all.begin(), all.end(), which));
    }
    QHash<const Tebik::Device *, int> answeredLists;

    int listRequests(int i)
    {
        return commands(i, [](const Tebik::BasicHeader &h) {
            const QByteArray payload = h.payload();
            return h.type() == 3 && h.testFlag(Tebik::BasicHeader::REQ) && !payload.isEmpty() && (payload.at(0) & 2);
        });
    }

    //! Drops amplifier i's answers to the commands the filter names, so that they time out.
    void dropAnswers(int i, std::function<bool(const Tebik::BasicHeader &)> which)
    {
        host(i).setAnswerFilter([which](const Tebik::BasicHeader &h) { return !which(h); });
    }

    //! A gain on input 0 of each listed amplifier.
    std::shared_ptr<Tebik::CusConDefinition> definitionOn(const QByteArray &id, const QString &name,
                                                          const QList<int> &amps)
    {
        auto def = std::make_shared<Tebik::CusConDefinition>(name, QColor(40, 50, 60), id);
        Tebik::CusConCtlDefinition control;
        control.name = "Level";
        control.type = Tebik::CusConCtlType::Gain;
        for (int i : amps)
            control.connections.push_back({amp(i).uniqueId(), inputAddr(0)});
        def->addControl(std::move(control));
        return def;
    }

    std::vector<Tebik::Device *> devicesOf(const QList<int> &amps) const
    {
        std::vector<Tebik::Device *> result;
        for (int i : amps)
            result.push_back(device(i));
        return result;
    }

    //! Waits until the manager's synchroniser of the identifier is in the state with that many devices.
    bool awaitSyncer(const QByteArray &id, Tebil::Cus::DefinitionState state, int deviceCount, int ms = 5000)
    {
        return ZuvTest::waitUntil(
            [&] {
                Tebil::Cus::DeviceSyncer *syncer = cus->syncer(id);
                return syncer && syncer->state() == state && syncer->devices().size() == deviceCount
                       && !syncer->isBusy();
            },
            ms);
    }

    std::vector<Hosted> hosted;
    bool bound = false;
    Tebil::DeviceManager deviceManager;
    std::unique_ptr<Tebil::Cus::Manager> cus;
};

} // namespace HostedCus
