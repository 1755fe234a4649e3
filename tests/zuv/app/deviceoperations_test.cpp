// The main window's handlers of the device table's maintenance requests: what
// each sends after its confirmation, what a declined confirmation sends
// (nothing), and the failure messages of rejections, time-outs and aborts.
// Test devices on the scripted communicator stand for hardware; the device
// manager binds 127.0.0.101 and finds nothing.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "apptestsupport.h"
#include "logcapture.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "zuv/app/appstyle.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include <QAction>
#include <QDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using Zuv::Man::ManagerDeviceEntry;
using Zuv::Man::SystemManagerWindow;

namespace {

constexpr int EraseMessage = 7;
constexpr int RebootMessage = 12;
constexpr int DeviceDataMessage = 2;

const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

class OpsDevice : public ZuvTest::TestDevice
{
public:
    using ZuvTest::TestDevice::TestDevice;
    using Tebik::Device::setPresetListSyncer;
};

//! Records the dialogs the window runs and closes them at once.
class DialogPrompt : public AppTest::RecordingPrompt
{
public:
    QStringList dialogs;
    QStringList classes;
    QList<QWidget *> parents;
    int execDialog(QDialog &dialog) override
    {
        dialogs << dialog.objectName();
        classes << QString::fromLatin1(dialog.metaObject()->className());
        parents << dialog.parentWidget();
        return QDialog::Rejected;
    }
};

void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

const Tebik::BasicHeader *head(const Tebik::DeviceCommand &cmd)
{
    return static_cast<const Tebik::BasicHeader *>(cmd.header.data());
}

class DeviceOperations : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    void SetUp() override
    {
        SystemManagerWindow::Options options;
        // Developer mode also lists devices that no sync manager supports.
        options.developerMode = true;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.101"));
        options.demoFolder = demoFolder.path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        pumpEvents();
    }

