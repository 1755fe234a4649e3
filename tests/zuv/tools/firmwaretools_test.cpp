// The firmware tools of the device table: which platform a device expects,
// the single-device update dialog and flow over a scripted protocol-2 device,
// the update through a device's drive over a pty and temporary folders as
// volumes, and the firmware overview model with the batch dialogs.
#include "zuv/tools/firmware/batchfwdialogs.h"
#include "zuv/tools/firmware/devicefirmwareoverviewmodel.h"
#include "zuv/tools/firmware/firmwareplatform.h"
#include "zuv/tools/firmware/firmwareupdatedialog.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"
#include "zuv/tools/firmware/serialdrivefwudialog.h"

#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/tables/tableroles.h"
#include "zuv/devicetable/deviceoverviewmodel.h"

#include "devicetablefixture.h"
#include "logcapture.h"
#include "ptypair.h"
#include "waituntil.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using Tebik::FirmwareUploader;
using Tebik::FirmwareVersionNumber;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::waitUntil;
using namespace Zuv::Sui;

namespace {

constexpr quint32 v(int a, int b, int c, int d)
{
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

QByteArray versionPayload(quint32 current, quint32 required)
{
    QByteArray p(14, '\0');
    qToLittleEndian<quint32>(current, p.data() + 6);
    qToLittleEndian<quint32>(required, p.data() + 10);
    return p;
}

//! 32 bytes whose words add up to 0, then the rest of an image.
QByteArray balancedImage(const QByteArray &rest = QByteArray(64, 'r'))
{
    QByteArray head(32, '\0');
    // GCC 12 takes QByteArray::data() for the array's 24-byte header and warns
    // of the store at offset 28; the array holds 32 bytes, so it lies inside.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_GCC("-Wstringop-overflow")
    qToLittleEndian<quint32>(0x12345678u, head.data());
    qToLittleEndian<quint32>(0u - 0x12345678u, head.data() + 28);
    QT_WARNING_POP
    return head + rest;
}

//! Answers boxes and dialogs without a user; each test says what to answer.
class TestPrompt : public Tebik::Prompt
{
public:
    TestPrompt() { install(this); }
    ~TestPrompt() override { install(nullptr); }

    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        criticals.append({title, text});
        criticalFormats.append(format);
    }
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes.append({box.windowTitle(), box.text()});
        boxFormats.append(box.textFormat());
        QStringList texts;
        for (QAbstractButton *b : box.buttons())
            texts.append(b->text());
        boxButtons.append(texts);
        if (box.defaultButton())
            defaults.append(box.defaultButton()->text());
        for (QAbstractButton *b : box.buttons()) {
            if (b->text() == answer)
                return b;
        }
        return nullptr;
    }
    QString getOpenFileName(QWidget *, const QString &, const QString &directory, const QString &) override
    {
        openedAt.append(directory);
        return chosenFile;
    }
    int execDialog(QDialog &dialog) override
    {
        ++dialogs;
        if (onDialog)
            return onDialog(dialog);
        return dialog.result();
    }

    QList<QPair<QString, QString>> criticals;
    QList<Qt::TextFormat> criticalFormats;
    QList<Qt::TextFormat> boxFormats;
    QList<QPair<QString, QString>> boxes;
    QList<QStringList> boxButtons;
    QStringList defaults;
    QStringList openedAt;
    QString answer;
    QString chosenFile;
    int dialogs = 0;
    std::function<int(QDialog &)> onDialog;
};

//! Temporary folders standing in for mounted volumes.
class FolderVolumes : public VolumeSource
{
public:
    FolderVolumes() { install(this); }
    ~FolderVolumes() override { install(nullptr); }

    QList<MountedVolume> mountedVolumes() const override
    {
        ++polls;
        return volumes;
    }
    MountedVolume &mount(const QString &name, qint64 bytes = 100000, bool ready = true)
    {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        volumes.append({QStringLiteral("/dev/fake%1").arg(volumes.size()), dirs.back()->path(), name, bytes, ready});
        return volumes.last();
    }

    QList<MountedVolume> volumes;
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    mutable int polls = 0;
};

} // namespace

// --- platform rules

struct PlatformCase {
    quint16 type;
    quint32 firmware;
    bool serial;
    int expected;
};

class ExpectedPlatform : public ::testing::TestWithParam<PlatformCase>
{
};

