// The main window's file and firmware flows: application messages and
// file-open requests, the checks in front of a DDD upload on definition data
// files exported by the project database, and the firmware actions of a
// device row, one of them on a pseudo-terminal.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "apptestsupport.h"
#include "archivefixture.h"
#include "flowprompt.h"
#include "logcapture.h"
#include "ptypair.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"
#include "waituntil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devicesui/devicesuiregistration.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdevice.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "zuv/tools/designerpresetmodel.h"
#include "zuv/tools/rescuepointsmodel.h"
#include "zuv/app/application.h"
#include "zuv/app/startup.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/dddcompatibility.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/presetlib/amp2presetlibuploaddialog.h"
#include "zuv/zlinecon/wizard/addchannelwizard.h"
#include "zuv/zlinecon/xoverpresets/xoverpresetfinder.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/presetlibs/presetlibuploaddata.h"
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using Zuv::Man::SystemManagerWindow;
using E = Zuv::Man::ManagerDeviceEntry;

namespace {

// One repository serves every project and window of these tests. A function-local static is built
// on first use and lives until the program ends, so the pointers handed to the windows and to the
// Designer's preset managers stay valid for longer than the objects that hold them.
const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

// createWorkingProject() wants a source of brand names; this one answers with an empty map, so the
// exported files do not depend on a brand list.
class NoBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return {}; }
};

// Five passes rather than one, because an event handler may post further events that only the next
// pass delivers. It does not wait: whatever needs a timer, a thread or a reply from a device has
// to be awaited with waitUntil() instead. Tests also call it before checking that nothing
// happened, so that a queued request would have had its chance.
void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

//! Runs SQL on a file outside the application's own connections.
void execOn(const QString &path, const QString &sql)
{
    // The connection gets a name of its own. Without one Qt would use the default connection, and
    // closing it here could pull it away from other code in the process.
    const QString name = QStringLiteral("flows_edit");
    {
        // The inner block is needed: the database handle and the query must both be destroyed
        // before removeDatabase() runs, since Qt otherwise reports the connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // An ASSERT macro returns from the function it stands in, which is why this helper returns
        // void. The calling code goes on after a failure here, and the test is still marked as
        // failed.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// The defaults agree with those of DeviceSpec (type 140, vendor 4, model 7), so a file made from
// {} fits a device made from {}, and a test changes just the field it is about. Files are
// described by position, as in {140, 4, 7, 0, true}, so reordering the fields silently changes
// their meaning.
struct DddSpec
{
    int deviceType = 140;
    int vendor = 4;
    // 0xFFFF exports a project that has no model id, which is how nomodel.ddd is made.
    int modelId = 7;
    // A bit mask stored as the project's required_hw_features; zero asks nothing of the device.
    quint32 features = 0;
    bool fullUserSelection = false;
};

//! Definition data exported from a Designer project with these settings.
QString makeDdd(const QString &path, const DddSpec &spec)
{
    // Static, so that the brand source outlives each project that is given a pointer to it.
    static const NoBrands brands;
    const QString projectPath = path + QStringLiteral(".hmxp");
    {
        // The project lives in this block alone. Its connection is closed at the closing brace,
        // before the file behind it is removed; only the exported file is left for the caller.
        auto project = Tebil::DbManager::createWorkingProject(&repository(), &brands, projectPath);
        QSqlQuery q(project->connection());
        // The settings are written straight into the table. The model name carries angle brackets
        // on purpose: the refusal box for an incompatible file shows it inside markup, where it
        // must arrive as &lt;T&gt;.
        q.prepare(QStringLiteral("UPDATE project_settings SET device_type_id=?, vendor_id=?, model_id=?, "
                                 "model_name='Tower <T>', revision=1, required_hw_features=?, "
                                 "is_full_user_selection_mode=?"));
        q.addBindValue(spec.deviceType);
        q.addBindValue(spec.vendor);
        q.addBindValue(spec.modelId);
        // Widened to a signed 64-bit value, so a mask with its highest bit set is still stored as
        // a positive number.
        q.addBindValue(qint64(spec.features));
        q.addBindValue(spec.fullUserSelection ? 1 : 0);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The UPDATE went past the settings object, which may still hold the old values. Without
        // clearing its cache the export could write the defaults instead of the values from the
        // spec.
        project->projectSettings()->clearCache();
        // exportDdd() reports success as 0, so the comparison is with zero and not with true.
        EXPECT_EQ(project->exportDdd(path, false, false, false), 0);
    }
    QFile::remove(projectPath);
    return path;
}

//! A test device with the real preset-list syncer of its family, as its sync manager expects.
class UnitDevice : public ZuvTest::TestDevice
{
public:
    using ZuvTest::TestDevice::TestDevice;
    using Tebik::Device::setPresetListSyncer;
};

// Describes what a device reports about itself; addDevice() turns it into the raw bytes and
// objects the window reads. It is filled by position in the tables below, for example {140, 1,
// 0xFFFF} for type 140, vendor 1 and no model ident, so new fields belong at the end.
struct DeviceSpec
{
    quint16 type = 140;
    quint8 vendor = 4;
    //! 0xFFFF: the device reports no model ident.
    quint16 modelId = 7;
    // Bit n of this mask becomes hardware flag n of the device.
    quint32 features = 0;
    // The default is recent enough that the firmware checks stay quiet. The tests about old
    // firmware lower it to 0x01010000, which is refused for a full user selection file, or to
    // 0x01000000, which brings the recommendation before a project upload.
    quint32 firmware = 0x02000000;
    QByteArray name = "Unit";
};

//! Stands in for the line controller's window factory: its answers are set by the test.
class TestConWindowFactory : public Zuv::Sui::AbstractConWindowFactory
{
public:
    // Answer to needsFirmwareUpdate(). While it is true, checking a controller button leads to the
    // firmware question instead of a window.
    bool firmwareTooOld = false;
    // Answer to isPresetLibUpdateAvailable(). A test may change it between two clicks, as the
    // window asks again.
    bool libUpdateAvailable = false;
    // The factory owns the update dialog and the window receives a plain pointer. That lets a test
    // finish the dialog itself with done() and a result of its choice, and an empty pointer proves
    // that no update was asked for.
    std::unique_ptr<QDialog> libUpdate;
    // Counts the controller windows that were made, not how often one was shown, so a test can
    // tell reuse of a window from a second one.
    int windowsOpened = 0;
    std::vector<std::shared_ptr<Tebil::DsdDddFacade>> browsed;
    QList<Tebik::Device *> libUploads;

    bool offersDddBrowser() const override { return true; }
    void openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *) override
    {
        // Nothing is shown. Holding the shared pointer keeps the facade alive, so a test can still
        // ask for its source kind, or compare it with the application's own, after the window's
        // call has returned.
        browsed.push_back(std::move(facade));
    }
    void openPresetLibSingleDeviceUpload(Tebik::Device *device, QWidget *) override { libUploads << device; }

    // The angle brackets reveal whether the window treats the description as markup: the firmware
    // question is expected to contain them unchanged.
    QString deviceDescription(const Tebik::Device *) const override { return QStringLiteral("Line <Controller>"); }
    bool needsFirmwareUpdate(const Tebik::Device *) const override { return firmwareTooOld; }
    bool isPresetLibUpdateAvailable(const Tebik::Device *) const override { return libUpdateAvailable; }
    QDialog *openPresetLibSingleDeviceUpdate(Tebik::Device *, QWidget *) override
    {
        // A second request destroys the dialog of the first one, so a test must be done with the
        // earlier dialog before it makes the window ask again.
        libUpdate = std::make_unique<QDialog>();
        return libUpdate.get();
    }
    Zuv::Sui::AbstractControllerWindow *openControllerWindow(Tebil::SyncManagerBase *, QAction *) override
    {
        ++windowsOpened;
        // The window is made without a parent and is not kept here. It is shown at once, as the
        // caller expects a visible controller.
        auto *window = new Zuv::Sui::AbstractControllerWindow;
        window->show();
        return window;
    }
    // Accepts whatever device it is asked about, so in these tests support is decided by the
    // window's own checks and not by the factory.
    bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return true; }
};

