#pragma once
// A device manager polling simulated devices that a MockDeviceHost puts on
// loopback UDP, and a plain simulated device for the roads that need no
// presets: it answers device-data reads and live-mode commands and refuses
// everything else.

#include "tebik/config/dcruniversal.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/mockdevicehost.h"

#include "waituntil.h"

#include <QNetworkAddressEntry>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace HostTest {

inline QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

//! The exchanger sees a single loopback interface at the address, so tests on 127.0.0.0/8 need no real network.
inline void useLoopbackInterface(Tebik::IpDataExchanger *exchanger, const QHostAddress &at)
{
    QNetworkAddressEntry entry;
    entry.setIp(at);
    entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
    entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
    exchanger->setInterfaceLister([entry] {
        return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test%1").arg(entry.ip().toString()),
                                                              entry}};
    });
}

//! The online time-out the device worlds give their managers: short, so that
//! a device gone away is noticed within a test. A sanitized build unwinds the
//! stack of every allocation, which can keep the event loop from a device's
//! answers for longer than that, and the device would be taken for gone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int QuickOnlineTimeoutMs = 2500;
#else
constexpr int QuickOnlineTimeoutMs = 600;
#endif

/*!
 * Binds the host at hostAt and points the manager, whose only interface is
 * managerAt, at it: discovery every 100 ms, a command time-out of 200 ms so a
 * dropped answer times out within a test, retries every 300 ms. False when
 * the host could not bind.
 */
inline bool pollHostQuickly(Tebil::DeviceManager &manager, Tebil::MockDeviceHost &host, const QHostAddress &managerAt,
                            const QHostAddress &hostAt)
{
    useLoopbackInterface(manager.ipExchanger(), managerAt);
    const bool bound = host.bind(hostAt, 0);
    manager.ipExchanger()->setDevicePort(host.port());
    manager.ipExchanger()->setDiscoveryTargets({hostAt});
    manager.ipExchanger()->setDiscoveryIntervalMs(100);
    manager.ipExchanger()->setV2CommandTimeoutMs(200);
    manager.setRetryIntervalMs(300);
    return bound;
}

//! Read once per program: reading the embedded descriptions is slow.
inline const Tebil::DCRUniversal &repo()
{
    static const Tebil::DCRUniversal r;
    return r;
}

inline Tebik::DeviceData deviceDataOf(quint16 typeId, quint8 channels = 0)
{
    Tebik::DeviceData::Block block{};
    block[0] = quint8(typeId & 0xFF);
    block[1] = quint8(typeId >> 8);
    block[4 + 3] = 1; // firmware 1.0.0.0
    block[27] = channels; // the component count of types from 256 on
    return Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
}

class PlainMock : public Tebik::MockDevice
{
public:
    PlainMock(quint16 typeId, quint32 uniqueId, quint8 channels = 0)
        : MockDevice(&repo(), deviceDataOf(typeId, channels), nullptr)
        , mData(deviceDataOf(typeId, channels))
        , mUniqueId(uniqueId)
    {
    }

    Tebik::DeviceData deviceData() const override { return mData; }
    QByteArrayList descriptionEntries() const override { return {Tebil::amp2InitialDescriptionBlob(1)}; }
    quint32 uniqueId() const override { return mUniqueId; }

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        if (header.type() == 2 && header.testFlag(Tebik::BasicHeader::REQ)) {
            const Tebik::DeviceData::Block &block = *mData.constBlock();
            return reply(replyHeader(command), QByteArray(2, '\0')
                                                   + QByteArray(reinterpret_cast<const char *>(block.data()),
                                                                int(block.size()))
                                                   + descriptionEntries().first());
        }
        if (header.type() == 9)
            return reply(replyHeader(command));
        throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
    }

private:
    Tebik::DeviceData mData;
    quint32 mUniqueId;
};

//! Whether a command is the first-component device-data read.
inline bool isDeviceDataRead(const Tebik::BasicHeader &h)
{
    return h.type() == 2 && h.testFlag(Tebik::BasicHeader::REQ) && !h.payload().startsWith('\x01');
}

/*!
 * The manager on 127.0.0.<managerAt> with short discovery, command and retry
 * times, polling the host's address; the host takes any free port.
 */
class HostFixture : public ::testing::Test
{
protected:
    static constexpr int RetryMs = 400;

    HostFixture(int managerAt, int hostAt)
        : manager(&repo(), ip(managerAt))
    {
        useLoopbackInterface(manager.ipExchanger(), ip(managerAt));
        bound = host.bind(ip(hostAt), 0);
        manager.ipExchanger()->setDevicePort(host.port());
        manager.ipExchanger()->setDiscoveryTargets({ip(hostAt)});
        manager.ipExchanger()->setDiscoveryIntervalMs(200);
        manager.ipExchanger()->setV2CommandTimeoutMs(200);
        manager.setRetryIntervalMs(RetryMs);
    }

    //! Polls and waits for the device to be announced.
    Tebik::Device *startAndWaitFound(int ms = 5000)
    {
        manager.initIpPolling();
        if (!ZuvTest::waitUntil([&] { return found.count() >= 1; }, ms))
            return nullptr;
        return found.first().at(0).value<Tebik::Device *>();
    }

    int hostCommands(const std::function<bool(const Tebik::BasicHeader &)> &which) const
    {
        return int(std::count_if(host.commands().begin(), host.commands().end(), which));
    }

    Tebil::MockDeviceHost host;
    bool bound = false;
    Tebil::DeviceManager manager;
    QSignalSpy found{&manager, &Tebil::DeviceManager::deviceFound};
};

} // namespace HostTest