    //! A test device named "Unit <b>" of the type and firmware word, on the scripted communicator.
    OpsDevice *addDevice(quint16 type, quint32 firmware = 0x01000000, int components = 1, int protocol = 1)
    {
        devices.push_back(std::make_unique<OpsDevice>(
            &communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.102"))), components, protocol));
        OpsDevice *device = devices.back().get();
        for (Tebik::DeviceData::Block &block : device->data) {
            qToLittleEndian<quint16>(type, block.data());
            qToLittleEndian<quint32>(firmware, block.data() + 4);
            std::memcpy(block.data() + 33, "Unit <b>", 8);
        }
        device->setPresetListSyncer(new Tebik::PresetListSyncerUserBase(device));
        window->deviceManager()->addDevice(device);
        pumpEvents();
        return device;
    }

    const ManagerDeviceEntry *entry(const Tebik::Device *device) const
    {
        return window->overviewModel()->entryFor(device);
    }

    QList<Tebik::DeviceCommand> sent(int messageType)
    {
        pumpEvents();
        QList<Tebik::DeviceCommand> out;
        for (const Tebik::DeviceCommand &cmd : qAsConst(communicator.queued)) {
            if (head(cmd)->type() == messageType)
                out << cmd;
        }
        return out;
    }

    QTemporaryDir demoFolder;
    DialogPrompt prompt;
    ZuvTest::ScriptedCommunicator communicator;
    std::vector<std::unique_ptr<OpsDevice>> devices;
    //! Goes first: the window's device manager refers to the devices.
    std::unique_ptr<SystemManagerWindow> window;
};

TEST_F(DeviceOperations, ErasesSendTheirFlagsOnlyAfterTheConfirmation)
{
    struct Case
    {
        int action;
        const char *accept;
        QByteArray payload; //!< what and option bytes of the erase command
        const char *title;
    };
    const QList<Case> cases = {
        {ManagerDeviceEntry::EraseFlash, "&Yes", QByteArray::fromHex("00000000"), "Erase Flash"},
        {ManagerDeviceEntry::ResetFlash, "&Yes", QByteArray::fromHex("00010000"), "Reset Flash"},
        {ManagerDeviceEntry::EraseAllCustomControllers, "Erase Them!", QByteArray::fromHex("04010000"),
         "Erase Custom Controllers"},
        {ManagerDeviceEntry::ResetAudioState, "Perform Reset", QByteArray::fromHex("02010000"), "Reset Audio State"},
    };
    OpsDevice *device = addDevice(273);
    for (const Case &c : cases) {
        QAction *action = window->overviewModel()->entryAction(device, c.action);
        for (const char *decline : {"&No", "Cancel", ""}) {
            prompt.answer = QString::fromLatin1(decline);
            const int before = sent(EraseMessage).size();
            action->trigger();
            EXPECT_EQ(sent(EraseMessage).size(), before) << c.title << " declined with " << decline;
        }
        prompt.answer = QString::fromLatin1(c.accept);
        prompt.questions.clear();
        action->trigger();
        const QList<Tebik::DeviceCommand> erases = sent(EraseMessage);
        ASSERT_FALSE(erases.isEmpty()) << c.title;
        EXPECT_EQ(head(erases.last())->payload(), c.payload) << c.title;
        ASSERT_EQ(prompt.questions.size(), 1);
        EXPECT_EQ(prompt.questions.at(0).title, QString::fromLatin1(c.title));
    }
}

TEST_F(DeviceOperations, TheCustomControllerEraseEscapesTheNameAndMarksItsButtonDestructive)
{
    OpsDevice *device = addDevice(273);
    window->eraseCusCons(entry(device));
    ASSERT_EQ(prompt.questions.size(), 1);
    const AppTest::RecordingPrompt::Question &q = prompt.questions.at(0);
    EXPECT_TRUE(q.text.startsWith(QStringLiteral("Erase all Custom Controllers on Unit &lt;b&gt;? ")));
    EXPECT_TRUE(q.text.contains(QStringLiteral("<b>turn off all input signals</b>")));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Erase Them!"), QStringLiteral("Cancel")}));
    EXPECT_EQ(q.roles, (QList<QMessageBox::ButtonRole>{QMessageBox::AcceptRole, QMessageBox::RejectRole}));
}

TEST_F(DeviceOperations, FailedRequestsShowTheirOperationsMessage)
{
    //! Unbuildable: the device's protocol has no such command, an error in processing.
    enum Outcome { Reject, TimeOut, Unbuildable };
    struct Case
    {
        const char *what;
        Outcome outcome;
        QMessageBox::Icon icon;
        const char *title;
        const char *text;
    };
    const QList<Case> cases = {
        {"erase", Reject, QMessageBox::Warning, "Error Erasing Flash",
         "\"Unit <b>\" rejected our request to erase the flash memory. (Error 3)"},
        {"erase", TimeOut, QMessageBox::Warning, "Timeout Erasing Flash",
         "We couldn't get an answer from \"Unit <b>\" to our request to erase the flash memory."},
        {"reboot", Reject, QMessageBox::Critical, "Failed Triggering Reboot",
         "\"Unit <b>\" rejected our request to reboot. (Error 3)"},
        {"reboot", TimeOut, QMessageBox::Warning, "Reboot Command Timed Out",
         "Received no answer from \"Unit <b>\" to our request to reboot."},
        {"reboot", Unbuildable, QMessageBox::Critical, "Application Error while Triggering Reboot",
         "An unexpected error occurred. Our request to reboot \"Unit <b>\" probably didn't have any effect "
         "(technical reason #3). "},
        {"generic", Reject, QMessageBox::Warning, "Error Resetting Device To Generic",
         "\"Unit <b>\" rejected our request to erase the flash memory. (BUSY) Model information was left unchanged."},
        {"audio", TimeOut, QMessageBox::Warning, "Timeout Resetting Audio State",
         "We couldn't get an answer from \"Unit <b>\" to our request to reset the audio state."},
    };
    for (const Case &c : cases) {
        OpsDevice *device = addDevice(273, 0x01000405, 1, c.outcome == Unbuildable ? 0 : 1);
        const QString what = QString::fromLatin1(c.what);
        int type = EraseMessage;
        prompt.questions.clear();
        if (what == QLatin1String("erase")) {
            prompt.answer = QStringLiteral("&Yes");
            window->eraseFlash(entry(device), false);
        } else if (what == QLatin1String("reboot")) {
            window->rebootDevice(entry(device));
            type = RebootMessage;
        } else if (what == QLatin1String("generic")) {
            prompt.answer = QStringLiteral("&Yes");
            window->resetDevice(entry(device));
        } else {
            prompt.answer = QStringLiteral("Perform Reset");
            window->resetLivePreset(entry(device));
        }
        if (c.outcome != Unbuildable) {
            const QList<Tebik::DeviceCommand> commands = sent(type);
            ASSERT_FALSE(commands.isEmpty()) << c.what;
            const Tebik::DeviceCommand cmd = commands.last();
            communicator.reportSent(cmd);
            prompt.questions.clear();
            if (c.outcome == Reject)
                communicator.answerError(cmd, 3);
            else
                communicator.reportTimeout(cmd);
        }
        pumpEvents();
        ASSERT_EQ(prompt.questions.size(), 1) << c.what << " " << c.outcome;
        const AppTest::RecordingPrompt::Question &q = prompt.questions.at(0);
        EXPECT_EQ(q.icon, c.icon) << c.what << " " << c.outcome;
        EXPECT_EQ(q.title, QString::fromLatin1(c.title));
        EXPECT_EQ(q.text, QString::fromLatin1(c.text));
        communicator.queued.clear();
    }
}

TEST_F(DeviceOperations, TheGenericResetNeedsFirmwareThatCanDoIt)
{
    struct Case
    {
        quint32 firmware;
        bool supported;
    };
    const QList<Case> cases = {{0x01000400, false}, {0x01000404, false}, {0x0100030B, false},
                               {0x0100030C, true},  {0x01000405, true},  {0x01010000, true}};
    for (const Case &c : cases) {
        OpsDevice *device = addDevice(273, c.firmware);
        EXPECT_EQ(SystemManagerWindow::supportsGenericReset(device), c.supported) << std::hex << c.firmware;
        // Firmware that cannot do it leads to the update question, and cancelling it sends nothing.
        prompt.questions.clear();
        prompt.answer = QStringLiteral("Cancel");
        window->resetDevice(entry(device));
        EXPECT_TRUE(sent(EraseMessage).isEmpty());
        ASSERT_EQ(prompt.questions.size(), 1);
        EXPECT_EQ(prompt.questions.at(0).title,
                  c.supported ? QStringLiteral("Reset Device to Generic") : QStringLiteral("Firmware Update Needed"));
    }
}

TEST_F(DeviceOperations, PinRemovalSendsTheRemovalRecordAndNamesTheFailure)
{
    OpsDevice *device = addDevice(273);
    prompt.answer = QStringLiteral("Cancel");
    window->removePin(entry(device));
    EXPECT_TRUE(device->submittedDeviceData.isEmpty());
    prompt.answer = QStringLiteral("Remove PIN");
    window->removePin(entry(device));
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes, QByteArray::fromHex("0a0e03") + QByteArray(11, '\0'));
    EXPECT_EQ(device->submittedDeviceData.at(0).flags, 255);
    prompt.questions.clear();
    communicator.reportTimeout(sent(DeviceDataMessage).last());
    pumpEvents();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Remove PIN Protection failed on \"Unit <b>\""));
    EXPECT_EQ(prompt.questions.at(0).text, QStringLiteral("Failed to unset the PIN on \"Unit <b>\":\nRequest timed out."));
}