// Files are expensive to export and are not changed after the suite's set-up, so all tests share
// them through static members. The window, the devices, the prompt answers and the log are new for
// each test. A test that needs demo devices or a speaker library calls openWindow() again, which
// replaces the window made by SetUp().
class WindowFlows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The libraries and the style are registered once, ahead of the first window, since the
        // windows and models made later rely on them.
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
        // The working project's connection is the window's too, so the files are made first.
        files = new QTemporaryDir;
        makeDdd(files->filePath("good.ddd"), {});
        makeDdd(files->filePath("v11.ddd"), {});
        // Files of version 10 are the newest the application reads, so 11 makes this one too new.
        // It is edited after its export just like the tampered file, yet the tests expect the
        // message about the version and not the one about the signature.
        execOn(files->filePath("v11.ddd"), QStringLiteral("UPDATE project_settings SET file_version=11"));
        makeDdd(files->filePath("tampered.ddd"), {});
        // Changing a setting after the export leaves the stored signature behind: the file still
        // opens as a database but no longer matches what was signed.
        execOn(files->filePath("tampered.ddd"), QStringLiteral("UPDATE project_settings SET model_name='Towel'"));
        // Properly signed, so it passes the signature check and reaches the check for a model id.
        makeDdd(files->filePath("nomodel.ddd"), {140, 4, 0xFFFF});
        makeDdd(files->filePath("fus.ddd"), {140, 4, 7, 0, true});
        // Type 176 is the amplifier family, the one whose definition data holds speaker presets.
        // The other exports are of type 140 and serve as files without such presets.
        makeDdd(files->filePath("da.ddd"), {176, 4, 1});
        // 4096 equal bytes are neither a database nor an archive. Both suffixes are covered,
        // because each is opened by a different reader.
        for (const char *name : {"garbage.ddd", "garbage.tvsd"}) {
            QFile garbage(files->filePath(QLatin1String(name)));
            EXPECT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, 'x'));
        }
        // The preset id p1 occurs twice under the same line and component. The file is readable,
        // so it is refused for its duplicates and not as unreadable.
        writeBytes(files->filePath("dup.ddd"),
                   ArchiveFixture::makeDdd({176, 4, false, {"p1", "p1"}, 0, "m1.l1", "c1", {}}));
        const QByteArray speakerPresets = ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}});
        // The descriptor and its component m1.l1.c1 use the same ids as the line m1.l1 and
        // component c1 in the definition data packed beside it.
        QJsonObject speaker = ArchiveFixture::minimalDescriptor(QStringLiteral("m1.l1"));
        speaker[QStringLiteral("speaker_components")] = ArchiveFixture::minimalComponents({QStringLiteral("m1.l1.c1")});
        ArchiveFixture::writeArchive(files->filePath("presets.tvsd"), speaker, {{"presets.ddd", speakerPresets}});
        // An archive with a valid descriptor but no definition data inside: it can be read, yet
        // there are no presets to browse.
        ArchiveFixture::writeArchive(files->filePath("plain.tvsd"), ArchiveFixture::minimalDescriptor("plain"));

        // Built-in speaker definitions: the one above and the preset library that takes p1 and p2 from it.
        emptyLibrary = new QTemporaryDir;
        // Two library folders: one stays empty and stands for an application without a speaker
        // library, the other receives the speaker definition and the list that refers to it.
        presetLibrary = new QTemporaryDir;
        ArchiveFixture::writeArchive(presetLibrary->filePath("m1.l1.tvsd"), speaker, {{"presets.ddd", speakerPresets}});
        // The list only names presets by manufacturer, line, component and preset id; their data
        // comes from m1.l1.tvsd. The ids m1, l1, c1, p1 and p2 must therefore match that
        // definition, or an installation would look for presets that are not there.
        QJsonObject generic = ArchiveFixture::minimalDescriptor(QStringLiteral("generic.preset_lib"));
        const QJsonArray presetIds{"p1", "p2"};
        generic[QStringLiteral("xov_preset_lib")] = QJsonObject{
            {"ddd_signatures", QJsonArray()},
            {"manufacturers",
             QJsonArray{QJsonObject{
                 {"id", "m1"},
                 {"name", "Maker"},
                 {"product_lines",
                  QJsonArray{QJsonObject{
                      {"id", "l1"},
                      {"components", QJsonArray{QJsonObject{{"id", "c1"}, {"preset_ids", presetIds}}}}}}}}}}};
        ArchiveFixture::writeArchive(presetLibrary->filePath("generic.preset_lib.tvsd"), generic);
    }
    static void TearDownTestSuite()
    {
        // The pointers are set back to null after the delete, so a repeated run of the suite
        // starts from the same state as the first one.
        delete files;
        files = nullptr;
        delete emptyLibrary;
        emptyLibrary = nullptr;
        delete presetLibrary;
        presetLibrary = nullptr;
    }

    // Returns void because ASSERT_TRUE needs it. The data reaches the disk when the QFile goes out
    // of scope and closes, so the file is complete once the call returns.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void SetUp() override
    {
        // The window comes first and the settings are wiped after it, so anything it stores while
        // opening is gone as well when the test body starts.
        openWindow(false);
        // An empty key makes QSettings remove all entries of the current group. Several tests
        // check that a key is absent, which means something only if no earlier test has left it
        // behind. openWindow() does not repeat this, so settings survive a change of window within
        // one test.
        QSettings().remove(QString());
    }

    //! The built-in speaker library the window gets: none, the test's preset library, or the application's own.
    enum class Library { None, Presets, Application };

    void openWindow(bool demoDevices, Library library = Library::None)
    {
        // The old window is destroyed before the new one is built, since both would work on the
        // same project database. Pointers to the old window's entries, actions and demo devices
        // are invalid from here on.
        window.reset();
        SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.106"));
        options.demoFolder = demoFolder.path();
        options.demoDevices = demoDevices;
        // For Library::Application the option keeps its default, which leads to the application's
        // own library. The other two choices point at a folder made for the suite.
        if (library != Library::Application)
            options.builtInSpeakerLibPath = (library == Library::Presets ? presetLibrary : emptyLibrary)->path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        // Lets the work the constructor has posted run. Demo devices take longer than that, so
        // tests still wait until a device has its entry and sync manager.
        pumpEvents();
    }

    // Only builds the path; the file need not exist, which the missing.ddd case makes use of.
    static QString file(const char *name) { return files->filePath(QLatin1String(name)); }

    UnitDevice *addDevice(const DeviceSpec &spec, const Tebik::ConnectionInfo &connection = Tebik::ConnectionInfo(
                                                      QHostAddress(QStringLiteral("127.0.0.107"))))
    {
        // The fixture owns the device and the window only refers to it, so the returned pointer is
        // good until devices is cleared or the test ends.
        devices.push_back(std::make_unique<UnitDevice>(&communicator, connection, 1));
        UnitDevice *device = devices.back().get();
        // The count after the insertion serves as the id: 1 for the first device, 2 for the
        // second. Devices in the list at the same time thus differ, even if their specs are equal.
        device->uid = quint32(devices.size());
        Tebik::DeviceData::Block &block = device->data.first();
        // The fields are written where the device's own data block has them, in little-endian
        // order whatever the host uses: type at offset 0, firmware at 4, name at 33. The window
        // then reads them as it would read a real reply.
        qToLittleEndian<quint16>(spec.type, block.data());
        qToLittleEndian<quint32>(spec.firmware, block.data() + 4);
        std::memcpy(block.data() + 33, spec.name.constData(), size_t(spec.name.size()));
        device->data.setVendorId(spec.vendor);
        // Spreads the mask over the single flags. With features 0x101, bits 0 and 8 set their
        // flags and the other thirty are cleared explicitly.
        for (int bit = 0; bit < 32; ++bit)
            device->data.setHardwareFlag(bit, (spec.features >> bit) & 1u);
        // The ident entry carries the number and the name "Box", which the refusal text later
        // shows beside the device model. Without an entry the device has descriptions of none,
        // which is how it reports no model.
        if (spec.modelId != 0xFFFF) {
            const Tebik::ModelIdentEntry entry = Tebik::ModelIdentEntry::forUpload(QStringLiteral("Box"), spec.modelId);
            device->descriptions = {QByteArray(reinterpret_cast<const char *>(entry.bytes.data()), int(entry.bytes.size()))};
        }
        // The syncer has to suit the family: the sync manager for type 176 works with a crossover
        // preset list, which the plain user-preset syncer for the other types does not provide.
        if (spec.type == 176)
            device->setPresetListSyncer(new Tebik::PresetListSyncerAmp2(device, false));
        else
            device->setPresetListSyncer(new Tebik::PresetListSyncerUserBase(device));
        // The device is handed over last, because the window reads its data, descriptions and
        // syncer as soon as it appears. The events that follow let its row and sync manager come
        // into being before a test uses them.
        window->deviceManager()->addDevice(device);
        pumpEvents();
        return device;
    }

    // Null as long as the window does not list the device, which is why the waits on demo devices
    // test the entry before they ask for its sync manager.
    const E *entryOf(const Tebik::Device *device) const { return window->overviewModel()->entryFor(device); }

    //! Every line the window's status bar shows from now on, while the window lives.
    const QStringList &recordStatus()
    {
        // The caller gets a reference to the member, so the list keeps growing while the test
        // waits. The connection is bound to the window and ends with it. Each call adds another
        // connection, so calling this twice for one window would record every line twice; clear
        // statusLines to start afresh instead.
        statusLines.clear();
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
                         [this](const QString &text) { statusLines << text; });
        return statusLines;
    }
    // Also receives an empty line whenever the status bar is cleared, because messageChanged
    // reports that too.
    QStringList statusLines;

    static QTemporaryDir *files;
    static QTemporaryDir *emptyLibrary;
    static QTemporaryDir *presetLibrary;
    // A folder per test, so demo projects copied into it or files exported to it are gone
    // afterwards.
    QTemporaryDir demoFolder;
    // Answers the dialogs in the user's place and records them: boxes for plain messages,
    // questions for those with a choice, opens for file dialogs. An empty openAnswer counts as a
    // cancelled file dialog.
    AppTest::FlowPrompt prompt;
    ZuvTest::LogCapture log;
    // Stands for the line to the devices made by addDevice(). The length of its queue shows
    // whether a flow has sent anything to them.
    ZuvTest::ScriptedCommunicator communicator;
    // The window goes first: its models hold the devices.
    std::vector<std::unique_ptr<UnitDevice>> devices;
    // Members are destroyed in reverse order of declaration, so this has to stay below devices.
    std::unique_ptr<SystemManagerWindow> window;
};

QTemporaryDir *WindowFlows::files = nullptr;
QTemporaryDir *WindowFlows::emptyLibrary = nullptr;
QTemporaryDir *WindowFlows::presetLibrary = nullptr;

// The message carries no "open:" prefix and names no file, so it must bring the window back
// without ending in one of the boxes for unknown files or messages.
TEST_F(WindowFlows, RaiseBringsAMinimisedWindowBack)
{
    window->showMinimized();
    pumpEvents();
    ASSERT_TRUE(window->isMinimized());
    window->handleApplicationMessage("raise now");
    pumpEvents();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(WindowFlows, MessagesAndFileRequestsReachTheHandlerOfTheirSuffix)
{
    const QString unknown = QStringLiteral("Unknown Filetype");
    // An empty boxText means that no box may appear, an empty logText that the log is not checked.
    // The cases also fix how the suffix is treated: it is shown in upper case beyond ASCII too
    // (äbc becomes ÄBC), a path without one gives the bare "-files", and "a.TVP" finds its handler
    // although it is written in capitals.
    const struct
    {
        QByteArray message;
        QString boxTitle;
        QString boxText;
        QtMsgType logType;
        QString logText;
    } cases[] = {
        {"open:" + QStringLiteral("/tmp/Ωmega/datéi.äbc").toUtf8(), unknown,
         "ÄBC-files cannot be opened by this application.", QtDebugMsg, ""},
        {"open:/tmp/x.txt", unknown, "TXT-files cannot be opened by this application.", QtDebugMsg, ""},
        {"open:", unknown, "-files cannot be opened by this application.", QtDebugMsg, ""},
        {"hello", "", "", QtWarningMsg, "Message is not understood. Ignoring."},
        // Without the array designer's window a project goes to the scenario database, which cannot read this one.
        {"open:/tmp/a.TVP", "Project Not Opened",
         "The project \"a.TVP\" cannot be opened by this application version.", QtWarningMsg, "Cannot open project"},
        // Definition data is checked before the browser would show it.
        {"open:/tmp/a.ddd", "DDD Not Readable", "Sorry, but I cannot read the selected DDD.", QtDebugMsg,
         "Tried to open invalid DDD, fnam="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Both records are emptied for each case, so the counts of one box and one log line below
        // belong to this message alone.
        prompt.boxes.clear();
        log.clear();
        // Through the application object, as a later start delivers it.
        Q_EMIT AppTest::application->receivedMessage(c.message);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Received application message:")));
        if (!c.logText.isEmpty()) {
            EXPECT_EQ(log.count(c.logType, c.logText), 1);
        }
        if (c.boxText.isEmpty()) {
            EXPECT_TRUE(prompt.boxes.isEmpty());
        } else {
            // The size is asserted, not just expected: at(0) on an empty list would abort the
            // whole program instead of failing this case.
            ASSERT_EQ(prompt.boxes.size(), 1);
            EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("critical"));
            EXPECT_EQ(prompt.boxes.at(0).title, c.boxTitle);
            EXPECT_EQ(prompt.boxes.at(0).text, c.boxText);
        }
    }
    // A Designer project goes to the Designer's window, made on this first use.
    log.clear();
    // The check is on the log and not on a box: it has to show that the window was there to take
    // the request and did not arrive before the Designer was set up.
    Q_EMIT AppTest::application->receivedMessage(QByteArrayLiteral("open:/tmp/a.hmxp"));
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Designer not initialized for file open request")), 0);

    prompt.boxes.clear();
    // The request signal hands over a bare path without the "open:" prefix, and must still end in
    // the same choice by suffix.
    Q_EMIT AppTest::application->fileOpenRequested(QStringLiteral("/tmp/y.pdf"));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("PDF-files cannot be opened by this application."));

    // A suffix is the sender's text: it is shown as it stands, never as markup.
    prompt.boxes.clear();
    // The text after the last dot is "<img src=a>", which comes out as "<IMG SRC=A>". With the
    // box's format left to guess, Qt could take it for rich text; hence the check for PlainText.
    Q_EMIT AppTest::application->receivedMessage("open:/tmp/x.<img src=a>");
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("<IMG SRC=A>-files cannot be opened by this application."));
    EXPECT_EQ(prompt.boxes.at(0).format, Qt::PlainText);
}