TEST_P(ExpectedPlatform, FollowsTypeVersionAndConnection)
{
    const PlatformCase c = GetParam();
    Tebik::DeviceData data;
    data.append(ZuvTest::makeBlock({c.type, c.firmware}));
    EXPECT_EQ(expectedFirmwarePlatform(data, c.serial), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpectedPlatform,
    ::testing::Values(PlatformCase{154, v(1, 0, 0, 0), false, FirmwareUploader::JhwPlatform},
                      PlatformCase{1025, v(1, 0, 0, 0), true, FirmwareUploader::JhwPlatform},
                      PlatformCase{176, v(0, 102, 255, 255), false, FirmwareUploader::JhwPlatform},
                      PlatformCase{176, v(0, 103, 0, 0), false, FirmwareUploader::JhyPlatform},
                      PlatformCase{273, v(0, 2, 255, 255), false, FirmwareUploader::JhwPlatform},
                      PlatformCase{273, v(0, 3, 0, 0), false, FirmwareUploader::JhyPlatform},
                      PlatformCase{257, v(0, 1, 0, 0), true, FirmwareUploader::YuxPlatform},
                      PlatformCase{135, v(1, 0, 0, 0), true, FirmwareUploader::ZiqPlatform},
                      PlatformCase{135, v(1, 0, 0, 0), false, FirmwareUploader::HmxPlatform}));

TEST(FirmwareFit, JhyDevicesTakeJhwFilesButNotTheReverse)
{
    EXPECT_TRUE(firmwareFits(FirmwareUploader::JhwPlatform, FirmwareUploader::JhyPlatform));
    EXPECT_FALSE(firmwareFits(FirmwareUploader::JhyPlatform, FirmwareUploader::JhwPlatform));
    EXPECT_TRUE(firmwareFits(FirmwareUploader::HmxPlatform, FirmwareUploader::HmxPlatform));
    EXPECT_FALSE(firmwareFits(FirmwareUploader::ZiqPlatform, FirmwareUploader::HmxPlatform));
}

// --- a scripted protocol-2 device and a repository of named files

class FirmwareToolsFixture : public ::testing::Test
{
protected:
    FirmwareToolsFixture()
        : manager(&repo(), QHostAddress(QStringLiteral("127.0.0.250")))
    {
        ZuvTest::ensureIconProvider();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("repo"));
    }
    ~FirmwareToolsFixture() override { QSettings::setDefaultFormat(QSettings::NativeFormat); }

    static const Tebil::DCRUniversal &repo()
    {
        static const Tebil::DCRUniversal r;
        return r;
    }
    //! A delivered firmware file of the given name in the repository folder, and the repository over it.
    void deliver(const QString &name, const QByteArray &content)
    {
        ZuvTest::writeFile(dir, QStringLiteral("repo/") + name, content);
        repository = std::make_unique<Tebil::FirmwareRepositoryUniversal>(dir.filePath(QStringLiteral("repo")),
                                                                         dir.filePath(QStringLiteral("libs")));
    }
    //! A protocol-2 device on the scripted communicator, announced through the device manager. Devices
    //! differ in their address, so that an answer reaches only the request it was meant for.
    Tebik::DirectlyConnectedDevice *addDevice(quint16 type, quint32 firmware, const char *name = "Amp <1>")
    {
        auto device = std::make_unique<Tebik::DirectlyConnectedDevice>(
            &communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.%1").arg(251 + devices.size() % 4))),
            ZuvTest::ScriptedCommunicator::kUid, 1);
        Tebik::DeviceData data;
        data.append(ZuvTest::makeBlock({type, firmware, name}));
        device->init(data, nullptr, nullptr, 1, {QByteArray()}, new Tebik::PresetListSyncerUserBase(device.get()));
        devices.push_back(std::move(device));
        manager.addDevice(devices.back().get());
        pump();
        skipQueued();
        return devices.back().get();
    }
    static void changeFirmware(Tebik::DirectlyConnectedDevice *device, quint32 firmware)
    {
        Tebik::DeviceData data;
        data.append(ZuvTest::makeBlock({quint16(Tebik::rawDeviceTypeId(device)), firmware, "Amp <1>"}));
        device->updateDeviceData(data, device->descriptionEntries(), 1);
        Q_EMIT device->deviceDataChanged(device);
    }
    //! What the sync manager asks of a new device stays unanswered and out of the way.
    void skipQueued()
    {
        for (const QString &kind : ZuvTest::kindsOf(communicator.queued)) {
            while (side.pending(kind) > 0)
                side.take(kind);
        }
    }
    QString file(const QString &name, const QByteArray &content) { return ZuvTest::writeFile(dir, name, content); }

    //! The device side of a successful protocol-2 update of a one-component device, coming back with \a after.
    void playSuccessfulUpdate(Tebik::DirectlyConnectedDevice *device, quint32 after)
    {
        side.payload(QStringLiteral("type 2"), versionPayload(v(0, 3, 0, 0), v(0, 3, 0, 0)));
        const Tebik::DeviceCommand image = side.take(QStringLiteral("type 11"));
        communicator.reportProgress(image, 0.5);
        communicator.answer(image);
        pump();
        side.ok(QStringLiteral("type 12"));
        device->setOnline(false);
        pump();
        changeFirmware(device, after);
        device->setOnline(true);
        pump();
        side.payload(QStringLiteral("type 2"), versionPayload(v(0, 3, 0, 0), v(0, 3, 0, 0)));
    }

    QTemporaryDir dir;
    TestPrompt prompt;
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebil::DeviceManager manager;
    std::vector<std::unique_ptr<Tebik::DirectlyConnectedDevice>> devices;
    std::unique_ptr<Tebil::FirmwareRepositoryUniversal> repository;
};

// --- the update dialog

using FirmwareUpdateDialogTest = FirmwareToolsFixture;