TEST_F(DeviceOperations, FinishedOperationsSayDoneInTheStatusBar)
{
    // Type 176 with firmware 0.104.3.10 takes a PIN and a UI lock; 273 returns to its encoder setting.
    OpsDevice *amp = addDevice(176, 0x0068030A);
    OpsDevice *column = addDevice(273);
    //! Answers the newest command of the type that is no read (reads of the active preset follow some).
    const auto answerLast = [this](int messageType) {
        QList<Tebik::DeviceCommand> writes;
        for (const Tebik::DeviceCommand &cmd : sent(messageType)) {
            if (!head(cmd)->testFlag(Tebik::BasicHeader::REQ))
                writes << cmd;
        }
        ASSERT_FALSE(writes.isEmpty());
        communicator.answer(writes.last());
        pumpEvents();
    };
    struct Case
    {
        const char *what;
        std::function<void()> start;
        int messageType;
        const char *message;
    };
    const QList<Case> cases = {
        {"remove PIN",
         [&] {
             prompt.answer = QStringLiteral("Remove PIN");
             window->removePin(entry(amp));
         },
         DeviceDataMessage, "The PIN protection of \"Unit <b>\" is removed."},
        {"lock", [&] { window->overviewModel()->entryAction(amp, ManagerDeviceEntry::LockDeviceScreen)->trigger(); },
         DeviceDataMessage, "The UI of \"Unit <b>\" is locked."},
        {"encoder", [&] { window->returnToEncoderSetting(entry(column)); }, 4,
         "\"Unit <b>\" runs the preset of its encoder setting again."},
    };
    for (const Case &c : cases) {
        window->statusBar()->clearMessage();
        c.start();
        pumpEvents();
        EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << c.what << ": not before the device answered";
        answerLast(c.messageType);
        EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromLatin1(c.message)) << c.what;
    }
}