TEST_F(WindowFlows, DropsTakeOnlyFilesWhoseModuleIsThere)
{
    // The expectation is taken from canOpenFileType() and not from a fixed list, so this holds the
    // drag in line with the function whatever modules the build contains. The files need not
    // exist, as the suffix decides.
    for (const char *name : {"/tmp/a.tvsd", "/tmp/a.tvp", "/tmp/a.ddd", "/tmp/a.hmxp", "/tmp/a.txt"}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QLatin1String(name))});
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from refused, so an accepted event can only be the window's doing.
        event.setAccepted(false);
        QCoreApplication::sendEvent(window.get(), &event);
        EXPECT_EQ(event.isAccepted(), window->canOpenFileType(QLatin1String(name))) << name;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.tvp"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application only hands drops on during a drag it runs itself.
    static_cast<QObject *>(window.get())->event(&drop);
    // The dropped project does not exist, so the scenario database cannot open it. One warning and
    // one box prove that the drop took the same way as a file-open request and was handled once.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Cannot open project")), 1);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Project Not Opened"));
}

TEST_F(WindowFlows, OnlyReadableSignedDddsWithAModelOpen)
{
    // The cases follow the file through the checks: unreadable or too new, then a broken
    // signature, then a missing model id. One box per file also shows that the first failing check
    // ends the matter.
    const struct
    {
        const char *file;
        QString title;
        QString text;
        QString logText;
    } cases[] = {
        {"v11.ddd", "DDD Not Readable",
         "<p>The selected DDD cannot be read by this software version:</p><ul><li>DDD version of \"v11.ddd\": 11</li>"
         "<li>DDD version supported by this software: 10</li></ul><p>Please update Brenholt Tarvos in order to be able "
         "to open the DDD.</p>",
         ""},
        {"garbage.ddd", "DDD Not Readable", "Sorry, but I cannot read the selected DDD.",
         "Tried to open invalid DDD, fnam="},
        {"missing.ddd", "DDD Not Readable", "Sorry, but I cannot read the selected DDD.",
         "Tried to open invalid DDD, fnam="},
        {"tampered.ddd", "DDD Corrupt", "The signature of the DDD file could not be verified.",
         "Blocked upload: corrupt signature in"},
        {"nomodel.ddd", "DDD Without Model Id",
         "\"nomodel.ddd\" is not assigned to a model id, so no device can take it. Export the project from the "
         "Designer for a vendor that has model ids of its own.",
         "Blocked upload: corrupt model id in"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        prompt.boxes.clear();
        log.clear();
        EXPECT_EQ(window->openDddForUpload(file(c.file)), nullptr);
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("critical"));
        EXPECT_EQ(prompt.boxes.at(0).title, c.title);
        EXPECT_EQ(prompt.boxes.at(0).text, c.text);
        if (!c.logText.isEmpty()) {
            EXPECT_TRUE(log.contains(QtDebugMsg, c.logText));
        }
        // Even a refused file is where the next dialog starts.
        EXPECT_EQ(QSettings().value(QStringLiteral("dddUploadFnam")).toString(), file(c.file));
    }
    // The counterpart to the refusals: the same call must return an open file and stay silent,
    // otherwise the loop above would pass for a function that refuses everything.
    prompt.boxes.clear();
    EXPECT_NE(window->openDddForUpload(file("good.ddd")), nullptr);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    // The key is removed first, as the loop and the good file have set it. Only then does its
    // absence after the next call show that an empty path, as a cancelled dialog gives, stores
    // nothing.
    QSettings().remove(QStringLiteral("dddUploadFnam"));
    EXPECT_EQ(window->openDddForUpload(QString()), nullptr);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("dddUploadFnam")));
}

TEST_F(WindowFlows, DddIdentityMustFitTheDevice)
{
    // The file side stays fixed at vendor 4, type 140 and model 7 with no required features, so
    // each verdict below depends on the device alone.
    const Zuv::Man::DddIdentity ddd{Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(140), {7}), "Tower", 0, false};
    // Type and identity are judged separately. By this table 135 can take a file for 140 and 136
    // cannot. Vendor 4 without a model ident passes, and so do vendors 1 and 255, but vendor 2
    // does not. With an ident the type counts as well: 135/4/7 fails on identity although its
    // number is 7, while 140/4/7 passes.
    const struct
    {
        DeviceSpec device;
        bool typeMatch, identityOk;
    } cases[] = {
        {{140, 4, 7}, true, true},
        {{135, 4, 0xFFFF}, true, true},
        {{135, 4, 7}, true, false},
        {{136, 4, 0xFFFF}, false, true},
        {{140, 4, 8}, true, false},
        {{140, 1, 0xFFFF}, true, true},
        {{140, 0xFF, 0xFFFF}, true, true},
        {{140, 2, 0xFFFF}, true, false},
        {{176, 9, 3}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.device.type << "/" << int(c.device.vendor) << "/" << c.device.modelId);
        // Every case adds one more device to the same window. They do not disturb each other,
        // since the check looks at the device it is given.
        const Zuv::Man::DddCompatibility verdict = Zuv::Man::checkDddCompatibility(addDevice(c.device), ddd);
        EXPECT_EQ(verdict.typeMatch, c.typeMatch);
        EXPECT_EQ(verdict.identityOk, c.identityOk);
        EXPECT_EQ(verdict.missingFeatures, 0u);
    }
}

TEST_F(WindowFlows, MissingFeaturesAreNamedInOneLine)
{
    // What is named is the part of the required mask the device lacks. Required 0x101 with 0x100
    // present leaves 0x001, so the line ends in a single 1. Type 140 lacking exactly 0x100 gets
    // the sentence about the DSP version; lacking 0x101 gives the bit pattern again, and so does
    // 0x100 on type 176.
    const struct
    {
        quint16 type;
        quint32 required, present;
        QString line;
    } cases[] = {
        {140, 0x100, 0x01, "DDD requires DSP version 4"},
        {140, 0x101, 0x100, "Device lacks required hardware features. (00000000000000000000000000000001)"},
        {140, 0x101, 0x00, "Device lacks required hardware features. (00000000000000000000000100000001)"},
        {176, 0x100, 0x00, "Device lacks required hardware features. (00000000000000000000000100000000)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        DeviceSpec spec;
        spec.type = c.type;
        spec.features = c.present;
        // Far above any firmware the other tests use, so that the missing features are the single
        // reason reported.
        spec.firmware = 0x7F000000;
        Tebik::Device *device = addDevice(spec);
        const Zuv::Man::DddIdentity ddd{Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(c.type), {7}), "T", c.required,
                                        false};
        const Zuv::Man::DddCompatibility verdict = Zuv::Man::checkDddCompatibility(device, ddd);
        EXPECT_FALSE(verdict.isCompatible());
        // The whole list is compared, so a second reason would fail the test as well as a wrong
        // one.
        EXPECT_EQ(verdict.reasons(device, ddd), QStringList{c.line});
    }
}

TEST_F(WindowFlows, AnIncompatibleDddIsRefusedWithBothModels)
{
    DeviceSpec spec;
    // Type 136 cannot take the type 140 of good.ddd. The name with angle brackets tests the
    // escaping: captions and titles show it as it is, the body of the box has it as &lt;1&gt;.
    spec.type = 136;
    spec.name = "Rack <1>";
    Tebik::Device *device = addDevice(spec);
    prompt.openAnswer = file("good.ddd");
    // Taken after the device was added, as requests made on its arrival would be counted
    // otherwise. The same number at the end means the refusal sent nothing.
    const int before = communicator.queued.size();
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(device));

    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_EQ(prompt.opens.at(0).caption, QStringLiteral("Upload Device Definition Data (DDD) to \"Rack <1>\""));
    EXPECT_EQ(prompt.opens.at(0).filter, QStringLiteral("Device Definition Data (*.ddd)"));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("DDD incompatible with \"Rack <1>\""));
    // The file's model is printed in hexadecimal as vendor, type and model id: 4, 140 and 7 become
    // 0x04:008c:0007. The names in brackets come from the device's ident entry and from the
    // project.
    EXPECT_EQ(prompt.boxes.at(0).text,
              QStringLiteral("\n\t\t\t\t\t  <p>The selected DDD is not compatible with \"Rack &lt;1&gt;\":</p>"
                             "\n\t\t\t\t\t  <ul><li><pre>Device Model: %1 (Box)</pre></li>"
                             "<li><pre>DDD Model:    0x04:008c:0007 (Tower &lt;T&gt;)</pre></li></ul>")
                  .arg(Tebik::deviceTypeIdText(device)));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Blocking incompatible upload: dev = ")));
    EXPECT_TRUE(prompt.questions.isEmpty());
    pumpEvents();
    EXPECT_EQ(communicator.queued.size(), before);
}

TEST_F(WindowFlows, ACancelledFileDialogStoresNothing)
{
    Tebik::Device *device = addDevice({});
    // No openAnswer is set, so the dialog opens and ends without a file. SetUp() has emptied the
    // settings, so a key found afterwards could only come from this flow.
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(device));
    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("dddUploadFnam")));
}

TEST_F(WindowFlows, OldFirmwareIsPromptedForBeforeAFullUserSelectionDdd)
{
    DeviceSpec spec;
    // Old enough to be refused for a file in full user selection mode, and still good for any
    // other project, as the last two lines of this test check on the same device.
    spec.firmware = 0x01010000;
    Tebik::Device *device = addDevice(spec);
    prompt.openAnswer = file("fus.ddd");
    const int before = communicator.queued.size();
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(device));
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Firmware Update Needed"));
    EXPECT_EQ(prompt.questions.at(0).text,
              QStringLiteral("Before uploading a DDD to \"Unit\", the firmware on the device needs to be updated."));
    // Declined: nothing reaches the device.
    pumpEvents();
    // The prompt has no answer set, which counts as declining. The file must then be dropped
    // altogether and not uploaded to the old firmware.
    EXPECT_EQ(communicator.queued.size(), before);

    EXPECT_FALSE(Zuv::Man::hasFirmwareForProject(device, true));
    EXPECT_TRUE(Zuv::Man::hasFirmwareForProject(device, false));
}

