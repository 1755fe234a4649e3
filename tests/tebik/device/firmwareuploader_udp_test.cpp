// Firmware updates through the real UDP exchanger against a loopback device:
// the protocol-2 road with bootloader, image transfers, trigger, restart and
// return, and the protocol-1 road where the device fetches "firmware.bin"
// from the uploader's TFTP server.
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/firmware/firmwareuploader.h"

#include "firmwareimages.h"
#include "testdevice.h"
#include "udpfixture.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

using Tebik::FirmwareUploader;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

namespace {

using Status = FirmwareUploader::Status;

// A TFTP port of this process's own, so parallel runs on one machine do not meet.
const quint16 kTftpPort = static_cast<quint16>(23000 + QCoreApplication::applicationPid() % 20000);

constexpr quint32 v(int a, int b, int c, int d)
{
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! A two-component device on the exchanger whose online state follows the exchanger's.
class UdpFirmwareUpdate : public ZuvTest::UdpExchangerFixture
{
protected:
    UdpFirmwareUpdate(int exchangerHost, int deviceHost, quint32 uid, int version)
        : UdpExchangerFixture(exchangerHost, deviceHost, uid, version)
        , device(&exchanger, Tebik::ConnectionInfo(ip(deviceHost)), 2, version)
    {
        device.uid = uid;
        device.data[0][0] = 176;
        std::memcpy(device.data[0].data() + 33, "Amp", 4);
        exchanger.setOnlineTimeoutMs(300);
        exchanger.setDiscoveryIntervalMs(100);

        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().setValue(Tebil::FirmwareRepositoryUniversal::bootloaderKeySettingsKey,
                             QString::fromLatin1(ownKey.toBase64()));
        QDir(dir.path()).mkdir(QStringLiteral("repo"));
        bootloader = ZuvTest::writeFile(dir, QStringLiteral("repo/amp-bl-273-v0.3.0.0.sfwu"),
                                        ZuvTest::encipheredImage("bootloader 0.3", ownKey));
        repository = std::make_unique<Tebil::FirmwareRepositoryUniversal>(dir.filePath(QStringLiteral("repo")),
                                                                         dir.filePath(QStringLiteral("libs")));
        uploader = std::make_unique<FirmwareUploader>(QStringLiteral("fwudptest"), repository.get());
        uploader->setTftpPort(kTftpPort);
    }
    ~UdpFirmwareUpdate() override
    {
        QSettings().remove(Tebil::FirmwareRepositoryUniversal::bootloaderKeySettingsKey);
        QSettings::setDefaultFormat(QSettings::NativeFormat);
    }

    //! What the device manager does for its devices.
    void followExchanger()
    {
        QObject::connect(&exchanger, &Tebik::IpDataExchanger::onlineStateChanged, &device,
                         [this](const QHostAddress &address, uint, int, bool online) {
                             if (address == udpDevice.address())
                                 setOnline(online);
                         });
    }

    void setOnline(bool online, int component = -1)
    {
        if (component < 0)
            device.online.fill(online);
        else
            device.online.setBit(component, online);
        Q_EMIT device.onlineStateChanged(&device);
        Q_EMIT device.deviceDataChanged(&device);
    }
    QString file(const QByteArray &content)
    {
        return ZuvTest::writeFile(dir, QStringLiteral("update.bin"), content);
    }
    QString lastText() const { return texts.isEmpty() ? QString() : texts.last(); }

    const QByteArray ownKey = QByteArray(32, '\x5e');
    QTemporaryDir dir;
    QString bootloader;
    ZuvTest::TestDevice device;
    std::unique_ptr<Tebil::FirmwareRepositoryUniversal> repository;
    std::unique_ptr<FirmwareUploader> uploader;
    QList<Status> endings;
    QStringList texts;

    void listen()
    {
        QObject::connect(uploader.get(), &FirmwareUploader::finished, &device,
                         [this](Status status) { endings.append(status); });
        QObject::connect(uploader.get(), &FirmwareUploader::logOutputAvailable, &device,
                         [this](const QString &text) { texts.append(text); });
    }
};

class UdpProtocol2Update : public UdpFirmwareUpdate
{
protected:
    UdpProtocol2Update() : UdpFirmwareUpdate(132, 133, 0xF1A50133u, 1) {}
};

TEST_F(UdpProtocol2Update, BootloaderImageTriggerRestartAndReturn)
{
    udpDevice.versionRecords = {{0, TestUdpDevice::versionRecord(v(0, 3, 0, 0), v(0, 3, 0, 0))},
                                {1, TestUdpDevice::versionRecord(v(0, 2, 0, 0), v(0, 3, 0, 0))}};
    udpDevice.versionRecordsAfterRestart = {{0, TestUdpDevice::versionRecord(v(0, 3, 0, 0), v(0, 3, 0, 0))},
                                            {1, TestUdpDevice::versionRecord(v(0, 3, 0, 0), v(0, 3, 0, 0))}};
    udpDevice.restartSilenceMs = 900;
    const QByteArray image = ")HMX)FWU" + QByteArray(1800, '\x3d');
    uploader->setFile(file(image));
    uploader->setTimeout(5000);
    listen();
    followExchanger();

    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 15000)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::Done});
    ASSERT_EQ(udpDevice.firmwareTransfers.size(), 3);
    EXPECT_EQ(udpDevice.firmwareTransfers.at(0).component, 1);
    EXPECT_TRUE(udpDevice.firmwareTransfers.at(0).bootloader);
    EXPECT_EQ(udpDevice.firmwareTransfers.at(0).image, fileBytes(bootloader));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(udpDevice.firmwareTransfers.at(c + 1).component, c);
        EXPECT_FALSE(udpDevice.firmwareTransfers.at(c + 1).bootloader);
        EXPECT_EQ(udpDevice.firmwareTransfers.at(c + 1).image, image);
    }
    EXPECT_EQ(udpDevice.switchCount, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Amp is updating itself, waiting for it to come back online...")));
}