TEST_F(DeviceOperations, ARescanWithoutDevicesSaysSo)
{
    window->rescanCustomControllers();
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("No online device keeps custom controllers."));
}

// However the one asked device's part ends, the rescan ends with one line naming it. (The device manager
// never drops a device, so a device destroyed meanwhile is left out here.)
TEST_F(DeviceOperations, ARescanEndsWithOneLineHoweverTheAskedDeviceFailsToAnswer)
{
    constexpr int ListsMessage = 3;
    const QString line = QStringLiteral("Rescan incomplete: no list from \"Unit <b>\"; 0 custom controller(s) found.");
    struct Case
    {
        const char *what;
        std::function<void(OpsDevice *, const Tebik::DeviceCommand &)> end;
    };
    const QList<Case> cases = {
        {"refused", [&](OpsDevice *, const Tebik::DeviceCommand &list) { communicator.answerError(list, 0x0005); }},
        {"timed out", [&](OpsDevice *, const Tebik::DeviceCommand &list) { communicator.reportTimeout(list); }},
        {"offline",
         [](OpsDevice *device, const Tebik::DeviceCommand &) {
             device->online.fill(false);
             Q_EMIT device->onlineStateChanged(device);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpsDevice *device = addDevice(176);
        QStringList shown;
        const QMetaObject::Connection recording = QObject::connect(
            window->statusBar(), &QStatusBar::messageChanged, window.get(), [&shown](const QString &text) {
                if (text.startsWith(QStringLiteral("Rescan ")))
                    shown << text;
            });
        communicator.queued.clear();
        window->rescanCustomControllers();
        EXPECT_EQ(window->statusBar()->currentMessage(),
                  QStringLiteral("Asking 1 device(s) for their custom controllers..."));
        const QList<Tebik::DeviceCommand> lists = sent(ListsMessage);
        ASSERT_EQ(lists.size(), 1);
        c.end(device, lists.first());
        pumpEvents();
        EXPECT_EQ(shown, QStringList{line});
        QObject::disconnect(recording);
        // The next case's rescan asks only its own device.
        device->online.fill(false);
    }
}

TEST_F(DeviceOperations, ARecallOfADirtyPresetAsksFirst)
{
    OpsDevice *device = addDevice(273);
    const Tebik::PresetInfoList::Index index(3, false, 0);
    const QByteArray recallPayload = QByteArray::fromHex("000803000000");
    const QByteArray encoderPayload = QByteArray::fromHex("0400ffff");
    const auto count = [this](const QByteArray &payload) {
        int n = 0;
        for (const Tebik::DeviceCommand &cmd : sent(4))
            n += head(cmd)->payload() == payload ? 1 : 0;
        return n;
    };
    window->recallPreset(device, index);
    EXPECT_EQ(count(recallPayload), 1) << "a clean preset is recalled at once";
    EXPECT_TRUE(prompt.questions.isEmpty());

    device->presetListSyncer()->setActivePresetReference(index, index, true);
    prompt.answer = QStringLiteral("Cancel");
    window->recallPreset(device, index);
    EXPECT_EQ(count(recallPayload), 1);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Discard Changes to Current Preset?"));
    EXPECT_TRUE(prompt.questions.at(0).buttons.contains(QStringLiteral("Switch Preset and Discard Changes")));

    prompt.answer = QStringLiteral("Return to Encoder and Discard Changes");
    window->returnToEncoderSetting(entry(device));
    EXPECT_EQ(count(encoderPayload), 1);
}

TEST_F(DeviceOperations, SynchronisationFailuresNameTheirStage)
{
    OpsDevice *device = addDevice(273);
    struct Case
    {
        Tebil::SyncFail code;
        const char *title;
        const char *text;
    };
    const QList<Case> cases = {
        {Tebil::SelectInput, "Failed Selecting Input", "An error occurred when trying to select input: Request timed out."},
        {Tebil::UploadImportedPreset, "Failed Uploading Imported Preset", "The preset could not be uploaded to Unit <b>."},
        {Tebil::ObtainBasePreset, "Failed Uploading Imported Preset",
         "The base preset could not be obtained from \"Unit <b>\"."},
        {Tebil::RecallNewPreset, "Failed Recalling New Preset",
         "An error occurred when trying to recall the new preset: Request timed out."},
    };
    for (const Case &c : cases) {
        prompt.questions.clear();
        Q_EMIT window->deviceManager()->syncFailed(device, c.code, Tebik::AbstractRequest::TimedOut);
        ASSERT_EQ(prompt.questions.size(), 1);
        EXPECT_EQ(prompt.questions.at(0).icon, QMessageBox::Critical);
        EXPECT_EQ(prompt.questions.at(0).title, QString::fromLatin1(c.title));
        EXPECT_EQ(prompt.questions.at(0).text, QString::fromLatin1(c.text));
    }
}

TEST_F(DeviceOperations, ServiceDialogsOpenOnlyForOnlineDevices)
{
    OpsDevice *device = addDevice(273, 0x01000000, 2);
    device->online.setBit(1, false);
    {
        ZuvTest::LogCapture log;
        window->openModelInfo(entry(device));
        window->openVendorData(entry(device));
        window->openVendorId(entry(device));
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("open model info: Device is offline.")));
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("open vendor data: Device is offline.")));
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("change vendor id: Device is offline.")));
    }
    EXPECT_TRUE(prompt.dialogs.isEmpty());
    device->online.setBit(1, true);
    window->openModelInfo(entry(device));
    window->openVendorData(entry(device));
    window->openVendorId(entry(device));
    Q_EMIT window->overviewModel()->showDeviceInfoRequested(entry(device));
    Q_EMIT window->overviewModel()->setPasswordRequested(entry(device));
    EXPECT_EQ(prompt.dialogs,
              (QStringList{QStringLiteral("Zuv__Man__ModelInfoDialog"), QStringLiteral("Zuv__Man__VendorDataDialog"),
                           QStringLiteral("Zuv__Man__VendorIdDialog"), QStringLiteral("Zuv__Man__DeviceInfoDialog"),
                           QStringLiteral("Zuv__Man__SetPasswordDialog")}));
}