TEST_F(WindowFlows, ACompatibleDddGoesToTheDevice)
{
    // Replaces the window from SetUp() by one with simulated devices. Unlike the devices of
    // addDevice(), they answer requests, so an upload can really start.
    openWindow(true);
    ASSERT_FALSE(window->demoController()->devices().empty());
    Tebik::Device *demo = window->demoController()->devices().front();
    // The device is listed first and gets its sync manager later. The lambda checks in that order,
    // because entryOf() may still be null, and it looks the entry up anew on each round.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(demo) && entryOf(demo)->syncManager(); }, 5000));
    prompt.openAnswer = file("da.ddd");
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(demo));
    // The crossover upload starts by reading the device's list, which the demo amplifier answers.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("on Device: XoverPresetInfoList")); },
                                   5000));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("dddUploadFnam")).toString(), file("da.ddd"));
}

TEST_F(WindowFlows, DroppedCrossoverPresetsGoToAmplifiersOnly)
{
    openWindow(true);
    ASSERT_FALSE(window->demoController()->devices().empty());
    Tebik::Device *demo = window->demoController()->devices().front();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(demo) && entryOf(demo)->syncManager(); }, 5000));
    // A plain device of type 140. It keeps no crossover preset list and serves as the wrong target
    // for the same selection.
    Tebik::Device *module = addDevice({});
    // The selection owns its own read-only connection to the file through the shared pointer, so
    // it must stay in scope until the upload has read from it; it lives to the end of this test.
    const Tebil::XoverPresetMimeData selection(
        std::shared_ptr<Tebil::DbManager>(Tebil::DbManager::openReadOnly(&repository(), file("da.ddd"))), {});

    Q_EMIT window->overviewModel()->uploadSelectionRequested(entryOf(module), &selection);
    // The refused request comes first, while the log cannot yet contain lines from the accepted
    // one.
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Attempting XOV selection upload to unsupported device")), 1);

    Q_EMIT window->overviewModel()->uploadSelectionRequested(entryOf(demo), &selection);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("on Device: XoverPresetInfoList")); },
                                   5000));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Upload presets")));
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(WindowFlows, CustomFirmwareAsksForTheFileKindTheLineCanTake)
{
    // A pseudo-terminal gives the second device a real serial location, so the window sees it as
    // connected by cable while the first one is reached over the network.
    ZuvTest::PtyPair pty;
    Tebik::Device *network = addDevice({});
    Tebik::Device *serial = addDevice({}, Tebik::ConnectionInfo::fromSerialLocation(pty.location));
    window->uploadCustomFirmware(entryOf(network));
    window->uploadCustomFirmware(entryOf(serial));
    // Both dialogs are cancelled for lack of an answer; the test is about what they ask for. Over
    // the network just the secure format is offered, on the serial line the plain firmware as well
    // and first. Each kind has its own settings key, and neither may be written.
    ASSERT_EQ(prompt.opens.size(), 2);
    EXPECT_EQ(prompt.opens.at(0).caption, QStringLiteral("Choose Firmware..."));
    EXPECT_EQ(prompt.opens.at(0).filter, QStringLiteral("Secure Firmware Update (*.sfwu)"));
    EXPECT_EQ(prompt.opens.at(1).caption, QStringLiteral("USB Firmware Update"));
    EXPECT_EQ(prompt.opens.at(1).filter, QStringLiteral("Firmware (*.bin);;Secure Firmware Update (*.sfwu)"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("sfwuFnam")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("firmwareFnam")));
    EXPECT_TRUE(window->overviewModel()->entryAction(network, E::UploadDdd)->isVisible());
}

TEST_F(WindowFlows, FirmwareUpdateModeIsSwitchedOnTheSerialLineOnly)
{
    ZuvTest::PtyPair pty;
    Tebik::Device *network = addDevice({});
    Tebik::Device *serial = addDevice({}, Tebik::ConnectionInfo::fromSerialLocation(pty.location));
    const int before = communicator.queued.size();
    // The network device has no serial line to be switched on, so the request ends in one warning.
    // Doing it first makes sure that the frame read from the terminal later belongs to the serial
    // device.
    Q_EMIT window->overviewModel()->switchToFirmwareUploadRequested(entryOf(network));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("switch to fwu: Device is offline.")), 1);

    Q_EMIT window->overviewModel()->switchToFirmwareUploadRequested(entryOf(serial));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Triggering FWU on")));
    const QList<QByteArray> frames = pty.frames(1);
    ASSERT_EQ(frames.size(), 1);
    // The message starts 8 bytes into the frame, so that much is cut off before the header is
    // parsed.
    const Tebik::BasicHeader header(frames.at(0).mid(8));
    EXPECT_EQ(header.type(), 12);
    EXPECT_EQ(header.component(), 0xFF);
    EXPECT_EQ(header.payload(), QByteArray(4, '\0'));
    // Neither switch made a request of the device.
    EXPECT_EQ(communicator.queued.size(), before);
}

TEST_F(WindowFlows, DecliningTheFirmwarePromptUnchecksTheControllerButton)
{
    // The factory lives on the stack of the test while the window belongs to the fixture and is
    // destroyed later. Each test that sets one therefore takes it away again with
    // setConWindowFactory(nullptr) before it returns.
    TestConWindowFactory factory;
    factory.firmwareTooOld = true;
    window->setConWindowFactory(&factory);
    Tebik::Device *device = addDevice({});
    ASSERT_NE(entryOf(device)->syncManager(), nullptr);
    QAction *toggle = window->overviewModel()->entryAction(device, E::ToggleController);
    prompt.answer = QStringLiteral("Cancel");
    // Checking the action is what a click does, and the whole firmware prompt runs inside this
    // call. When it returns, the declined answer must already have unchecked the button again.
    toggle->setChecked(true);

    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].text, QStringLiteral("In order to work with this version of Line <Controller>, "
                                                       "the firmware on \"Unit\" needs an update."));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(factory.windowsOpened, 0);
    window->setConWindowFactory(nullptr);
}

TEST_F(WindowFlows, ThePresetLibraryUpdateDecidesWhetherTheControllerOpens)
{
    TestConWindowFactory factory;
    factory.libUpdateAvailable = true;
    window->setConWindowFactory(&factory);
    // Two devices, because each toggle goes through the update dialog once: the first stays
    // without a controller, which the last step of the test needs, the second gets one.
    Tebik::Device *declined = addDevice({});
    Tebik::Device *device = addDevice({});

    // Closed otherwise while the update is still due: the controller stays shut.
    QAction *declinedToggle = window->overviewModel()->entryAction(declined, E::ToggleController);
    declinedToggle->setChecked(true);
    ASSERT_TRUE(factory.libUpdate);
    // Result 0 with libUpdateAvailable still true: the dialog was closed and the library is as old
    // as before, so the button goes back to unchecked.
    factory.libUpdate->done(0);
    EXPECT_FALSE(declinedToggle->isChecked());
    EXPECT_EQ(factory.windowsOpened, 0);

    // Result 2 opens it even though the update did not run.
    QAction *toggle = window->overviewModel()->entryAction(device, E::ToggleController);
    toggle->setChecked(true);
    EXPECT_TRUE(prompt.questions.isEmpty());
    factory.libUpdate->done(2);
    EXPECT_EQ(factory.windowsOpened, 1);
    // 0x8c is the device type 140 from the default spec.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Start Module::Controller 0x8c")));
    // The controller exists already, so this hands back the same window, and the count of windows
    // stays at 1 until the end.
    QWidget *controller = window->openControllerWindow(entryOf(device)->syncManager());
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_TRUE(toggle->isChecked());

    toggle->setChecked(false);
    EXPECT_FALSE(controller->isVisible());
    // With the update no longer due, checking the button leads straight to the window. Otherwise
    // the factory would be asked for another dialog first.
    factory.libUpdateAvailable = false;
    toggle->setChecked(true);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(factory.windowsOpened, 1);

    // Closing the window by itself has to reach the button too, so that the next click opens it
    // again.
    controller->close();
    EXPECT_FALSE(toggle->isChecked());
    // Hiding a controller that never opened does nothing.
    window->toggleController(entryOf(declined), false);
    window->setConWindowFactory(nullptr);
}

//! The Designer's model as far as the window asks it: the preset write runs when the test says.
class DeferredDesignerModel : public Zuv::Mui::DesignerPresetModel
{
public:
    // The continuations handed to schedulePresetWrite(), in order of arrival and not yet run.
    // Their number shows whether a flow got as far as the preset write; calling one plays the
    // moment at which the Designer is done.
    std::vector<std::function<void()>> pending;

    // The window does not get a real project from this model. The null and empty answers are
    // enough for the flows here, which read the uploaded project from the Designer's database.
    Tebik::DPreset *workingPreset() const override { return nullptr; }
    const Tebik::DeviceConfigRepo *configRepo() const override { return &repository(); }
    Tebil::SignalFlowSim *signalFlowSim() const override { return nullptr; }
    Hmx::PresetAddr workingPresetAddr() const override { return {}; }
    QString workingPresetName() const override { return QString(); }
    std::unique_ptr<Tebik::DPreset> projectPresetAt(int, bool) const override { return nullptr; }
    void schedulePresetWrite(std::function<void()> continuation) override { pending.push_back(std::move(continuation)); }
};

//! Every message box of a flow, whichever way it was shown: "title: text".
QStringList messagesOf(const AppTest::FlowPrompt &prompt)
{
    // Boxes come before questions, whatever the order in which they appeared, so the position in
    // this list says nothing about time.
    QStringList out;
    for (const auto &box : prompt.boxes)
        out << box.title + QStringLiteral(": ") + box.text;
    for (const auto &question : prompt.questions)
        out << question.title + QStringLiteral(": ") + question.text;
    return out;
}

//! What the user met in a row's menu: the entry's state when the menu showed it.
struct MenuEntry
{
    bool shown = false;
    bool enabled = false;
    QString toolTip;
};

/*!
 * Opens the menu of the device's row with a click on its "Menu" cell in the
 * shown window and clicks the entry of that text when it is enabled; the
 * menu is closed otherwise.
 */
