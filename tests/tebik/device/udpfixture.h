#pragma once
// The real UDP exchanger on one loopback interface that has found a
// loopback test device by unicast discovery. Every fixture of this test
// program takes its own pair of addresses from 127.0.0.70 to 127.0.0.89 or
// from 127.0.0.130 to 127.0.0.139.

#include "tebik/protocol/transport/ipdataexchanger.h"

#include "postedevents.h"
#include "testudpdevice.h"
#include "testutil.h"
#include "waituntil.h"

#include <QNetworkAddressEntry>
#include <QSignalSpy>

namespace ZuvTest {

class UdpExchangerFixture : public ::testing::Test
{
protected:
    /*!
     * The exchanger on 127.0.0.<exchangerHost>, the device on
     * 127.0.0.<deviceHost>; version 1 for a protocol-2 device, 0 for protocol 1.
     */
    UdpExchangerFixture(int exchangerHost, int deviceHost, quint32 uniqueId, int version = 1)
        : udpDevice(ip(deviceHost), uniqueId, version)
        , exchanger(ip(exchangerHost), version)
    {
        QNetworkAddressEntry entry;
        entry.setIp(ip(exchangerHost));
        entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        const QString name = QStringLiteral("test%1").arg(exchangerHost);
        exchanger.setInterfaceLister(
            [entry, name] { return QList<Tebik::IpDataExchanger::LocalInterface>{{name, entry}}; });
        exchanger.setDiscoveryTargets({udpDevice.address()});
        exchanger.setDevicePort(udpDevice.port());
    }

    void SetUp() override
    {
        ASSERT_TRUE(udpDevice.bound);
        QSignalSpy started(&exchanger, &Tebik::IpDataExchanger::newProtocolStarted);
        exchanger.startPolling();
        ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }, 2000));
    }

    static QHostAddress ip(int n) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(n)); }

    /*!
     * Whether every datagram the exchanger has sent the device so far, and
     * every send queued to it, has arrived. A discovery, sent now through the
     * socket that carries the commands too, reaches the device after them.
     */
    bool trafficArrived(int ms = 5000)
    {
        deliverPostedEvents();
        const int seen = udpDevice.discoveries.size();
        exchanger.startPolling();
        return waitUntil([&] { return udpDevice.discoveries.size() > seen; }, ms);
    }

    TestUdpDevice udpDevice;
    Tebik::IpDataExchanger exchanger;
};

} // namespace ZuvTest