TEST_F(FirmwareUpdateDialogTest, ShowsVersionChangeProgressAndEndsWithTheResult)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 2, 0, 0));
    FirmwareUploader uploader(QStringLiteral("dlgtest"), nullptr);
    FirmwareUpdateDialog dialog(&uploader, device, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Firmware Upload on Amp <1>"));
    EXPECT_EQ(dialog.startButton()->text(), QStringLiteral("Start"));
    EXPECT_EQ(dialog.messageLabel()->text(), FirmwareUpdateDialog::notice());

    struct Case {
        FirmwareVersionNumber version;
        const char *button;
        const char *message;
    };
    const Case cases[] = {
        {{1, 3, 0, 0}, "Start Update",
         "<p>You are about to update the firmware on \"Amp &lt;1&gt;\" from version 1.2.0.0 to version 1.3.0.0.</p>"},
        {{1, 1, 0, 0}, "Downgrade Firmware",
         "<p>You are about to <strong>downgrade</strong> \"Amp &lt;1&gt;\" from firmware version 1.2.0.0 to version "
         "1.1.0.0.</p>"},
        {{1, 2, 0, 0}, "Reinstall Firmware",
         "<p>You are about to <strong>reinstall firmware version 1.2.0.0</strong> on Amp &lt;1&gt;.</p>"},
    };
    for (const Case &c : cases) {
        dialog.setNewFirmwareVersion(c.version);
        EXPECT_EQ(dialog.startButton()->text(), QLatin1String(c.button));
        EXPECT_EQ(dialog.messageLabel()->text(), QLatin1String(c.message) + FirmwareUpdateDialog::notice());
    }

    EXPECT_EQ(dialog.buttonPage(), 0);
    Q_EMIT uploader.transferProgressed(0.005);
    EXPECT_EQ(dialog.progressBar()->value(), 1);
    Q_EMIT uploader.transferProgressed(1.0);
    EXPECT_EQ(dialog.progressBar()->value(), 100);
    Q_EMIT uploader.logOutputAvailable(QStringLiteral("<b>Error:</b> broken"));
    EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("<b>Error:</b> broken"));

    for (auto [status, code] : {std::pair{FirmwareUploader::Failed, 2}, std::pair{FirmwareUploader::Done, 1},
                                std::pair{FirmwareUploader::Incomplete, 2}}) {
        Q_EMIT uploader.finished(status);
        EXPECT_EQ(dialog.buttonPage(), 2);
        EXPECT_EQ(dialog.result(), code);
    }
}

TEST_F(FirmwareUpdateDialogTest, ClosingIsRefusedWhileTheTransferRuns)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 2, 0, 0));
    FirmwareUploader uploader(QStringLiteral("dlgtest"), nullptr);
    uploader.setFile(file(QStringLiteral("fw.sfwu"), ")JHY)FWU" + QByteArray(100, 'x')));
    FirmwareUpdateDialog dialog(&uploader, device, nullptr);
    dialog.show();
    dialog.startButton()->click();
    pump();
    EXPECT_EQ(dialog.buttonPage(), 1);
    EXPECT_EQ(side.pending(QStringLiteral("type 2")), 1);
    dialog.reject();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    side.timeout(QStringLiteral("type 2"));
    ASSERT_TRUE(waitUntil([&] { return !dialog.isTransferring(); }, 3000));
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 2);
}

// --- the update flow

class UpdateFlow : public FirmwareToolsFixture
{
protected:
    UpdateFlow()
    {
        deliver(QStringLiteral("amp-1d-100-v1.3.0.0.sfwu"), ")JHY)FWU" + QByteArray(200, 'n'));
        helper = std::make_unique<FirmwareUpdateUIHelper>(repository.get(), &manager, nullptr, nullptr);
        helper->setDeviceWaitMs(2000);
    }
    std::unique_ptr<FirmwareUpdateUIHelper> helper;
};

TEST_F(UpdateFlow, OnlyIdentifiedPlatformsMakeAnUploader)
{
    EXPECT_EQ(helper->createUploader(file(QStringLiteral("woj.sfwu"), ")WOJ)FWU" + QByteArray(40, 'w'))), nullptr);
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals.first().first, QStringLiteral("Not a %1 Firmware").arg(qApp->applicationName()));
    EXPECT_EQ(prompt.criticals.first().second,
              QStringLiteral("The selected file could not be identified as a firmware update."));
    const auto yux = helper->createUploader(file(QStringLiteral("yux.sfwu"), ")YUX)FWU" + QByteArray(40, 'y')));
    ASSERT_NE(yux, nullptr);
    EXPECT_EQ(yux->timeoutMs(), 2000);
    EXPECT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(FirmwareUpdateUIHelper(repository.get(), &manager, nullptr, nullptr)
                  .createUploader(yux->filePath())
                  ->timeoutMs(),
              120000);
}

TEST_F(UpdateFlow, TheDeliveredFirmwareUpdatesTheDeviceAndReportsSuccess)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 2, 0, 0));
    ASSERT_EQ(repository->latestFirmwareVersion(device->deviceData()), FirmwareVersionNumber(1, 3, 0, 0));
    QString shown;
    prompt.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<FirmwareUpdateDialog &>(d);
        shown = dialog.messageLabel()->text();
        dialog.startButton()->click();
        pump();
        playSuccessfulUpdate(device, v(1, 3, 0, 0));
        EXPECT_TRUE(waitUntil([&] { return !dialog.isTransferring(); }, 3000));
        return dialog.result();
    };
    EXPECT_TRUE(helper->updateToDeliveredFirmware(device));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("from version 1.2.0.0 to version 1.3.0.0")));
}

TEST_F(UpdateFlow, AFailedTransferIsNoSuccess)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 2, 0, 0));
    prompt.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<FirmwareUpdateDialog &>(d);
        dialog.startButton()->click();
        pump();
        side.timeout(QStringLiteral("type 2"));
        EXPECT_TRUE(waitUntil([&] { return !dialog.isTransferring(); }, 3000));
        return dialog.result();
    };
    EXPECT_FALSE(helper->updateToDeliveredFirmware(device));
    EXPECT_EQ(prompt.dialogs, 1);
}