MenuEntry clickMenuEntry(SystemManagerWindow &window, const Tebik::Device *device, const QString &text)
{
    MenuEntry seen;
    auto *view = window.findChild<QTableView *>(QStringLiteral("deviceTableView"));
    // The view shows a sorted and filtered model. If the table is missing, the failure is recorded
    // here and the caller sees an entry that was not shown.
    auto *rows = view ? qobject_cast<QSortFilterProxyModel *>(view->model()) : nullptr;
    if (!rows) {
        ADD_FAILURE() << "no device table";
        return seen;
    }
    Zuv::Man::DeviceOverviewModel *model = window.overviewModel();
    // The model's row is translated through the proxy, because sorting can put the device in
    // another line of the view than the model has it in.
    const QModelIndex cell = rows->mapFromSource(model->index(model->rowOf(device), model->MenuColumn));
    // The click needs a position inside the visible part of the table, so the cell is brought into
    // view before its rectangle is taken.
    view->scrollTo(cell);
    // The timer has to be set before the click. The open menu handles events inside that click,
    // and this is where the lambda runs; it writes to the local result, which is returned right
    // after. Set later, it would find neither the menu nor a waiting caller.
    QTimer::singleShot(0, view, [&seen, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() != text || !action->isVisible())
                continue;
            // The state is taken before the click on the entry, since its action may change or
            // disable it.
            seen = {true, action->isEnabled(), action->toolTip()};
            if (seen.enabled) {
                // A click at the entry's place in the menu, and not trigger(), so the test goes
                // the way a user does and the menu closes by itself.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        }
        // Reached for a disabled or missing entry. Without it the menu would stay open and hold up
        // the click that opened it.
        menu->close();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
    return seen;
}

TEST_F(WindowFlows, BrowsingAFileShowsItsSpeakerPresetsOrSaysWhy)
{
    TestConWindowFactory factory;
    window->setConWindowFactory(&factory);
    const QString noPresets =
        QStringLiteral("No Speaker Presets Found: The file %1 does not contain speaker presets that are readable by "
                       "this application version.");
    // A kind of 0 or more means that the file opens, with that kind of source; -1 means that it is
    // refused with the message. %1 stands for the full path. The text is compared as a beginning,
    // so for v11.ddd just the title is fixed here.
    const struct
    {
        const char *file;
        QString message;
        int kind;
    } cases[] = {
        {"da.ddd", "", Tebil::DsdDddFacade::DddFile},
        {"presets.tvsd", "", Tebil::DsdDddFacade::DsdFile},
        // Only definition data of the amplifier family holds speaker presets.
        {"good.ddd", noPresets, -1},
        {"plain.tvsd", noPresets, -1},
        {"garbage.tvsd", noPresets, -1},
        {"v11.ddd", "DDD Not Readable: ", -1},
        {"tampered.ddd", "DDD Corrupt: The signature of the DDD file could not be verified.", -1},
        {"dup.ddd", "Preset Library Invalid: The file %1 contains duplicate presets.", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Removed for each case, as a file that opened before would leave the key behind and hide
        // whether the refused one stored its path.
        QSettings().remove(QStringLiteral("dddBrowseFnam"));
        prompt.boxes.clear();
        prompt.questions.clear();
        prompt.opens.clear();
        factory.browsed.clear();
        prompt.openAnswer = file(c.file);
        window->browseDefinitionFile();

        ASSERT_EQ(prompt.opens.size(), 1);
        EXPECT_EQ(prompt.opens.at(0).caption, QStringLiteral("Open Device Definition Data (DDD) or Speaker Definition"));
        EXPECT_EQ(prompt.opens.at(0).filter,
                  QStringLiteral("All (*.ddd *.tvsd);;Device Definition Data (*.ddd);;"
                                 "tarvos speaker definition (*.tvsd)"));
        // Some refusals come as a message and others as a question, so both records are read
        // together and exactly one of them must have spoken.
        const QStringList messages = messagesOf(prompt);
        if (c.kind >= 0) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(factory.browsed.size(), 1u);
            EXPECT_EQ(factory.browsed.front()->sourceKind(), c.kind);
            EXPECT_EQ(QSettings().value(QStringLiteral("dddBrowseFnam")).toString(), file(c.file));
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.at(0).startsWith(c.message.arg(file(c.file)))) << messages.at(0).toStdString();
            EXPECT_TRUE(factory.browsed.empty());
            EXPECT_FALSE(QSettings().contains(QStringLiteral("dddBrowseFnam")));
        }
    }
    // The log is not emptied between the cases, so this counts over the whole table: exactly one
    // of the files may lead to this warning.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Cannot read speaker presets of")), 1);

    // The next dialog starts at the last browsed file; a cancelled one changes nothing.
    prompt.openAnswer = file("presets.tvsd");
    window->browseDefinitionFile();
    // From here on the file dialog is cancelled. It must still open at the file browsed last, and
    // that file must remain the stored one.
    prompt.openAnswer.clear();
    prompt.opens.clear();
    window->browseDefinitionFile();
    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_EQ(prompt.opens.at(0).directory, file("presets.tvsd"));
    EXPECT_EQ(QSettings().value(QStringLiteral("dddBrowseFnam")).toString(), file("presets.tvsd"));
    window->setConWindowFactory(nullptr);
}

TEST_F(WindowFlows, TheLocalLibraryAndDroppedDefinitionDataOpenInTheBrowser)
{
    TestConWindowFactory factory;
    // The window's own line controller factory browses definition files; without a factory nothing does.
    EXPECT_TRUE(window->canOpenFileType(file("da.ddd")));
    // Without a factory there is no browser, so definition data counts as a type the window cannot
    // open. The answer follows the factory at once in both directions.
    window->setConWindowFactory(nullptr);
    EXPECT_FALSE(window->canOpenFileType(file("da.ddd")));
    window->setConWindowFactory(&factory);
    EXPECT_TRUE(window->canOpenFileType(file("da.ddd")));
    EXPECT_TRUE(window->canOpenFileType(file("presets.tvsd")));

    QAction *local = nullptr;
    // The entry sits in a submenu, so the search walks the menu bar level by level, adding the
    // actions of each menu to the end of the queue.
    QList<QAction *> pending = window->menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction *action = pending.takeFirst();
        if (action->text() == QStringLiteral("... from Local Library"))
            local = action;
        if (action->menu())
            pending << action->menu()->actions();
    }
    ASSERT_NE(local, nullptr);
    local->trigger();
    ASSERT_EQ(factory.browsed.size(), 1u);
    // Both pointers must refer to the same facade: the local library is shown as the application
    // holds it and is not loaded a second time.
    EXPECT_EQ(factory.browsed.front(), window->scenarioConfig()->dsdDddFacade());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("da.ddd"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drop ends in the browser like a menu action does; the browser count goes from 1 to 2. The
    // good.ddd request that follows has no speaker presets and must leave it at 2.
    static_cast<QObject *>(window.get())->event(&drop);
    ASSERT_EQ(factory.browsed.size(), 2u);
    EXPECT_EQ(factory.browsed.back()->sourceKind(), Tebil::DsdDddFacade::DddFile);

    window->openFileByType(file("good.ddd"));
    EXPECT_EQ(factory.browsed.size(), 2u);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("No Speaker Presets Found"));
    // Only the browse dialog remembers its file; drops and file requests leave its key alone.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("dddBrowseFnam")));
    window->setConWindowFactory(nullptr);
}

TEST_F(WindowFlows, PresetLibraryActionsFollowTheInstalledLibraryAndReachTheFactory)
{
    DeviceSpec amplifier;
    amplifier.type = 176;
    amplifier.modelId = 1;
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        openWindow(false, installed ? Library::Presets : Library::None);
        // Made anew for each round, so the records of the first cannot satisfy the checks of the
        // second.
        TestConWindowFactory factory;
        window->setConWindowFactory(&factory);
        Tebik::Device *device = addDevice(amplifier);
        Tebik::Device *module = addDevice({});
        EXPECT_EQ(window->overviewModel()->entryAction(device, E::UploadCustomPresetLib)->isVisible(), installed);
        EXPECT_FALSE(window->overviewModel()->entryAction(module, E::UploadCustomPresetLib)->isVisible());
        EXPECT_EQ(window->overviewModel()->entryAction(device, E::UpdatePresetLibrary)->isVisible(), installed);

        // Sent in both rounds, also when the menu entry is hidden: visibility follows the
        // installed library, but a request that does arrive is passed on to the factory.
        Q_EMIT window->overviewModel()->uploadPresetLibRequested(entryOf(device));
        EXPECT_EQ(factory.libUploads, QList<Tebik::Device *>{device});
        Q_EMIT window->overviewModel()->updatePresetLibRequested(entryOf(device));
        EXPECT_TRUE(factory.libUpdate);
        window->setConWindowFactory(nullptr);
        // The order matters: the factory is taken away while it still exists, then the window
        // goes, and only then the devices its models refer to.
        window.reset();
        devices.clear();
    }
    openWindow(false);
}

/*!
 * Every entry of every demo device's row, as its menu offers it (the Reset
 * submenu's entries in its place): an entry the device cannot serve is
 * disabled and says why in its tool tip; an enabled one acts when clicked
 * and never ends in a box that only says why nothing happens.
 */
