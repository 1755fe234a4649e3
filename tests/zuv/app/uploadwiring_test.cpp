// Uploads started from the main window put their questions and failures to
// the user through the prompt interface, on simulated amplifiers that the
// window's device manager finds over loopback UDP.
#include "zuv/app/systemmanagerwindow.h"

#include "archivefixture.h"
#include "flowprompt.h"
#include "hostedampfixture.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devices/syncmanageramp2.h"
#include "zuv/app/appstyle.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include <QNetworkAddressEntry>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zuv::Man::SystemManagerWindow;

namespace {

constexpr int WindowAt = 131;
constexpr int FirstAmpAt = 132;

//! Also accepts the dialogs it is asked to run, when told to.
class AcceptingPrompt : public AppTest::FlowPrompt
{
public:
    bool acceptDialogs = false;
    int execDialog(QDialog &dialog) override
    {
        AppTest::FlowPrompt::execDialog(dialog);
        return acceptDialogs ? QDialog::Accepted : QDialog::Rejected;
    }
};

class UploadWiring : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    UploadWiring()
    {
        QSettings().remove(QString());
        SystemManagerWindow::Options options;
        options.interfaceAddress = HostedCus::ip(WindowAt);
        options.builtInSpeakerLibPath = emptyLibrary.path();
        window = std::make_unique<SystemManagerWindow>(&HostedCus::repository(), options);
    }

    ~UploadWiring() override { window.reset(); }

    //! Puts amplifiers "Amp A", "Amp B" ... on loopback and waits until the window's table lists them online.
    bool hostAmps(int count)
    {
        QNetworkAddressEntry loopback;
        loopback.setIp(HostedCus::ip(WindowAt));
        loopback.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        loopback.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        Tebik::IpDataExchanger *exchanger = window->deviceManager()->ipExchanger();
        exchanger->setInterfaceLister([loopback] {
            return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test"), loopback}};
        });
        quint16 port = 0;
        QList<QHostAddress> targets;
        for (int i = 0; i < count; ++i) {
            amps.push_back(std::make_unique<HostedCus::HostedAmp>(QStringLiteral("Amp %1").arg(QChar('A' + i)),
                                                                  0x5EED0100u + quint32(i)));
            hosts.push_back(std::make_unique<Tebil::MockDeviceHost>());
            hosts.back()->addComponent(amps.back().get());
            if (!hosts.back()->bind(HostedCus::ip(FirstAmpAt + i), port))
                return false;
            port = hosts.back()->port();
            targets.append(HostedCus::ip(FirstAmpAt + i));
        }
        exchanger->setDevicePort(port);
        exchanger->setDiscoveryTargets(targets);
        exchanger->setDiscoveryIntervalMs(200);
        exchanger->setV2CommandTimeoutMs(300);
        window->deviceManager()->setRetryIntervalMs(400);
        return ZuvTest::waitUntil(
            [&] {
                for (int i = 0; i < count; ++i) {
                    const Zuv::Man::ManagerDeviceEntry *e = entry(i);
                    if (!e || !e->device()->allComponentsOnline() || !e->syncManager())
                        return false;
                }
                return true;
            },
            10000);
    }

    const Zuv::Man::ManagerDeviceEntry *entry(int i) const
    {
        for (Tebik::Device *device : window->deviceManager()->devices()) {
            if (device->uniqueId() == amps.at(size_t(i))->uniqueId())
                return window->overviewModel()->entryFor(device);
        }
        return nullptr;
    }

    Tebil::SyncManagerAmp2 *syncOf(int i) const
    {
        return qobject_cast<Tebil::SyncManagerAmp2 *>(entry(i)->syncManager());
    }

    //! Crossover presets the amplifier lists.
    int crossoverCount(int i) const { return syncOf(i)->xoverPresetInfoList().totalPresetCount(); }

    QTemporaryDir emptyLibrary;
    QTemporaryDir files;
    AcceptingPrompt prompt;
    ZuvTest::LogCapture log;
    std::vector<std::unique_ptr<HostedCus::HostedAmp>> amps;
    std::vector<std::unique_ptr<Tebil::MockDeviceHost>> hosts;
    std::unique_ptr<SystemManagerWindow> window;
};

TEST_F(UploadWiring, DefinitionDataGoesToTheAmplifierAndItsQuestionsReachTheUser)
{
    ASSERT_TRUE(hostAmps(1));
    const QString ddd = ZuvTest::writeFile(files, QStringLiteral("speaker.ddd"),
                                           ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}}));
    prompt.openAnswer = ddd;
    Q_EMIT window->overviewModel()->uploadDddRequested(entry(0));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return crossoverCount(0) == 2; }, 10000))
        << log.lines().filter(QRegularExpression("(?i)xov|ddd|upload|fail|prompt")).join('\n').toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("No prompt installed")));

    // Again: the presets are there already, and the user is asked which go again; declining changes nothing.
    prompt.dialogs.clear();
    Q_EMIT window->overviewModel()->uploadDddRequested(entry(0));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.dialogs.isEmpty(); }, 10000));
    EXPECT_EQ(crossoverCount(0), 2);
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("No prompt installed")));
}

TEST_F(UploadWiring, ARefusedUploadShowsItsReason)
{
    ASSERT_TRUE(hostAmps(1));
    // The amplifier is busy for every preset it is sent.
    amps.front()->refuseBusy = [](const Tebik::BasicHeader &h) {
        return !h.testFlag(Tebik::BasicHeader::REQ) && h.type() != 9;
    };
    const QString ddd = ZuvTest::writeFile(files, QStringLiteral("speaker.ddd"),
                                           ArchiveFixture::makeDdd({176, 4, false, {"p1"}, 0, "m1.l1", "c1", {}}));
    prompt.openAnswer = ddd;
    Q_EMIT window->overviewModel()->uploadDddRequested(entry(0));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.questions.isEmpty(); }, 10000));
    const AppTest::RecordingPrompt::Question &box = prompt.questions.first();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Failed Uploading Project"));
    EXPECT_EQ(box.text,
              QStringLiteral("Uploading the preset \"p1\" to \"Amp A\" failed: The request was rejected by device (Code 3)."));
    EXPECT_EQ(crossoverCount(0), 0);
}

} // namespace