TEST_F(UpdateFlow, AnEqualOrOlderDeliveredVersionAsksFirstAndNoSendsNothing)
{
    struct Case {
        quint32 installed;
        const char *word;
        const char *relation;
    };
    for (const Case &c : {Case{v(1, 3, 0, 0), "Reinstall", "the same as"}, Case{v(1, 4, 0, 0), "Downgrade", "older than"}}) {
        prompt.boxes.clear();
        prompt.boxButtons.clear();
        prompt.defaults.clear();
        prompt.answer = QStringLiteral("No, Cancel");
        Tebik::DirectlyConnectedDevice *device = addDevice(273, c.installed);
        const int queued = communicator.queued.size();
        EXPECT_FALSE(helper->updateToDeliveredFirmware(device));
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.first().first, QStringLiteral("Firmware %1").arg(QLatin1String(c.word)));
        EXPECT_EQ(prompt.boxes.first().second,
                  QStringLiteral("<p>The firmware version 1.3.0.0 delivered with this software seems to be %1 the one "
                                 "installed on the device.</p><p>Are you sure you want to upload it?</p>")
                      .arg(QLatin1String(c.relation)));
        EXPECT_TRUE(prompt.boxButtons.first().contains(QStringLiteral("Yes, %1").arg(QLatin1String(c.word))));
        EXPECT_EQ(prompt.defaults, QStringList{QStringLiteral("No, Cancel")});
        EXPECT_EQ(prompt.dialogs, 0);
        EXPECT_EQ(communicator.queued.size(), queued);
    }
}

TEST_F(UpdateFlow, AFileThePickerChoseRunsWithoutQuestion)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 3, 0, 0));
    QString shown;
    prompt.onDialog = [&](QDialog &d) {
        shown = dynamic_cast<FirmwareUpdateDialog &>(d).messageLabel()->text();
        return 0;
    };
    EXPECT_FALSE(helper->uploadFirmwareFile(device, file(QStringLiteral("mine.sfwu"), ")JHW)FWU" + QByteArray(9, 'm')),
                                            FirmwareVersionNumber()));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(shown, FirmwareUpdateDialog::notice());

    prompt.dialogs = 0;
    EXPECT_FALSE(helper->uploadFirmwareFile(device, file(QStringLiteral("yux.sfwu"), ")YUX)FWU" + QByteArray(9, 'm')),
                                            FirmwareVersionNumber()));
    EXPECT_EQ(prompt.criticals.last().first, QStringLiteral("Firmware Incompatible with Device"));
    EXPECT_EQ(prompt.dialogs, 0);
}

TEST_F(UpdateFlow, RefusesWhatCannotBeUpdatedAutomatically)
{
    struct Case {
        quint16 type;
        quint32 firmware;
        const char *title;
    };
    for (const Case &c : {Case{135, v(1, 0, 1, 255), "Automatic Update Not Supported"},
                          Case{135, v(1, 0, 2, 0), "Failed Initializing Automatic Update"},
                          Case{176, v(1, 0, 0, 0), "Failed Initializing Automatic Update"}}) {
        EXPECT_FALSE(helper->updateToDeliveredFirmware(addDevice(c.type, c.firmware, "Hmx")));
        EXPECT_EQ(prompt.criticals.last().first, QLatin1String(c.title));
    }
    EXPECT_EQ(prompt.criticals.first().second,
              QStringLiteral("The current firmware on \"Hmx\" does not support automatic updating. Please contact "
                             "your technical support on what to do."));
    // Device names are the device's own text: shown plain, never as markup.
    EXPECT_FALSE(helper->updateToDeliveredFirmware(addDevice(135, v(1, 0, 1, 255), "<b>Hmx</b>")));
    EXPECT_TRUE(prompt.criticals.last().second.contains(QStringLiteral("\"<b>Hmx</b>\"")));
    EXPECT_EQ(prompt.criticalFormats.last(), Qt::PlainText);
    EXPECT_FALSE(helper->updateToDeliveredFirmware(nullptr));
    EXPECT_FALSE(helper->uploadFirmwareFile(nullptr, QStringLiteral("x.sfwu"), FirmwareVersionNumber()));
    EXPECT_EQ(prompt.criticals.last().first, QStringLiteral("Firmware Update Unsupported"));
    EXPECT_EQ(prompt.dialogs, 0);
}