TEST_F(WindowFlows, EveryMenuEntryOfTheDemoDevicesActsOrIsDisabledAndSaysWhy)
{
    // The module comes from its project in the demo folder, as beside the application.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_DEMO_PROJECTS "/speaker-module.hmxp"),
                            demoFolder.filePath(QStringLiteral("speaker-module.hmxp"))));
    // "Manage User Presets..." opens on the user preset model that library makes, as in the application.
    Tebil::registerDevicesuiLibrary();
    // Uses the application's own library, since the offered entries depend on what is installed
    // there.
    openWindow(true, Library::Application);
    QMap<QString, Tebik::Device *> byName;
    // The map sorts by name, so the list of keys can be compared with a fixed, alphabetical one,
    // whatever the order in which the controller made the devices.
    for (Tebik::MockDevice *device : window->demoController()->devices())
        byName.insert(device->name(), device);
    ASSERT_EQ(byName.keys(), (QStringList{"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}));
    for (Tebik::Device *device : qAsConst(byName)) {
        // An entry may depend on what has been read from the device. Waiting until each one is in
        // sync keeps the menus from being read half-way.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                const Tebil::SyncManagerBase *sync = window->deviceManager()->syncManagerFor(device);
                return sync && sync->overallLinkState() == Tebil::AbstractSyncManager::InSync;
            },
            15000))
            << device->name().toStdString();
    }
    const QStringList &shown = recordStatus();
    // As at a first start, whatever the tests before left in the Designer's working project.
    window->overviewModel()->setProjectDeviceType(0);

    // Each entry's text; a disabled one's with the reason its tool tip gives.
    const auto disabled = [](const QString &text, const QString &reason) {
        return text + QStringLiteral(" (disabled: ") + reason + QLatin1Char(')');
    };
    const QString simulated = disabled(QStringLiteral("Upload Custom Firmware..."),
                                       QStringLiteral("A simulated device takes no firmware"));
    const QString noProject = disabled(QStringLiteral("Upload Project Blocked (no Designer project)"),
                                       QStringLiteral("There is no Designer project yet: open the Designer to make one."));
    const QString libWindows =
        QStringLiteral("The preset library windows of this version serve the DA amplifiers only");
    const QString noList = disabled(
        QStringLiteral("Install Brenholt Speaker Presets..."),
        QStringLiteral("The device keeps no crossover preset list: speaker presets go to the DA amplifiers only"));
    // The order of the entries is part of the expectation, as the seen ones are joined line by
    // line and compared as a whole.
    const struct
    {
        const char *device;
        QStringList entries;
    } rows[] = {
        {"DEMO Amp",
         {"Device/Network Settings...", "Identify Device", "Manage User Presets...", "Force Resync", "Set Device PIN...",
          "Lock Device UI", "Update Preset Library...", "Upload Custom Preset Lib...", "Upload DDD...", noProject,
          simulated, "Reset Audio State", "Erase All Custom Controllers", "Reset Flash", "Erase Flash",
          "Change Vendor Id..."}},
        {"DEMO Amp2",
         {"Device/Network Settings...", "Manage User Presets...", "Force Resync", "Install Brenholt Speaker Presets...",
          "Upload DDD...", noProject, simulated, "Reset Audio State", "Erase All Custom Controllers", "Reset Flash",
          "Erase Flash", "Change Vendor Id..."}},
        {"DEMO Column",
         {"Device/Network Settings...", "Identify Device", "Manage User Presets...", "Monitor Device...",
          "Force Resync", "Return to Encoder Setting", disabled(QStringLiteral("Update Preset Library..."), libWindows),
          disabled(QStringLiteral("Upload Custom Preset Lib..."), libWindows), noList, simulated, "Reset Flash",
          "Erase Flash", "Change Vendor Id..."}},
        {"DEMO Module",
         {"Device/Network Settings...", "Manage User Presets...", "Force Resync", noList, "Upload DDD...", noProject,
          simulated, "Erase Flash", "Reset Device to Generic", "Change Vendor Id..."}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.device);
        const E *entry = entryOf(byName.value(QLatin1String(row.device)));
        ASSERT_TRUE(entry);
        // What the menu shows, read before any entry acts.
        QList<QAction *> offered;
        QStringList seen;
        for (QAction *action : entry->menuActions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            // A menu with a submenu contributes the submenu's actions in place of itself; any
            // other action stands for itself. The visibility is checked again, as a visible
            // submenu can hold hidden entries.
            for (QAction *shownAction : action->menu() ? action->menu()->actions() : QList<QAction *>{action}) {
                if (!shownAction->isVisible())
                    continue;
                offered << shownAction;
                seen << (shownAction->isEnabled() ? shownAction->text()
                                                  : disabled(shownAction->text(), shownAction->toolTip()));
            }
        }
        EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(), row.entries.join(QLatin1Char('\n')).toStdString());
        // This second pass uses the actions collected before. Enabled entries really act, for
        // instance by resetting the device, so mixing reading and clicking could change the
        // entries still to be read.
        for (QAction *action : qAsConst(offered)) {
            if (!action->isEnabled())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            prompt.boxes.clear();
            prompt.questions.clear();
            action->trigger();
            // A box is either a question with a choice or no box at all.
            EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
            // A question must leave the user something to decide. With a single button it would
            // just be a message, which an enabled entry is not supposed to end in.
            for (const auto &question : qAsConst(prompt.questions)) {
                EXPECT_GE(question.buttons.size(), 2)
                    << (question.title + QStringLiteral(": ") + question.text).toStdString();
            }
        }
    }
    // The other brand's amplifier got the speaker presets it lacked.
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return shown.contains(QStringLiteral("4 speaker preset(s) installed on \"DEMO Amp2\".")); }, 10000))
        << shown.join(" | ").toStdString();

    // Nor does a request from elsewhere open a preset library window for the column or show a box: the check only
    // answers.
    TestConWindowFactory factory;
    // Set only now, because the loop above was meant to run with the window's own factory.
    // Requests sent directly bypass the disabled menu entry, so the window has to check the device
    // itself.
    window->setConWindowFactory(&factory);
    prompt.boxes.clear();
    prompt.questions.clear();
    const E *column = entryOf(byName.value(QStringLiteral("DEMO Column")));
    Q_EMIT window->overviewModel()->updatePresetLibRequested(column);
    Q_EMIT window->overviewModel()->uploadPresetLibRequested(column);
    EXPECT_FALSE(factory.libUpdate);
    EXPECT_TRUE(factory.libUploads.isEmpty());
    EXPECT_TRUE(prompt.questions.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    window->setConWindowFactory(nullptr);
}

TEST_F(WindowFlows, CrossBrandInstallationSendsThePresetsTheLibraryOffers)
{
    // This window has an empty library folder, so the request cannot succeed and the user has to
    // be told why.
    openWindow(true);
    ASSERT_FALSE(window->demoController()->devices().empty());
    Tebik::Device *demo = window->demoController()->devices().front();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(demo) && entryOf(demo)->syncManager(); }, 5000));
    Q_EMIT window->overviewModel()->installCrossBrandPresetsRequested(entryOf(demo));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No xov preset lib available for cross-brand installation")), 1);
    // Without a library the entry must not end in silence.
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.front().title, QStringLiteral("No Speaker Presets to Install"));
    EXPECT_TRUE(prompt.questions.front().text.contains(demo->name()));
    // It names what is missing: not a definition the user could install, but the application's own list.
    EXPECT_TRUE(prompt.questions.front().text.contains("lacks the speaker preset library"))
        << prompt.questions.front().text.toStdString();
    EXPECT_TRUE(prompt.questions.front().text.contains("generic.preset_lib"));
    prompt.questions.clear();

    openWindow(true, Library::Presets);
    // The devices of the first window went with it, so the pointer has to be fetched again before
    // it is used.
    demo = window->demoController()->devices().front();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(demo) && entryOf(demo)->syncManager(); }, 5000));
    Tebik::Device *module = addDevice({});
    log.clear();
    // Sent with a library installed, so the refusal can only be about the device, which is of type
    // 140.
    Q_EMIT window->overviewModel()->installCrossBrandPresetsRequested(entryOf(module));
    // A refusal the user is told about is no fault of the application.
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Attempting XOV cross-brand installation")), 0);
    EXPECT_EQ(log.count(QtInfoMsg, QStringLiteral("No speaker presets installed on ") + module->identityString()
                                       + QStringLiteral(": it keeps no crossover preset list")),
              1);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.front().title, QStringLiteral("Speaker Presets Not Supported"));
    EXPECT_TRUE(prompt.questions.front().text.contains(module->name()));
    prompt.questions.clear();

    Q_EMIT window->overviewModel()->installCrossBrandPresetsRequested(entryOf(demo));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Checking for XOVs")));
    // The demo amplifier lacks both presets; each is found in the installed definition and sent.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return log.count(QtDebugMsg, QStringLiteral("Submitting:")) == 2; }, 5000));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("not found!")), 0);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(WindowFlows, DemoDevicesOfferIdentifyAsTheirFamiliesDoAndShowTheSign)
{
    openWindow(true);
    QMap<QString, Tebik::MockDevice *> byName;
    for (Tebik::MockDevice *device : window->demoController()->devices())
        byName.insert(device->name(), device);
    // Only the amplifier family of device type 176 and the beam columns identify themselves.
    const struct
    {
        const char *name;
        bool offered;
    } cases[] = {{"DEMO Amp", true}, {"DEMO Column", true}, {"DEMO Amp2", false}};
    // The waits differ from those in the other tests: an entry is enough here, since the
    // visibility of the action is all that is checked before it is used.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tebik::MockDevice *device = byName.value(QLatin1String(c.name));
        ASSERT_TRUE(device);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(device) != nullptr; }, 5000));
        QAction *identify = window->overviewModel()->entryAction(device, E::IdentifyDevice);
        EXPECT_EQ(identify->isVisible(), c.offered);
        if (!c.offered)
            continue;
        EXPECT_TRUE(identify->isEnabled());
        // Cleared first, so that a message with the device's name can only come from the click
        // that follows.
        window->statusBar()->clearMessage();
        identify->trigger();
        // A simulated device has no lights: the window must show that it identifies itself.
        EXPECT_TRUE(ZuvTest::waitUntil(
            [&] { return window->statusBar()->currentMessage().contains(device->name()); }, 5000))
            << window->statusBar()->currentMessage().toStdString();
    }
}

TEST_F(WindowFlows, OldFirmwareIsRecommendedAnUpdateBeforeTheDesignerProject)
{
    DeferredDesignerModel designer;
    // Replaces the Designer's model by one whose preset write is held back, so the test can look
    // at the state in between.
    window->setPresetManager(&designer);
    DeviceSpec spec;
    spec.firmware = 0x01000000;
    Tebik::Device *device = addDevice(spec);
    // The expected number of preset writes tells whether the upload went on. The skip has to stay
    // the last case: its write is still pending after the loop and is run there.
    const struct
    {
        QString answer;
        size_t writes;
    } cases[] = {
        {"Cancel", 0},
        {"", 0}, // the box closed
        // No firmware is delivered in this build, so the update cannot succeed.
        {"Update Firmware Now (Recommended)", 0},
        {"Skip the update - I know what I'm doing!", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        prompt.questions.clear();
        designer.pending.clear();
        prompt.answer = c.answer;
        Q_EMIT window->overviewModel()->uploadDeveloperProjectRequested(entryOf(device));
        // Asserts just that there is a question, not that there is one alone: choosing the update
        // can bring up more of them, and the recommendation is the first.
        ASSERT_FALSE(prompt.questions.isEmpty());
        const auto &box = prompt.questions.at(0);
        EXPECT_EQ(box.title, QStringLiteral("Firmware Update Recommended"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.text,
                  QStringLiteral("The current firmware on \"Unit\" doesn't support all features needed by our "
                                 "software. This means that uploading the project without firmware update may lead "
                                 "to malfunction. Therefore, we strongly recommend updating the firmware first."));
        EXPECT_EQ(box.buttons, (QStringList{"Update Firmware Now (Recommended)",
                                            "Skip the update - I know what I'm doing!", "Cancel"}));
        // Cancelling, closing the box or a failed update must not reach the Designer at all;
        // skipping asks it for exactly one write.
        EXPECT_EQ(designer.pending.size(), c.writes);
    }
    // Skipped: once the Designer has written its preset, the project upload starts with its own checks,
    // the first of which finds the working project without a vendor.
    log.clear();
    prompt.questions.clear();
    // Plays the Designer's end of work. The project then meets its own checks, which have not run
    // before, as the loop recorded the recommendation as the first question each time.
    designer.pending.front()();
    pumpEvents();
    ASSERT_FALSE(prompt.questions.isEmpty());
    EXPECT_EQ(prompt.questions.first().title, QStringLiteral("Project Vendor Id NOT_SET"));
    window->setPresetManager(nullptr);
}

TEST_F(WindowFlows, TheDesignerProjectGoesToTheDeviceAfterThePresetIsWritten)
{
    openWindow(true);
    DeferredDesignerModel designer;
    window->setPresetManager(&designer);
    ASSERT_FALSE(window->demoController()->devices().empty());
    Tebik::Device *demo = window->demoController()->devices().front();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return entryOf(demo) && entryOf(demo)->syncManager(); }, 5000));
    log.clear();
    Q_EMIT window->overviewModel()->uploadDeveloperProjectRequested(entryOf(demo));
    EXPECT_TRUE(prompt.questions.isEmpty());
    ASSERT_EQ(designer.pending.size(), 1u);
    // Gives the flow a chance to go on too early. The list of the device must not be read before
    // the preset is written, or the upload could send the state before the last edits.
    pumpEvents();
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("on Device: XoverPresetInfoList")));

    // From here the upload takes the same first step as one from a file: it reads the crossover
    // list of the device.
    designer.pending.front()();
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return log.contains(QtDebugMsg, QStringLiteral("on Device: XoverPresetInfoList")); }, 5000));
    window->setPresetManager(nullptr);
}

} // namespace


