// Uploads started from the main window put their questions and failures to
// the user through the prompt interface, on simulated amplifiers that the
// window's device manager finds over loopback UDP.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "archivefixture.h"
#include "flowprompt.h"
#include "hostedampfixture.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devicesui/devicesuiregistration.h"
#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devices/syncmanageramp2.h"
#include "zuv/app/appstyle.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include <QJsonObject>
#include <QNetworkAddressEntry>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zuv::Man::SystemManagerWindow;

namespace {

// Numbers handed to HostedCus::ip. The window takes 131 and amplifier i takes 132 + i, so "Amp A"
// is at 132 and "Amp B" at 133. A further amplifier must not land on the window's own number.
constexpr int WindowAt = 131;
constexpr int FirstAmpAt = 132;

//! Also accepts the dialogs it is asked to run, when told to.
class AcceptingPrompt : public AppTest::FlowPrompt
{
public:
    // While this is false a dialog ends as Rejected, which is the declining answer the repeated
    // upload below counts on.
    bool acceptDialogs = false;
    // The base class runs first for its bookkeeping and its return value is dropped, so the answer
    // depends on acceptDialogs alone.
    int execDialog(QDialog &dialog) override
    {
        AppTest::FlowPrompt::execDialog(dialog);
        return acceptDialogs ? QDialog::Accepted : QDialog::Rejected;
    }
};

// Builds a window over a temporary loudspeaker library. The amplifiers come later, through
// hostAmps, which has to succeed before entry, syncOf or the counting helpers are used. The tests
// then emit the overview model's signals or drop onto a preset model, and poll until the
// amplifiers' lists show the result.
class UploadWiring : public ::testing::Test
{
protected:
    // Runs once, before the first fixture object exists, so the registrations are in place when
    // the constructor creates a window.
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        // The user-preset models of the devices, as the application registers them.
        Tebil::registerDevicesuiLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    UploadWiring()
    {
        // Removing the empty key clears all of the application's settings. It comes before the
        // window is built, so that nothing saved by an earlier test shapes this one.
        QSettings().remove(QString());
        // The installed definitions: a loudspeaker whose presets p1 and p2 the amplifiers can take.
        QJsonObject speaker = ArchiveFixture::minimalDescriptor(QStringLiteral("m1.l1"));
        // The component id "m1.l1.c1" joins the loudspeaker "m1.l1" and the component "c1" that
        // the presets.ddd below names separately. The three spellings have to agree.
        speaker[QStringLiteral("speaker_components")] = ArchiveFixture::minimalComponents({QStringLiteral("m1.l1.c1")});
        ArchiveFixture::writeArchive(library.filePath(QStringLiteral("m1.l1.tvsd")), speaker,
                                     {{QStringLiteral("presets.ddd"),
                                       ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}})}});
        SystemManagerWindow::Options options;
        options.interfaceAddress = HostedCus::ip(WindowAt);
        options.builtInSpeakerLibPath = library.path();
        window = std::make_unique<SystemManagerWindow>(&HostedCus::repository(), options);
    }

    // The window goes first, while the amplifiers, the hosts, the prompt and the log are still
    // there. Doing it here keeps that true even if the members are reordered.
    ~UploadWiring() override { window.reset(); }

    //! Puts amplifiers "Amp A", "Amp B" ... on loopback and waits until the window's table lists them online.
    bool hostAmps(int count)
    {
        QNetworkAddressEntry loopback;
        loopback.setIp(HostedCus::ip(WindowAt));
        loopback.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        loopback.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        Tebik::IpDataExchanger *exchanger = window->deviceManager()->ipExchanger();
        // The entry is captured by value because the exchanger keeps the lister after this
        // function has returned.
        exchanger->setInterfaceLister([loopback] {
            return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test"), loopback}};
        });
        // Zero lets the first host bind to any free port. The later hosts must take that same
        // number on their own addresses, because the exchanger is given one device port for all.
        // If the number is taken there, bind fails and so does hostAmps.
        quint16 port = 0;
        QList<QHostAddress> targets;
        for (int i = 0; i < count; ++i) {
            // Name and number both follow i: for i = 1 they are "Amp B" and 0x5EED0101.
            amps.push_back(std::make_unique<HostedCus::HostedAmp>(QStringLiteral("Amp %1").arg(QChar('A' + i)),
                                                                  0x5EED0100u + quint32(i)));
            hosts.push_back(std::make_unique<Tebil::MockDeviceHost>());
            // The host gets a plain pointer; the amplifier stays owned by amps.
            hosts.back()->addComponent(amps.back().get());
            if (!hosts.back()->bind(HostedCus::ip(FirstAmpAt + i), port))
                return false;
            port = hosts.back()->port();
            targets.append(HostedCus::ip(FirstAmpAt + i));
        }
        // The port is known once the hosts are bound, so discovery is pointed at them after the
        // loop.
        exchanger->setDevicePort(port);
        exchanger->setDiscoveryTargets(targets);
        // Short intervals leave room for many attempts within the wait below: 10000 ms holds about
        // 50 discovery rounds of 200 ms and 25 retries of 400 ms.
        exchanger->setDiscoveryIntervalMs(200);
        exchanger->setV2CommandTimeoutMs(300);
        window->deviceManager()->setRetryIntervalMs(400);
        return ZuvTest::waitUntil(
            [&] {
                for (int i = 0; i < count; ++i) {
                    // All three conditions count. The row alone can appear earlier, and the
                    // helpers below dereference the entry and its sync manager without checking.
                    const Zuv::Man::ManagerDeviceEntry *e = entry(i);
                    if (!e || !e->device()->allComponentsOnline() || !e->syncManager())
                        return false;
                }
                return true;
            },
            10000);
    }

    // Matches by unique id, so the index follows the order of hosting and not the order of
    // discovery. Null until the device manager has found the amplifier.
    const Zuv::Man::ManagerDeviceEntry *entry(int i) const
    {
        for (Tebik::Device *device : window->deviceManager()->devices()) {
            if (device->uniqueId() == amps.at(size_t(i))->uniqueId())
                return window->overviewModel()->entryFor(device);
        }
        return nullptr;
    }

    // Null when the sync manager is of another type. The entry itself must exist already.
    Tebil::SyncManagerAmp2 *syncOf(int i) const
    {
        return qobject_cast<Tebil::SyncManagerAmp2 *>(entry(i)->syncManager());
    }

    //! User presets the amplifier lists.
    int userPresetCount(int i) const
    {
        // Entries without the up flag are skipped, so a list that holds other presets can still
        // give 0.
        int count = 0;
        const Tebik::PresetInfoList &list = entry(i)->device()->presetListSyncer()->presetInfoList();
        for (const Tebik::PresetInfoList::Entry &e : list.entries())
            count += e.index.up ? 1 : 0;
        return count;
    }

    //! Crossover presets the amplifier lists.
    int crossoverCount(int i) const { return syncOf(i)->xoverPresetInfoList().totalPresetCount(); }

    QTemporaryDir library;
    QTemporaryDir files;
    AcceptingPrompt prompt;
    ZuvTest::LogCapture log;
    // Declared before hosts, hence destroyed after them: the hosts hold plain pointers to these
    // amplifiers.
    std::vector<std::unique_ptr<HostedCus::HostedAmp>> amps;
    std::vector<std::unique_ptr<Tebil::MockDeviceHost>> hosts;
    std::unique_ptr<SystemManagerWindow> window;
};