TEST_F(UpdateFlow, TheDriveRoadUnpacksOnlyLowerCaseSfwuFiles)
{
    LogCapture log;
    QString label;
    prompt.onDialog = [&](QDialog &d) {
        label = dynamic_cast<SerialDriveFwuDialog &>(d).label()->text();
        return 0;
    };
    // Unpacked into a temporary folder that is gone afterwards; without a port nothing is sent.
    EXPECT_FALSE(helper->updateViaSerialDrive(QString(), file(QStringLiteral("drive.sfwu"), ")HMX)FWU" + balancedImage())));
    EXPECT_EQ(label, QStringLiteral("ERROR: I cannot connect to the device."));
    const QStringList lines = log.lines();
    const auto dropped = std::find_if(lines.begin(), lines.end(),
                                      [](const QString &l) { return l.contains(QLatin1String("dropping FW to")); });
    ASSERT_NE(dropped, lines.end());
    const QString target = dropped->section(QLatin1String("dropping FW to "), 1);
    EXPECT_TRUE(target.endsWith(QLatin1String("/firmware.bin")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).path()));

    // Upper case goes unchanged: its own first bytes are what the drive would get.
    EXPECT_FALSE(helper->updateViaSerialDrive(QString(), file(QStringLiteral("raw.SFWU"), balancedImage())));
    EXPECT_EQ(label, QStringLiteral("ERROR: I cannot connect to the device."));
    EXPECT_FALSE(helper->updateViaSerialDrive(QString(), file(QStringLiteral("tagged.SFWU"), ")HMX)FWU" + balancedImage())));
    EXPECT_EQ(label, QStringLiteral("ERROR: I cannot identify this file as a valid HMX firmware."));

    const QString fwe = file(QStringLiteral("enc.sfwu"), ")HMX)FWE" + balancedImage());
    EXPECT_FALSE(helper->updateViaSerialDrive(QStringLiteral("/dev/null"), fwe));
    EXPECT_EQ(prompt.criticals.last().first, QStringLiteral("Failed Identifying SFWU"));
    EXPECT_EQ(prompt.criticals.last().second,
              QStringLiteral("The file \"%1\" could not be identified as a Secure Firmware Update.").arg(fwe));
    EXPECT_EQ(prompt.dialogs, 3);
}

TEST_F(UpdateFlow, ThePromptUpdatesIgnoresOrCancels)
{
    Tebik::DirectlyConnectedDevice *device = addDevice(273, v(1, 2, 0, 0));
    int asked = 0;
    bool good = true;
    const auto predicate = [&](const Tebik::Device *d) {
        EXPECT_EQ(d, device);
        ++asked;
        return good;
    };
    EXPECT_TRUE(helper->promptFirmwareUpdateNeeded(device, predicate, QStringLiteral("Why"), true));
    EXPECT_TRUE(prompt.boxes.isEmpty());

    good = false;
    LogCapture log;
    prompt.answer = QStringLiteral("Ignore (FOR TESTING ONLY)");
    EXPECT_TRUE(helper->promptFirmwareUpdateNeeded(device, predicate, QStringLiteral("Why"), true));
    EXPECT_EQ(prompt.boxes.last(), qMakePair(QStringLiteral("Firmware Update Needed"), QStringLiteral("Why")));
    EXPECT_EQ(prompt.boxFormats.last(), Qt::PlainText) << "the text names the device as it calls itself";
    QStringList buttons = prompt.boxButtons.last();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Ignore (FOR TESTING ONLY)"),
                                    QStringLiteral("Update Firmware Now")}));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Purposely ignoring FW update on ") + device->identityString()));

    prompt.answer = QStringLiteral("Cancel");
    EXPECT_FALSE(helper->promptFirmwareUpdateNeeded(device, predicate, QStringLiteral("Why"), false));
    EXPECT_EQ(prompt.boxButtons.last().size(), 2);
    EXPECT_EQ(prompt.dialogs, 0);

    // Updated, yet the predicate still says no: logged, and the caller goes on.
    prompt.answer = QStringLiteral("Update Firmware Now");
    prompt.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<FirmwareUpdateDialog &>(d);
        dialog.startButton()->click();
        pump();
        playSuccessfulUpdate(device, v(1, 3, 0, 0));
        EXPECT_TRUE(waitUntil([&] { return !dialog.isTransferring(); }, 3000));
        return dialog.result();
    };
    EXPECT_TRUE(helper->promptFirmwareUpdateNeeded(device, predicate, QStringLiteral("Why"), false));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("FW not good despite update on")));
}

// --- the update through the device's drive