namespace {

//! The demo device of that name, once the window lists it with its sync manager; null when there is none.
Tebil::SyncManagerAmp2 *demoAmplifier(const SystemManagerWindow &window, const QString &name)
{
    Tebik::MockDevice *found = nullptr;
    // Compares by name and keeps the last match. A null result covers three cases: no such device,
    // no sync manager within five seconds, or a device of another family.
    for (Tebik::MockDevice *device : window.demoController()->devices()) {
        if (device->name() == name)
            found = device;
    }
    if (!found)
        return nullptr;
    // Looks the entry up on each call instead of keeping a pointer, because it appears only some
    // time after the window has opened.
    const auto entry = [&] { return window.overviewModel()->entryFor(found); };
    if (!ZuvTest::waitUntil([&] { return entry() && entry()->syncManager(); }, 5000))
        return nullptr;
    // The cast gives null for a device whose sync manager is not the amplifier's, so callers
    // assert the result before they use it.
    return qobject_cast<Tebil::SyncManagerAmp2 *>(entry()->syncManager());
}

//! The crossover presets the amplifier lists once it has read its list again.
QStringList listedSpeakerPresets(Tebil::SyncManagerAmp2 *amplifier)
{
    auto *syncer = qobject_cast<Tebik::PresetListSyncerAmp2 *>(amplifier->presetListSyncer());
    QStringList keys;
    if (!syncer)
        return keys;
    bool read = false;
    // Success and failure both end the wait. After a failure the function returns whatever the
    // sync manager currently lists, so callers compare the contents and do not rely on the call
    // itself having worked.
    syncer->withXoverList([&read] { read = true; }, [&read](Tebik::AbstractRequest::FailureReason) { read = true; });
    ZuvTest::waitUntil([&read] { return read; }, 5000);
    const Tebik::XoverPresetInfoList &list = amplifier->xoverPresetInfoList();
    // Flattens the tree of lines, components and entries into keys such as yx.demo/ps12/default.
    // The order is that of the device, so tests that compare whole lists sort them first.
    for (const auto &line : list.productLines()) {
        for (const auto &component : line.components) {
            for (const auto &entry : component.entries)
                keys << line.id + "/" + component.id + "/" + entry.presetId;
        }
    }
    return keys;
}

TEST_F(WindowFlows, TheDesignerProjectReachesTheDemoAmplifierWhichListsIt)
{
    openWindow(true, Library::Application);
    Tebil::SyncManagerAmp2 *amplifier = demoAmplifier(*window, QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amplifier);
    // The demo amplifier holds the application's speaker preset library.
    const QStringList library = listedSpeakerPresets(amplifier);
    EXPECT_EQ(library.size(), 5) << library.join(", ").toStdString();

    // A new project of the Designer for the amplifier family, of the built-in vendor.
    PresetManager designer(&repository(), window->designerDatabase().get(), 16);
    // The database may still hold work of an earlier test, so the project is switched to the
    // amplifier family and emptied before its vendor is set.
    designer.switchDeviceType(176);
    designer.clearProject();
    window->designerDatabase()->projectSettings()->setValue(QStringLiteral("vendor_id"), 1);
    const std::unique_ptr<Tebik::DPreset> project = window->designerDatabase()->presetModel()->presetAt(0, false);
    ASSERT_TRUE(project);
    // Asks the project's preset for the same three ids the device will list it under, and joins
    // them in the form of listedSpeakerPresets().
    const Tebik::XoverPresetId id = Tebil::xoverPresetInfoFromPreset(*project, qint32(0), nullptr).idTexts();
    const QString key = id.productLineId + "/" + id.speakerComponentId + "/" + id.presetId;
    // Guards the later check: were the key in the library already, finding it after the upload
    // would prove nothing.
    ASSERT_FALSE(library.contains(key));

    // Cleared before the recording starts, because clearing is reported as an empty line and would
    // take the first place in the list, which is checked below.
    window->statusBar()->clearMessage();
    const QStringList &shown = recordStatus();
    Q_EMIT window->overviewModel()->uploadDeveloperProjectRequested(entryOf(amplifier->device()));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return shown.contains("1 speaker preset(s) uploaded to \"DEMO Amp\"."); },
                                   10000))
        << shown.join(" | ").toStdString() << "\n" << log.all().toStdString();
    // The user saw it run, then end.
    EXPECT_EQ(shown.first(), QStringLiteral("Uploading 1 speaker preset(s) to \"DEMO Amp\"..."));
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.questions.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    // The preset is on the device, next to its library, and listed.
    const QStringList listed = listedSpeakerPresets(amplifier);
    EXPECT_TRUE(listed.contains(key)) << listed.join(", ").toStdString();
    // One more than before: the upload has added its preset and has not replaced one of the
    // library's.
    EXPECT_EQ(listed.size(), library.size() + 1);
    const auto *mock = static_cast<Tebil::Amp2MockDevice *>(amplifier->device());
    int uploaded = 0;
    // Counts the presets in banks below 16 that are neither the live slot nor marked as up. The
    // library's own lie in banks from 16 on, so what is left is the one just uploaded. The whole
    // chain of conditions decides between adding 1 and 0.
    for (auto it = mock->presetStore().cbegin(); it != mock->presetStore().cend(); ++it)
        uploaded += it.key() != Tebil::Amp2MockDevice::LiveSlot && !it.key().up && it.key().bank < 16 ? 1 : 0;
    EXPECT_EQ(uploaded, 1);
}

TEST_F(WindowFlows, DemoAmpsMenuUpdatesItsPresetLibraryToTheEndAndSaysSo)
{
    openWindow(true, Library::Application);
    Tebil::SyncManagerAmp2 *amplifier = demoAmplifier(*window, QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amplifier);
    auto *mock = static_cast<Tebil::Amp2MockDevice *>(amplifier->device());
    ASSERT_EQ(listedSpeakerPresets(amplifier).size(), 5);
    // The library's upload also brings the brand names, which the demo amplifier starts without.
    ASSERT_TRUE(mock->brandMap().isEmpty());
    // Clicks by the mouse need a window that is really on the screen, so the test waits for it to
    // be exposed.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QStringList &shown = recordStatus();

    const MenuEntry entry = clickMenuEntry(*window, mock, QStringLiteral("Update Preset Library..."));
    ASSERT_TRUE(entry.shown);
    ASSERT_TRUE(entry.enabled) << entry.toolTip.toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.questions.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    // The dialog deletes itself when it is finished. The guarded pointer turns null then, which
    // serves below as the sign that the upload has come to its end.
    const QPointer<Zuv::Sui::Amp2PresetLibUploadDialog> dialog =
        window->findChild<Zuv::Sui::Amp2PresetLibUploadDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->introLabel()->text().contains(QStringLiteral("Version to be installed: 1")))
        << dialog->introLabel()->text().toStdString();
    // The button is enabled once the dialog is ready to send; a click before that would be lost.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog->uploadButton()->isEnabled(); }, 5000));
    QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton);
    // The dialog closes itself at the end and goes away.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog.isNull(); }, 10000))
        << messagesOf(prompt).join("\n").toStdString() << "\n" << log.all().toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.questions.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Preset library version 1 installed on \"DEMO Amp\".")))
        << shown.join(" | ").toStdString();

    // What was sent is on the device: the speaker presets and the amplifier presets that play them in its
    // factory banks, the version, the brands.
    EXPECT_EQ(mock->libraryVersion(), 1);
    EXPECT_EQ(mock->brandMap(), (QMap<QString, QString>{{"yx", "Morvenhal"}}));
    // Sorts the stored presets of the factory banks by their up flag, with the live slot left out.
    // The library fills both groups with five each.
    QList<Tebik::PresetInfoList::Index> factory[2];
    for (auto it = mock->presetStore().cbegin(); it != mock->presetStore().cend(); ++it) {
        if (it.key() != Tebil::Amp2MockDevice::LiveSlot && it.key().bank >= 16)
            factory[it.key().up ? 1 : 0] << it.key();
    }
    EXPECT_EQ(factory[0].size(), 5);
    EXPECT_EQ(factory[1].size(), 5);
    QStringList listed = listedSpeakerPresets(amplifier);
    // Sorted, because it matters which presets are listed and not in what order the device does
    // so.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"yx.demo/la8/default", "yx.demo/ps12/default", "yx.demo/ps12/monitor",
                                   "yx.demo/sub18/default", "yx.demo/sub18/infracut"}));
    EXPECT_EQ(amplifier->device()->presetListSyncer()->presetLibVersion(), quint8(1));
    window->hide();
}

//! The names of the presets in the factory banks that the device's user preset list shows.
QStringList factoryUserPresetNames(const Tebik::Device *device)
{
    QStringList names;
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    // An empty result can mean that the list has not been read yet or that it has no factory
    // presets. The caller first waits for a component count above zero when it needs to tell the
    // two apart.
    if (!syncer || syncer->presetInfoList().componentCount() == 0)
        return names;
    for (const Tebik::PresetInfoList::Entry &entry : syncer->presetInfoList().componentList(0)) {
        // Banks below firstFactoryBank belong to the user and are left out.
        if (entry.index.bank >= Tebil::firstFactoryBank)
            names << entry.name;
    }
    return names;
}