TEST_F(UploadWiring, DefinitionDataGoesToTheAmplifierAndItsQuestionsReachTheUser)
{
    ASSERT_TRUE(hostAmps(1));
    const QString ddd = ZuvTest::writeFile(files, QStringLiteral("speaker.ddd"),
                                           ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}}));
    // The answer has to be in place before the signal, since the upload asks for its file while it
    // runs.
    prompt.openAnswer = ddd;
    Q_EMIT window->overviewModel()->uploadDddRequested(entry(0));
    // Two presets in the file, p1 and p2, make two in the list. On a timeout the matching log
    // lines are printed with the failure.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return crossoverCount(0) == 2; }, 10000))
        << log.lines().filter(QRegularExpression("(?i)xov|ddd|upload|fail|prompt")).join('\n').toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("No prompt installed")));
    // The end of the upload is told in the status bar.
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] {
            return window->statusBar()->currentMessage()
                == QStringLiteral("2 speaker preset(s) uploaded to \"Amp A\".");
        },
        10000))
        << window->statusBar()->currentMessage().toStdString();

    // Again: the presets are there already, and the user is asked which go again; declining changes nothing.
    prompt.dialogs.clear();
    Q_EMIT window->overviewModel()->uploadDddRequested(entry(0));
    // The dialog list was emptied just above; a dialog left from the first upload would otherwise
    // end this wait at once.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.dialogs.isEmpty(); }, 10000));
    EXPECT_EQ(crossoverCount(0), 2);
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("No prompt installed")));
}