class UdpProtocol1Update : public UdpFirmwareUpdate
{
protected:
    UdpProtocol1Update() : UdpFirmwareUpdate(134, 135, 0xF1A50135u, 0) {}

    //! The device fetches the image as soon as it is switched, and is gone while it flashes it.
    void fetchOnSwitch()
    {
        udpDevice.onOther = [this](const TestUdpDevice::Received &r) { udpDevice.fetchOverTftp(r.from, kTftpPort); };
        QObject::connect(uploader.get(), &FirmwareUploader::logOutputAvailable, &device, [this](const QString &text) {
            if (text == QLatin1String("The firmware upload is finished.")) {
                udpDevice.setSilent(true);
                setOnline(false);
            }
        });
    }
};

struct ServedCase {
    const char *name;
    QByteArray content;
    int skipped;
};

class UdpProtocol1Served : public UdpProtocol1Update, public ::testing::WithParamInterface<ServedCase>
{
};

TEST_P(UdpProtocol1Served, TheDeviceFetchesTheImageAndTheUpdateEndsWhenItsLastComponentIsBack)
{
    const ServedCase &c = GetParam();
    uploader->setFile(file(c.content));
    uploader->setTimeout(20000);
    listen();
    fetchOnSwitch();

    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return udpDevice.fetchDone; }, 10000)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(udpDevice.fetched, c.content.mid(c.skipped));
    ASSERT_TRUE(waitUntil(
        [&] { return lastText() == QLatin1String("Amp is busy carrying out the update. Waiting for it to come back online..."); },
        5000));
    EXPECT_TRUE(endings.isEmpty());

    // The uploader hears of the device at once: it still waits for the other component.
    setOnline(true, 0);
    EXPECT_TRUE(endings.isEmpty()) << "one component is still away";
    EXPECT_EQ(uploader->phase(), FirmwareUploader::Finishing);
    setOnline(true, 1);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 2000));
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::Done});
    EXPECT_EQ(lastText(), QStringLiteral("Amp is now up and running with the new firmware."));
}

QByteArray content(const QByteArray &head, int size)
{
    QByteArray bytes = head;
    for (int i = bytes.size(); i < size; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, UdpProtocol1Served,
                         ::testing::Values(ServedCase{"TaggedUpdateWithoutItsTags", content(")JHW)FWU", 1500), 8},
                                           ServedCase{"UnidentifiedWhole", content("plain", 1024), 0},
                                           ServedCase{"EncipheredWhole", content(")JHW)FWE", 700), 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UdpProtocol1Update, ADeviceThatDoesNotComeBackLeavesTheUpdateIncomplete)
{
    uploader->setFile(file(content(")JHW)FWU", 600)));
    uploader->setTimeout(200);
    listen();
    fetchOnSwitch();
    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 10000)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::Incomplete});
    EXPECT_EQ(lastText(), QStringLiteral("<b>Warning:</b> The firmware update seems to have worked, but the device "
                                         "cannot be found back on the network."));
}

TEST_F(UdpProtocol1Update, OnlyTheUpdatedDeviceIsServedAndSilenceEndsTheUpdateAfterTenSeconds)
{
    uploader->setFile(file(content(")JHW)FWU", 600)));
    listen();
    // Someone else asks for the image; the device itself never does.
    TestUdpDevice intruder(ip(136), 0xF1A50136u, 0);
    udpDevice.onOther = [&](const TestUdpDevice::Received &r) { intruder.fetchOverTftp(r.from, kTftpPort); };

    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 15000));
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::InitFailed});
    EXPECT_TRUE(intruder.fetched.isEmpty());
    EXPECT_EQ(lastText(), QStringLiteral("<b>Error:</b> The firmware update could not be initialized.<br>"
                                         "This may have happened because of a conflict with your system's firewall."));
}

TEST_F(UdpProtocol1Update, AServerThatCannotListenEndsTheUpdateWithoutSwitching)
{
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(ip(134), 0));
    uploader->setTftpPort(taken.localPort());
    uploader->setFile(file(content(")JHW)FWU", 600)));
    listen();
    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 5000));
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::InitFailed});
    EXPECT_EQ(lastText(), QStringLiteral("<b>Error:</b> Failed to initialize the server for firmware update."));
    ASSERT_TRUE(trafficArrived());
    EXPECT_EQ(udpDevice.received.size(), udpDevice.discoveries.size()) << "the device was never switched";
}

TEST_F(UdpProtocol1Update, AnImageThatCannotBeServedEndsTheUpdateBeforeTheSwitch)
{
    uploader->setFile(file(")JHW)FWU"));
    listen();
    uploader->start(&device, nullptr, true);
    ASSERT_TRUE(waitUntil([&] { return !endings.isEmpty(); }, 2000));
    EXPECT_EQ(endings, QList<Status>{FirmwareUploader::InitFailed});
    ASSERT_TRUE(trafficArrived());
    EXPECT_EQ(udpDevice.received.size(), udpDevice.discoveries.size()) << "the device was never switched";
}

} // namespace