TEST_F(DeviceOperations, TheCustomControllerDeviceListEscapesNamesAndCountsUnknownDevices)
{
    OpsDevice *device = addDevice(273);
    EXPECT_EQ(SystemManagerWindow::cusConDeviceList({device}, 0), QStringLiteral("<ul><li>Unit &lt;b&gt;</li></ul>"));
    EXPECT_EQ(SystemManagerWindow::cusConDeviceList({}, 1), QStringLiteral("<ul><li><i>+ 1 unknown devices</i></li></ul>"));
}

TEST_F(DeviceOperations, AResyncWithoutSyncManagerOrPortIsOnlyLogged)
{
    OpsDevice *device = addDevice(300);
    ASSERT_NE(entry(device), nullptr);
    ASSERT_EQ(entry(device)->syncManager(), nullptr);
    ZuvTest::LogCapture log;
    window->refreshDevice(entry(device));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("refreshDevice is not implemented for this type")));
}

} // namespace

namespace {

TEST_F(DeviceOperations, AClickOnADeviceHeldElsewhereAsksBeforeTakingItOver)
{
    constexpr int PulseMessage = 9;
    OpsDevice *device = addDevice(273);
    ASSERT_NE(entry(device)->syncManager(), nullptr);
    const QList<Tebik::DeviceCommand> pulses = sent(PulseMessage);
    ASSERT_FALSE(pulses.isEmpty());
    // Another control unit holds the device: busy, with the take-over detail.
    communicator.answerError(pulses.last(), 3, 1);
    pumpEvents();
    const int row = window->overviewModel()->rowOf(device);
    const QModelIndex index = window->overviewModel()->index(row, 0);
    ASSERT_EQ(index.data(Zuv::Man::DeviceOverviewModel::SyncAvailableRole).toInt(),
              int(Zuv::Man::DeviceOverviewModel::MayTakeOver));
    const auto forcedPulses = [this] {
        int n = 0;
        for (const Tebik::DeviceCommand &cmd : sent(PulseMessage))
            n += head(cmd)->payload().mid(1, 1) == QByteArray(1, char(1)) ? 1 : 0;
        return n;
    };
    prompt.answer = QStringLiteral("Cancel");
    window->onDeviceTableClicked(index);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(forcedPulses(), 0);
    prompt.answer = QStringLiteral("Take Over");
    window->onDeviceTableClicked(index);
    EXPECT_EQ(forcedPulses(), 1);
}

TEST_F(DeviceOperations, AFailedInputSwitchNamesTheRequestsDevice)
{
    OpsDevice *device = addDevice(273);
    auto *request = new Tebik::SimpleCommandRequest(device, [](const Tebik::AbstractDeviceCommandFactory *f) {
        return QList<Tebik::DeviceCommand>{f->identify(255)};
    });
    window->showSetInputFailure(request, Tebik::AbstractRequest::TimedOut);
    window->showSetInputFailure(request, Tebik::AbstractRequest::Error);
    ASSERT_EQ(prompt.questions.size(), 2);
    EXPECT_EQ(prompt.questions.at(0).icon, QMessageBox::Warning);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Input Switch Failed"));
    EXPECT_EQ(prompt.questions.at(0).text,
              QStringLiteral("We couldn't get an answer from \"Unit <b>\" to our request to switch the input."));
    EXPECT_EQ(prompt.questions.at(1).icon, QMessageBox::Critical);
    EXPECT_TRUE(prompt.questions.at(1).text.contains(QStringLiteral("(technical reason #3)")));
    delete request;
}

} // namespace