TEST_F(UploadWiring, ARefusedUploadShowsItsReason)
{
    ASSERT_TRUE(hostAmps(1));
    // The amplifier is busy for every preset it is sent.
    amps.front()->refuseBusy = [](const Tebik::BasicHeader &h) {
        // Headers with REQ set, and those of type 9, are let through. The hook is installed after
        // hostAmps, so it plays no part in bringing the amplifier online.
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
    // The refused preset must not show up in the amplifier's list either.
    EXPECT_EQ(crossoverCount(0), 0);
}

TEST_F(UploadWiring, AUserPresetCopiedToAnotherAmplifierTakesItsCrossoverPresetAlong)
{
    ASSERT_TRUE(hostAmps(2));
    // Amp A keeps a user preset whose first input uses crossover preset p1 of the installed loudspeaker.
    std::unique_ptr<Tebik::DPreset> stored = syncOf(0)->preset()->clone();
    stored->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("Show"), false);
    // One input feeding one output: the input's reference counts.
    stored->deviceItem()->setChildCount(QStringLiteral("input"), 1);
    stored->deviceItem()->setChildCount(QStringLiteral("output"), 1);
    stored->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), 0}.child(QStringLiteral("input-ref")),
                     0);
    // Preset, component and loudspeaker, the same three names the constructor wrote into the
    // library archive.
    const Tebik::XoverPresetId p1{QStringLiteral("p1"), QStringLiteral("c1"), QStringLiteral("m1.l1")};
    Tebil::writeSpeakerPresetRef(*stored, Tebik::deviceInputAddr(0).child(QStringLiteral("speaker-preset-ref")), p1);
    // Checks the setup itself: if the reference did not count, the copy below would have no
    // crossover preset to take along.
    ASSERT_EQ(Tebil::speakerPresetRefs(*stored), QList<Tebik::XoverPresetId>{p1});
    // Ownership moves to the sync manager, so stored must not be used afterwards.
    syncOf(0)->submitUserPreset(std::move(stored));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return userPresetCount(0) == 1; }, 10000));
    EXPECT_EQ(crossoverCount(1), 0);

    // Picks the entries that userPresetCount counts; after the wait above there is one.
    QList<Tebik::PresetInfoList::Index> indexes;
    for (const Tebik::PresetInfoList::Entry &e : entry(0)->device()->presetListSyncer()->presetInfoList().entries()) {
        if (e.index.up)
            indexes << e.index;
    }
    Tebil::DeviceUserPresetModel *target = window->deviceManager()->userPresetModel(entry(1)->device());
    ASSERT_NE(target, nullptr);
    // The drag data names the source list and the indexes in it, not the preset's contents.
    Tebil::DeviceUserPresetMimeData data(entry(0)->device()->presetListSyncer(), indexes);
    // Row and column -1 with an invalid parent mean a drop on no particular row. A true result
    // says that the drop was accepted; the transfer is awaited below.
    ASSERT_TRUE(target->dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return userPresetCount(1) == 1 && crossoverCount(1) == 1; }, 10000))
        << userPresetCount(1) << " user presets, " << crossoverCount(1) << " crossover presets";
    EXPECT_TRUE(syncOf(1)->xoverPresetInfoList().contains(p1));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Checking for XOVs")));
    EXPECT_TRUE(prompt.questions.isEmpty());
}

} // namespace