TEST_F(WindowFlows, TheUpdatedPresetLibraryIsOfferedWhereChannelsAndScenarioDevicesPickTheirPresets)
{
    // The amplifier this test takes into the scenario stays in the working state the next window opens.
    const struct ForgetTheScenario
    {
        // A reference to the fixture's window pointer, so the destructor can end that window.
        // Being a destructor, the clean-up also runs when an ASSERT leaves the test early.
        std::unique_ptr<SystemManagerWindow> &window;
        ~ForgetTheScenario()
        {
            // The window goes first, since it has the scenario database open. Then the database,
            // its side files and the start-up marker are removed, so the next test begins without
            // this amplifier in its scenario.
            window.reset();
            QDir dir(AppTest::appDataPath);
            dir.remove(QStringLiteral("STARTUPsce"));
            dir.remove(QStringLiteral("scenario"));
            for (const QString &suffix : Zuv::Sui::databaseSideFileSuffixes())
                dir.remove(QStringLiteral("scenario") + suffix);
        }
    } forget{window};
    openWindow(true, Library::Application);
    Tebil::SyncManagerAmp2 *amplifier = demoAmplifier(*window, QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amplifier);
    const Tebil::Amp2GlobalPresetLib *library =
        window->scenarioConfig()->dsdPresetLibFacade()->preset(Tebik::deviceTypeIdOf(amplifier->device()));
    ASSERT_TRUE(library);
    // names holds the library's presets in library order, played the speaker presets their input
    // channels refer to. Both are read from the library itself and serve as the expectation for
    // the device, the wizard and the array designer.
    QStringList names;
    QStringList played;
    for (const Tebik::DPreset *preset : library->presets()) {
        names << preset->value(Tebik::TIAddr{"device", "name"}).toString();
        for (int c = 0; c < preset->childCount(Tebik::TIAddr{"device"}, "input"); ++c) {
            // Addresses the speaker preset reference of input c; its three parts are joined to the
            // same kind of key as in listedSpeakerPresets().
            const Tebik::TIAddr ref{"device", "input", c, "speaker-preset-ref"};
            played << QStringList{preset->value(ref.child("product-line-id")).toString(),
                                  preset->value(ref.child("speaker-component-id")).toString(),
                                  preset->value(ref.child("preset-id")).toString()}
                          .join('/');
        }
    }
    // Several inputs can play the same speaker preset, and one key for each is enough.
    played.removeDuplicates();
    ASSERT_EQ(names, (QStringList{"LA8 Default", "PS12 Default", "PS12 Stage Monitor", "SUB18 Default",
                                  "SUB18 Infra Cut"}));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Only after the list has been read does an empty result on the next line mean that the device
    // has no factory presets yet.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return amplifier->device()->presetListSyncer()->presetInfoList().componentCount() > 0; }, 10000));
    EXPECT_TRUE(factoryUserPresetNames(amplifier->device()).isEmpty());

    // The user updates the library from the device's menu.
    const MenuEntry entry =
        clickMenuEntry(*window, amplifier->device(), QStringLiteral("Update Preset Library..."));
    ASSERT_TRUE(entry.enabled) << entry.toolTip.toStdString();
    const QPointer<Zuv::Sui::Amp2PresetLibUploadDialog> dialog =
        window->findChild<Zuv::Sui::Amp2PresetLibUploadDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog->uploadButton()->isEnabled(); }, 5000));
    QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog.isNull(); }, 10000))
        << messagesOf(prompt).join("\n").toStdString() << "\n" << log.all().toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();

    // The device lists the library's presets among its factory presets.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return factoryUserPresetNames(amplifier->device()) == names; }, 10000))
        << factoryUserPresetNames(amplifier->device()).join(", ").toStdString();

    // The line controller's Add Channel offers, from the device, every speaker preset those presets play.
    QWidget *controller = window->openControllerWindow(amplifier);
    ASSERT_TRUE(controller);
    QAbstractButton *addChannel = nullptr;
    // The button may carry its name as text or, when it shows an icon, as tool tip, so both are
    // compared.
    for (QAbstractButton *button : controller->findChildren<QAbstractButton *>()) {
        if (button->text() == QLatin1String("Add channel") || button->toolTip() == QLatin1String("Add channel"))
            addChannel = button;
    }
    ASSERT_TRUE(addChannel);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return addChannel->isEnabled(); }, 10000));
    addChannel->click();
    auto *wizard = controller->findChild<ZlineCon::AddChannelWizardDirect *>();
    ASSERT_TRUE(wizard);
    auto *finder = wizard->findChild<ZlineCon::XoverPresetFinder *>();
    ASSERT_TRUE(finder);
    // The infos are asked for by index, so the first column of each row in the sorted list is
    // collected.
    QModelIndexList lines;
    for (int row = 0; row < finder->sortedModel()->rowCount(); ++row)
        lines << finder->sortedModel()->index(row, 0);
    QStringList offered;
    for (const Tebil::XoverPresetListSortedModel::Info &info : finder->sortedModel()->presetInfosFor(lines)) {
        // The location can be of different kinds. Entries that do not lie at a position in the
        // device's preset list, or lie in a user bank, are skipped, so what is left was offered
        // from the updated factory banks.
        const auto *position = std::get_if<Tebik::PresetInfoList::Index>(&info.location);
        if (position && position->bank >= Tebil::firstFactoryBank)
            offered << info.productLineId + "/" + info.speakerComponentId + "/" + info.presetId;
    }
    // A subset check: the wizard may offer more, but none of the presets that the library plays
    // may be missing.
    for (const QString &key : qAsConst(played))
        EXPECT_TRUE(offered.contains(key)) << key.toStdString() << " not in " << offered.join(", ").toStdString();
    wizard->reject();
    controller->close();

    // The array designer's Preset Library page, for the amplifier taken into the scenario, offers them as the
    // library's (its device table keeps to the user banks) and loads one.
    Zuv::prepareWindows(QString(), false);
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(window->openHmxSystem());
    // The maker is static and would outlast this test. Clearing it once the window is made keeps
    // later tests in the state they assume, in which there is no array designer and a project goes
    // to the scenario database.
    SystemManagerWindow::setDadWindowMaker({});
    ASSERT_TRUE(dad);
    Tebil::SystemConnectedDevicesModel *connected = window->connectedDevicesModel();
    int row = -1;
    // The amplifier appears in this model some time after the window has opened. The row is found
    // by device, since the other demo devices are listed too.
    ASSERT_TRUE(ZuvTest::waitUntil([&] {
        for (int r = 0; r < connected->rowCount(); ++r) {
            if (connected->deviceAt(r) == amplifier->device())
                row = r;
        }
        return row >= 0;
    }, 15000));
    connected->addToScenario(row);
    const QList<Tebil::Amplifier2Object *> amps = window->scenarioDatabase()->devicesModel()->amplifier2Objects();
    ASSERT_EQ(amps.size(), 1);
    dad->show();
    dad->showDeviceObject(amps.first());
    QToolBox *pages = dad->deviceEditor()->toolBox();
    int page = -1;
    // The editor has pages that do not apply to each device, so the page must carry the name and
    // be enabled as well.
    for (int p = 0; p < pages->count(); ++p) {
        if (pages->itemText(p) == QLatin1String("Preset Library") && pages->isItemEnabled(p))
            page = p;
    }
    ASSERT_GE(page, 0);
    pages->setCurrentIndex(page);
    const auto *view = pages->widget(page)->findChild<QAbstractItemView *>(QStringLiteral("tableLocal"));
    ASSERT_TRUE(view);
    auto *local = qobject_cast<Tebil::LocalUserPresetModel *>(view->model());
    ASSERT_TRUE(local);
    QStringList offeredByLibrary;
    // Reads as many rows as the library has presets and no more: the library's come first and must
    // be the expected ones, in the same order.
    for (int r = 0; r < local->rowCount() && r < names.size(); ++r)
        offeredByLibrary << local->index(r, 0).data().toString();
    EXPECT_EQ(offeredByLibrary, names);
    // "PS12 Stage Monitor" is the third of the five names, so its index is 2. The comparison above
    // has shown that rows and names agree, and the amplifier must then refer to the library's
    // preset number 2.
    local->loadPreset(int(names.indexOf(QStringLiteral("PS12 Stage Monitor"))));
    EXPECT_EQ(amps.first()->lpRef().preset(), library->presetAt(2));
    dad->close();
    window->hide();
}

TEST_F(WindowFlows, TheApplicationsSpeakerPresetsGoToTheOtherBrandsDemoAmplifier)
{
    openWindow(true, Library::Application);
    Tebil::SyncManagerAmp2 *amplifier = demoAmplifier(*window, QStringLiteral("DEMO Amp2"));
    ASSERT_TRUE(amplifier);
    // It holds only the preset its example channel plays.
    EXPECT_EQ(listedSpeakerPresets(amplifier), QStringList{"yx.demo/ps12/default"});

    const QStringList &shown = recordStatus();
    Q_EMIT window->overviewModel()->installCrossBrandPresetsRequested(entryOf(amplifier->device()));
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return shown.contains("4 speaker preset(s) installed on \"DEMO Amp2\"."); }, 10000))
        << shown.join(" | ").toStdString() << "\n" << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.questions.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    QStringList listed = listedSpeakerPresets(amplifier);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"yx.demo/la8/default", "yx.demo/ps12/default", "yx.demo/ps12/monitor",
                                   "yx.demo/sub18/default", "yx.demo/sub18/infracut"}));

    // A second time there is nothing left to install, and the user is told so.
    statusLines.clear();
    Q_EMIT window->overviewModel()->installCrossBrandPresetsRequested(entryOf(amplifier->device()));
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return shown.contains("The speaker presets are on \"DEMO Amp2\" already."); }, 10000))
        << shown.join(" | ").toStdString();
}

TEST_F(WindowFlows, ADesignerExportForTheDemoVendorGoesToTheDemoAmplifier)
{
    openWindow(true, Library::Application);
    Tebil::SyncManagerAmp2 *amplifier = demoAmplifier(*window, QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amplifier);
    // Besides the built-in vendor the window offers the demo amplifier's, which has model ids of its own; real
    // devices carry that id too, so it keeps the name every device of the id shows.
    const Tebil::VendorInformation &vendors = window->vendorInformation();
    // Taken from the device and not written as a number, so the export fits the demo amplifier
    // whatever vendor it has.
    const int vendor = int(amplifier->device()->deviceData().vendorId());
    ASSERT_TRUE(vendors.knownVendorIds().contains(vendor));
    EXPECT_EQ(vendors.vendorName(uchar(vendor)), QStringLiteral("0x4"));
    // 0xFFFF would mean no model id, and a file without one is refused. The demo vendor must have
    // a default id for the export below to be accepted.
    EXPECT_NE(Tebil::defaultModelIdForVendor(vendor), 0xFFFF);

    PresetManager designer(&repository(), window->designerDatabase().get(), 16);
    designer.switchDeviceType(176);
    designer.clearProject();
    Tebil::ProjectSettings *settings = window->designerDatabase()->projectSettings();
    // Exports the current project for a vendor and returns the path. The model id has to follow
    // the vendor, as the two are checked together when the file is uploaded.
    const auto exportFor = [&](int vendorId, const QString &name) {
        // As picking the vendor in the Designer sets it.
        settings->setValue(QStringLiteral("vendor_id"), vendorId);
        settings->setValue(QStringLiteral("model_id"), Tebil::defaultModelIdForVendor(vendorId));
        const QString path = demoFolder.filePath(name);
        int result = -1;
        // The result arrives through a callback, possibly later, so -1 stands for not finished and
        // the wait ends with any value from 0 on. Zero is success.
        designer.exportProject(path, [&result](int r) { result = r; });
        EXPECT_TRUE(ZuvTest::waitUntil([&result] { return result >= 0; }, 5000));
        EXPECT_EQ(result, 0);
        return path;
    };

    // An export of the built-in vendor has no model id: refused as such, not as a corrupt file.
    prompt.openAnswer = exportFor(1, QStringLiteral("generic.ddd"));
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(amplifier->device()));
    ASSERT_EQ(prompt.boxes.size(), 1) << messagesOf(prompt).join("\n").toStdString();
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("DDD Without Model Id"));
    // The box of the refusal is removed, so the empty list at the end speaks for the second upload
    // alone.
    prompt.boxes.clear();

    prompt.openAnswer = exportFor(vendor, QStringLiteral("demo.ddd"));
    const QStringList &shown = recordStatus();
    Q_EMIT window->overviewModel()->uploadDddRequested(entryOf(amplifier->device()));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return shown.contains("1 speaker preset(s) uploaded to \"DEMO Amp\"."); },
                                   10000))
        << shown.join(" | ").toStdString() << "\n" << messagesOf(prompt).join("\n").toStdString();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << messagesOf(prompt).join("\n").toStdString();
    // The five presets of the library and the one from the export.
    EXPECT_EQ(listedSpeakerPresets(amplifier).size(), 6);
}

} // namespace