class DriveUpdate : public FirmwareToolsFixture
{
protected:
    DriveUpdate()
    {
        image = file(QStringLiteral("firmware.img"), balancedImage(QByteArray(300, 'f')));
        volumes.mount(QStringLiteral("System"), 1000000000);
    }
    //! Runs the update; \a whileWaiting changes the volumes once the command was sent.
    bool run(const QString &port, const std::function<void()> &whileWaiting, int pollMs = 5)
    {
        SerialDriveFwuDialog dialog;
        dialog.pollTimer()->setInterval(pollMs);
        prompt.onDialog = [&](QDialog &) {
            enabledWhileWaiting = dialog.buttonBox()->isEnabled();
            if (whileWaiting)
                whileWaiting();
            EXPECT_TRUE(waitUntil([&] { return dialog.buttonBox()->isEnabled(); }, 20000));
            label = dialog.label()->text();
            return 0;
        };
        return dialog.runUpdate(image, port, &manager);
    }
    QByteArray readDrive(const MountedVolume &drive, const QString &name)
    {
        QFile f(QDir(drive.rootPath).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    FolderVolumes volumes;
    QString image;
    QString label;
    bool enabledWhileWaiting = true;
};

TEST_F(DriveUpdate, TheImageTestAddsTheFirstEightWords)
{
    EXPECT_TRUE(SerialDriveFwuDialog::isFirmwareImage(balancedImage()));
    QByteArray off = balancedImage();
    off[31] = char(off.at(31) + 1);
    EXPECT_FALSE(SerialDriveFwuDialog::isFirmwareImage(off));
    EXPECT_FALSE(SerialDriveFwuDialog::isFirmwareImage(QByteArray(31, '\0')));
    EXPECT_TRUE(SerialDriveFwuDialog::isFirmwareImage(QByteArray(32, '\0')));
}

TEST_F(DriveUpdate, SendsTheSwitchOverThePortAndCopiesTheFirmwareOntoTheNewDrive)
{
    ZuvTest::PtyPair pty;
    const MountedVolume old = volumes.mount(QStringLiteral("HMX FWU"));
    ZuvTest::writeFile(*volumes.dirs.back(), QStringLiteral("firmware.bin"), "old");
    MountedVolume drive;
    const bool copied = run(pty.location, [&] {
        const QList<QByteArray> frames = pty.frames(1);
        ASSERT_EQ(frames.size(), 1);
        const Tebik::BasicHeader header(frames.first().mid(8));
        EXPECT_EQ(header.type(), 12);
        EXPECT_EQ(header.component(), 255);
        EXPECT_EQ(header.seqNumber(), 0);
        EXPECT_EQ(header.payload().right(4), hex("00 00 00 00"));
        volumes.mount(QStringLiteral("HMX FWU"), 500000); // too big: never taken
        pump();
        drive = volumes.mount(QStringLiteral("HMX FWU"), 499999);
        ZuvTest::writeFile(*volumes.dirs.back(), QStringLiteral("firmware.bin"), "old");
    });
    EXPECT_TRUE(copied);
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_EQ(label, QStringLiteral("The new firmware has successfully been copied to the device. To finish the update "
                                    "process, please reboot the device."));
    EXPECT_EQ(readDrive(drive, QStringLiteral("new firmware (PLEASE DON'T TOUCH THIS DRIVE)")),
              balancedImage(QByteArray(300, 'f')));
    EXPECT_EQ(readDrive(drive, QStringLiteral("firmware.bin")), QByteArray("<missing>"));
    EXPECT_EQ(readDrive(old, QStringLiteral("firmware.bin")), QByteArray("old"));
    EXPECT_EQ(readDrive(volumes.volumes.at(2), QStringLiteral("new firmware (PLEASE DON'T TOUCH THIS DRIVE)")),
              QByteArray("<missing>"));
}

TEST_F(DriveUpdate, RefusesBeforeSendingAnything)
{
    ZuvTest::PtyPair pty;
    struct Case {
        QString path;
        QString port;
        const char *label;
    };
    QByteArray off = balancedImage();
    off[0] = 1;
    const Case cases[] = {
        {dir.filePath(QStringLiteral("absent.img")), pty.location, "ERROR: I cannot open the firmware file."},
        {file(QStringLiteral("off.img"), off), pty.location, "ERROR: I cannot identify this file as a valid HMX firmware."},
        {file(QStringLiteral("short.img"), QByteArray(20, '\0')), pty.location,
         "ERROR: I cannot identify this file as a valid HMX firmware."},
        {image, QString(), "ERROR: I cannot connect to the device."},
    };
    for (const Case &c : cases) {
        this->image = c.path;
        EXPECT_FALSE(run(c.port, nullptr));
        EXPECT_EQ(label, QLatin1String(c.label));
    }
    EXPECT_EQ(volumes.polls, 0);
    // Whatever reached the line stays in the pair until read; a port writes what it buffered at the next turn
    // of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pty.readAvailable().isEmpty());
}

TEST_F(DriveUpdate, CopyErrorsAndDrivesNotReadyWhenFirstSeen)
{
    ZuvTest::PtyPair pty;
    // No old firmware on the drive: nothing is copied.
    EXPECT_FALSE(run(pty.location, [&] { volumes.mount(QStringLiteral("HMX FWU")); }));
    EXPECT_EQ(label, QStringLiteral("ERROR: I failed removing the old firmware from the device."));
    EXPECT_EQ(readDrive(volumes.volumes.last(), QStringLiteral("new firmware (PLEASE DON'T TOUCH THIS DRIVE)")),
              QByteArray("<missing>"));

    // The new name taken already: the copy fails.
    EXPECT_FALSE(run(pty.location, [&] {
        volumes.mount(QStringLiteral("HMX FWU"));
        ZuvTest::writeFile(*volumes.dirs.back(), QStringLiteral("firmware.bin"), "old");
        ZuvTest::writeFile(*volumes.dirs.back(), QStringLiteral("new firmware (PLEASE DON'T TOUCH THIS DRIVE)"), "x");
    }));
    EXPECT_EQ(label, QStringLiteral("ERROR: I failed copying the new firmware to the device."));

    // Not ready when first seen: remembered, never taken later.
    EXPECT_FALSE(run(pty.location, [&] {
        volumes.mount(QStringLiteral("HMX FWU"), 1000, false);
        ZuvTest::writeFile(*volumes.dirs.back(), QStringLiteral("firmware.bin"), "old");
        // Ready only once the dialog has looked at it at least once.
        const int seen = volumes.polls;
        EXPECT_TRUE(waitUntil([&] { return volumes.polls > seen; }, 10000));
        volumes.volumes.last().ready = true;
    }));
    EXPECT_EQ(label, QStringLiteral("ERROR: I could not detect any device being switched to firmware update mode."));
}

TEST_F(DriveUpdate, WaitsTwoHundredPollsOfFiftyMilliseconds)
{
    ZuvTest::PtyPair pty;
    SerialDriveFwuDialog dialog;
    EXPECT_EQ(dialog.pollTimer()->interval(), 50);
    EXPECT_EQ(dialog.countdown(), -1);
    QElapsedTimer clock;
    prompt.onDialog = [&](QDialog &) {
        clock.start();
        EXPECT_EQ(dialog.countdown(), 200);
        EXPECT_TRUE(waitUntil([&] { return dialog.buttonBox()->isEnabled(); }, 30000));
        return 0;
    };
    const int before = volumes.polls;
    EXPECT_FALSE(dialog.runUpdate(image, pty.location, &manager));
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_EQ(volumes.polls - before, 201);
    EXPECT_EQ(dialog.label()->text(),
              QStringLiteral("ERROR: I could not detect any device being switched to firmware update mode."));
}

// --- the firmware overview model and the batch dialogs

class BatchUpdate : public FirmwareToolsFixture
{
protected:
    BatchUpdate()
    {
        deliver(QStringLiteral("amp-1d-100-v1.3.0.0.sfwu"), ")JHY)FWU" + QByteArray(200, 'n'));
        overview = std::make_unique<Zuv::Man::DeviceOverviewModel>(&manager, &repo(), repository.get(), false);
        ZuvTest::connectAllRequests(overview.get(), &sink);
    }
    ZuvTest::RequestSink sink;
    std::unique_ptr<Zuv::Man::DeviceOverviewModel> overview;
};

TEST_F(BatchUpdate, VersionsTooltipsAndColours)
{
    addDevice(273, v(1, 3, 0, 0), "Same");
    addDevice(273, v(1, 2, 0, 0), "Older");
    addDevice(135, v(1, 0, 1, 0), "Hmx");
    addDevice(1025, v(1, 9, 0, 0), "Unknown");
    for (int offers : {1, 0}) {
        DeviceFirmwareOverviewModel model(overview.get(), repository.get(), offers);
        ASSERT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.columnCount(), 5);
        EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Latest Firmware"));
        EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Current update status"));
        const auto cell = [&](int row, int column, int role) { return model.index(row, column).data(role); };
        EXPECT_EQ(cell(0, 3, Qt::ToolTipRole).toString(),
                  offers ? QStringLiteral("The device has already installed the same firmware as delivered with this "
                                          "software. Select to reinstall it.")
                         : QStringLiteral("Firmware on device is up-to-date"));
        EXPECT_EQ(cell(0, 2, Qt::ForegroundRole).value<QColor>(),
                  Tebik::GlobalStyleParams::instance()->tableFontColourWeak());
        EXPECT_EQ(cell(1, 2, Qt::ToolTipRole).toString(),
                  offers ? QStringLiteral("The device can be upgraded to firmware version 1.3.0.0")
                         : QStringLiteral("Firmware on device is out-of-date"));
        EXPECT_FALSE(cell(1, 2, Qt::ForegroundRole).isValid());
        EXPECT_EQ(cell(1, 2, DeviceFirmwareOverviewModel::SortKeyRole).toUInt(), v(1, 2, 0, 0));
        for (int row : {2, 3}) {
            EXPECT_EQ(cell(row, 3, Qt::DisplayRole).toString(), QStringLiteral("-1.-1.-1.-1"));
            EXPECT_EQ(cell(row, 3, Qt::ToolTipRole).toString(), QStringLiteral("Firmware unknown"));
            EXPECT_EQ(cell(row, 3, Qt::ForegroundRole).value<QColor>(),
                      Tebik::GlobalStyleParams::instance()->alertFontColor());
        }
        EXPECT_EQ(cell(1, 4, Qt::DisplayRole).toString(), QStringLiteral("Ready"));
        EXPECT_EQ(cell(1, 4, Tebik::Progress).toDouble(), -1.0);
        EXPECT_EQ(cell(1, 0, Qt::DisplayRole), overview->index(1, 0).data());
        EXPECT_EQ(model.flags(model.index(1, 2)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    devices.at(1)->setOnline(false);
    DeviceFirmwareOverviewModel model(overview.get(), repository.get(), 1);
    EXPECT_EQ(model.index(1, 4).data().toString(), QStringLiteral("Offline"));
    EXPECT_EQ(model.flags(model.index(1, 0)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(1, 4)), Qt::ItemIsEnabled);
}

TEST_F(BatchUpdate, UpdatesChosenDevicesAtOnceAndReportsTheFailures)
{
    Tebik::DirectlyConnectedDevice *same = addDevice(273, v(1, 3, 0, 0), "Same");
    Tebik::DirectlyConnectedDevice *older = addDevice(273, v(1, 2, 0, 0), "Older");
    Tebik::DirectlyConnectedDevice *other = addDevice(273, v(1, 1, 0, 0), "Other");
    addDevice(135, v(1, 0, 1, 0), "Hmx");

    BatchFwUpdateDialog dialog(overview.get(), repository.get());
    auto *filter = dialog.filterModel();
    ASSERT_EQ(filter->rowCount(), 3); // the HMX device without automatic update is not offered
    EXPECT_EQ(dialog.selectedCount(), 2); // only the older ones
    auto *count = dialog.findChild<QLabel *>(QStringLiteral("nDevicesLabel"));
    auto *okay = dialog.findChild<QPushButton *>(QStringLiteral("okayButton"));
    EXPECT_TRUE(okay->isEnabled());
    dialog.unselectAll();
    EXPECT_FALSE(okay->isEnabled());
    EXPECT_EQ(count->text(), QStringLiteral("0 device(s) selected"));
    dialog.findChild<QPushButton *>(QStringLiteral("selectAllButton"))->click();
    EXPECT_EQ(dialog.selectedCount(), 2);

    QSignalSpy finished(dialog.overviewModel(), &DeviceFirmwareOverviewModel::fwUpdateFinished);
    okay->click();
    pump();
    auto *report = dialog.findChild<QLabel *>(QStringLiteral("reportLabel"));
    EXPECT_EQ(report->text(), QStringLiteral("Updating firmware on 2 device(s). This may take a few minutes..."));
    EXPECT_TRUE(dialog.overviewModel()->isUpdateRunning());
    EXPECT_EQ(filter->rowCount(), 2);
    EXPECT_TRUE(count->isHidden());
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->isEnabled());
    EXPECT_EQ(dialog.overviewModel()->flags(dialog.overviewModel()->index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_FALSE(dialog.overviewModel()->setData(dialog.overviewModel()->index(1, 0), QVariant()));

    // Two version reads, one per device: the first device's fails, the second's goes on.
    const Tebik::DeviceCommand failing = side.take(QStringLiteral("type 2"));
    communicator.reportTimeout(failing);
    pump();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(dialog.overviewModel()->isUpdateRunning());
    EXPECT_FALSE(dialog.findChild<QWidget *>(QStringLiteral("errorIcon"))->isVisibleTo(&dialog));
    const Tebik::Device *failed = dialog.overviewModel()->uploaderFor(older)
                                          && dialog.overviewModel()->uploaderFor(older)->phase() == FirmwareUploader::Idle
                                      ? static_cast<Tebik::Device *>(older)
                                      : other;
    playSuccessfulUpdate(failed == older ? other : older, v(1, 3, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 3000));
    EXPECT_FALSE(dialog.overviewModel()->isUpdateRunning());
    EXPECT_EQ(report->text(), QStringLiteral("<b>Update failed on 1 of 2 devices:</b>"));
    EXPECT_TRUE(dialog.findChild<QWidget *>(QStringLiteral("errorIcon"))->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.findChild<QStackedWidget *>(QStringLiteral("buttonStack"))->currentIndex(), 1);
    const int failedRow = overview->rowOf(failed);
    EXPECT_EQ(dialog.overviewModel()->updateStatus(failedRow), DeviceFirmwareOverviewModel::UpdateFailed);
    EXPECT_EQ(dialog.overviewModel()->index(failedRow, 4).data(Qt::ForegroundRole).value<QColor>(),
              Tebik::GlobalStyleParams::instance()->alertFontColor());
    EXPECT_EQ(dialog.overviewModel()->updateStatus(overview->rowOf(same)), DeviceFirmwareOverviewModel::NoUpdate);
}

TEST_F(BatchUpdate, TheUploadDialogOffersDevicesTheFileFits)
{
    addDevice(273, v(1, 3, 0, 0), "Jhy");
    addDevice(273, v(0, 2, 0, 0), "Jhw");
    addDevice(257, v(1, 0, 0, 0), "Yux");
    struct Case {
        const char *tag;
        int offered;
    };
    for (const Case &c : {Case{")JHW)FWU", 2}, Case{")JHY)FWU", 1}, Case{")YUX)FWU", 1}, Case{")ZIQ)FWU", 0}}) {
        auto *uploader = new FirmwareUploader(QStringLiteral("t"), nullptr);
        uploader->setFile(file(QStringLiteral("custom <1>.sfwu"), QByteArray(c.tag) + QByteArray(20, 'c')));
        BatchFwUploadDialog dialog(overview.get(), repository.get(), uploader);
        EXPECT_EQ(dialog.filterModel()->rowCount(), c.offered) << c.tag;
        EXPECT_EQ(dialog.selectedCount(), 0);
        EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("instructionLabel"))
                        ->text()
                        .endsWith(QStringLiteral("<p>The chosen firmware <b>custom &lt;1&gt;.sfwu</b> can be uploaded to:</p>")));
        EXPECT_TRUE(dialog.devicesTable()->isColumnHidden(3));
    }
}

TEST_F(BatchUpdate, TheCustomUploadRemembersOnlyAnAcceptedFile)
{
    FirmwareUpdateUIHelper helper(repository.get(), &manager, overview.get(), nullptr);
    prompt.chosenFile = file(QStringLiteral("woj.sfwu"), ")WOJ)FWU" + QByteArray(20, 'w'));
    helper.uploadCustomFirmwareOnMultipleDevices();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("sfwuFnam")));
    EXPECT_EQ(prompt.dialogs, 0);

    prompt.chosenFile = file(QStringLiteral("jhy.sfwu"), ")JHY)FWU" + QByteArray(20, 'w'));
    QString title;
    prompt.onDialog = [&](QDialog &d) {
        title = d.windowTitle();
        return 0;
    };
    helper.uploadCustomFirmwareOnMultipleDevices();
    EXPECT_EQ(QSettings().value(QStringLiteral("sfwuFnam")).toString(), prompt.chosenFile);
    EXPECT_EQ(title, QStringLiteral("Upload Custom Firmware on Multiple Devices..."));
    helper.uploadCustomFirmwareOnMultipleDevices();
    EXPECT_EQ(prompt.openedAt.last(), prompt.chosenFile);
    helper.updateFirmwareOnMultipleDevices();
    EXPECT_EQ(title, QStringLiteral("Update Firmware on Multiple Devices..."));
}