namespace {

TEST_F(DeviceOperations, TheDeviceDoctorRunsModallyForTheRowsDevice)
{
    OpsDevice *device = addDevice(273);
    Q_EMIT window->overviewModel()->deviceDoctorRequested(entry(device));
    window->openDeviceDoctor(nullptr);
    EXPECT_EQ(prompt.classes, QStringList{QStringLiteral("Zuv::Sui::DeviceDoctorDialog")});
    EXPECT_EQ(prompt.parents, QList<QWidget *>{window.get()});
}

//! Records the input configurations it is asked to open.
class RecordingFactory : public Zuv::Sui::AbstractConWindowFactory
{
public:
    explicit RecordingFactory(bool offers, bool supports = true)
        : offers(offers)
        , supports(supports)
    {
    }
    bool offersInputConfiguration() const override { return offers; }
    void openInputConfiguration(Tebil::SyncManagerBase *syncManager, QWidget *parent) override
    {
        opened.append({syncManager, parent});
    }
    bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return supports; }

    bool offers;
    bool supports;
    QList<std::pair<Tebil::SyncManagerBase *, QWidget *>> opened;
};

//! The window forgets the test's factory before the factory goes.
struct FactoryReset
{
    SystemManagerWindow *window;
    ~FactoryReset() { window->setConWindowFactory(nullptr); }
};

TEST_F(DeviceOperations, ConfigureIsOfferedOnlyWhileTheFactoryOpensInputConfigurations)
{
    OpsDevice *device = addDevice(273);
    QAction *configure = window->overviewModel()->entryAction(device, ManagerDeviceEntry::ConfigureInput);
    EXPECT_TRUE(configure->isVisible()) << "the window's own factory";
    window->setConWindowFactory(nullptr);
    EXPECT_FALSE(configure->isVisible()) << "no factory";

    RecordingFactory silent(false);
    window->setConWindowFactory(&silent);
    EXPECT_FALSE(configure->isVisible());
    configure->trigger();

    RecordingFactory factory(true);
    const FactoryReset reset{window.get()};
    window->setConWindowFactory(&factory);
    EXPECT_TRUE(configure->isVisible());
    ASSERT_TRUE(configure->isEnabled());
    configure->trigger();
    ASSERT_EQ(factory.opened.size(), 1);
    EXPECT_EQ(factory.opened.at(0).first, entry(device)->syncManager());
    EXPECT_NE(factory.opened.at(0).first, nullptr);
    EXPECT_EQ(factory.opened.at(0).second, window.get());
    OpsDevice *later = addDevice(273);
    EXPECT_TRUE(window->overviewModel()->entryAction(later, ManagerDeviceEntry::ConfigureInput)->isVisible());

    window->setConWindowFactory(nullptr);
    EXPECT_FALSE(configure->isVisible());
    configure->trigger();
    EXPECT_EQ(factory.opened.size(), 1);
    EXPECT_TRUE(silent.opened.isEmpty());
}

TEST_F(DeviceOperations, ConfigureIsDisabledWithItsReasonForADeviceTheFactoryDoesNotServe)
{
    // The line controller's factory opens input configurations for its own type only.
    RecordingFactory factory(true, false);
    const FactoryReset reset{window.get()};
    window->setConWindowFactory(&factory);
    OpsDevice *device = addDevice(273);
    QAction *configure = window->overviewModel()->entryAction(device, ManagerDeviceEntry::ConfigureInput);
    EXPECT_TRUE(configure->isVisible());
    EXPECT_FALSE(configure->isEnabled());
    EXPECT_EQ(configure->toolTip(), QStringLiteral("No input configuration is available for this device"));
    const QModelIndex cell = window->overviewModel()->index(window->overviewModel()->rowOf(device),
                                                            Zuv::Man::DeviceOverviewModel::InputColumn);
    EXPECT_FALSE(cell.flags().testFlag(Qt::ItemIsEnabled)) << "the button in the cell follows the cell";
}

TEST_F(DeviceOperations, ConfigureOpensNothingForADeviceWithoutItsSyncManager)
{
    RecordingFactory factory(true);
    const FactoryReset reset{window.get()};
    window->setConWindowFactory(&factory);
    OpsDevice *device = addDevice(300);
    ASSERT_EQ(entry(device)->syncManager(), nullptr);
    ZuvTest::LogCapture log;
    window->openInputConfiguration(entry(device));
    EXPECT_TRUE(factory.opened.isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("open input configuration: no input configuration for")));
}

} // namespace
