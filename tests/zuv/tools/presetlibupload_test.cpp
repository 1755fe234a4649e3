// The preset-library upload dialog over a simulated second-generation
// amplifier on loopback UDP (device manager on 127.0.0.212, host on .213),
// its sync manager and the real upload request; libraries come from ".tvsd"
// and ".plib" archives the tests write.
#include "zuv/tools/firmware/firmwareupdateuihelper.h"
#include "zuv/tools/presetlib/amp2presetlibuploaddialog.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "archivefixture.h"
#include "doctorhost.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <memory>

using Zuv::Sui::Amp2PresetLibUploadDialog;
using ZuvTest::waitUntil;

namespace {

// The type of the simulated device, with 1 as its model. writePresetLib() writes the same 176 and,
// by default, model 1 into its archives; a library for another model is refused for this device.
const Tebik::DeviceSpecMini amp2Type(4, Tebik::DeviceTypeId(176), {1});
constexpr quint32 Amp2Uid = 0x5EED0213u;

/*!
 * A preset library index whose change log holds the versions from \a first
 * to \a last: the first adds the presets, the others only describe changes.
 */
ArchiveFixture::Entry changelogIndex(int first, int last, const QList<ArchiveFixture::Entry> &presets)
{
    // With first 3 and last 5 the log gets the entries 3, 4 and 5. Entry 3 adds the presets; 4 and
    // 5 have an empty preset list and only their description.
    QJsonArray entries;
    for (int v = first; v <= last; ++v) {
        QJsonArray changes;
        if (v == first) {
            for (const ArchiveFixture::Entry &file : presets) {
                // The checksum is taken from the same bytes that the caller packs into the
                // archive, so a preset's content has to be changed in one place for both.
                changes.append(QJsonObject{{"fnam", file.first}, {"change", "add"},
                                           {"checksum", ArchiveFixture::md5Hex(file.second)}, {"id", file.first}});
            }
        }
        // The angle brackets in the description are there to be escaped: "Change <4>" has to show
        // as text in the change log and must not be taken for a tag.
        entries.append(QJsonObject{{"lib_version", v},
                                   {"presets", changes},
                                   {"description", QJsonArray{QStringLiteral("Change <%1>").arg(v),
                                                              QStringLiteral("Fix %1").arg(v)}}});
    }
    // This path has to equal the "index_file" entry that writePresetLib() puts into the
    // descriptor.
    return {"lib/index.json", QJsonDocument(QJsonObject{{"changelog", entries}}).toJson()};
}

//! A preset-library definition for 4:176 of that model, its last change-log entry \a version.
void writePresetLib(const QString &path, const QString &dsdId, int version, int first = 3, int definitionVersion = -1,
                    int model = 1)
{
    // The version in the descriptor follows the last change-log entry unless definitionVersion is
    // zero or more. Passing version 5 with definitionVersion 6 makes the two disagree, and such an
    // archive fails validation when it is opened.
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor(dsdId);
    descriptor["version"] = definitionVersion < 0 ? version : definitionVersion;
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{model}}}};
    // A description that references nothing: the device still gets its brand map block.
    descriptor["xov_preset_lib"] = QJsonObject{{"ddd_signatures", QJsonArray()}, {"manufacturers", QJsonArray()}};
    // The change log names the presets by their bare file names, a.xml and b.xml, while the
    // archive holds them under lib/, in the same folder as the index.
    const ArchiveFixture::Entry a{"a.xml", ArchiveFixture::modulePresetXml("A", 4001)};
    const ArchiveFixture::Entry b{"b.xml", ArchiveFixture::modulePresetXml("B", 4001)};
    ArchiveFixture::writeArchive(
        path, descriptor, {changelogIndex(first, version, {a, b}), {"lib/a.xml", a.second}, {"lib/b.xml", b.second}});
}

//! The simulated amplifier; it can refuse to store presets.
class Amp2 : public Tebil::Amp2MockDevice
{
public:
    // The "<2>" in the device's name shows whether a text treats the name as markup: HTML must
    // hold it escaped, while titles and plain messages must hold it as it is.
    Amp2()
        : Amp2MockDevice(Tebik::DeviceData({ZuvTest::makeBlock({176, DoctorTest::fw(1, 0, 0, 0), "Amp <2>", 4})}),
                         &HostTest::repo(), amp2Type, Amp2Uid)
    {
        setLivePreset(*Tebil::createDefaultPresetForType(&HostTest::repo(), amp2Type));
        setResponseInterval(1);
    }

    // While refuseStores is set, commands of type 6 that are not requests are answered with the
    // BadRequest error by throwing it. Other commands, and all of them while the flag is off, take
    // the base class's normal path, so the device can still be found and synchronised.
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        if (refuseStores && command.header->type() == 6 && !command.header->isRequest())
            throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
        return Amp2MockDevice::handleMessage(command);
    }

    bool refuseStores = false;
};

// Puts the simulated amplifier on the host and gives the test its own settings, message recorder
// and temporary folder. A test first calls findAmp(), which also sets the device pointer, then
// writes its archives and opens dialogs on the returned sync manager.
class PresetLibUpload : public HostTest::HostFixture
{
protected:
    PresetLibUpload()
        : HostFixture(212, 213)
    {
        ZuvTest::ensureIconProvider();
        // Format and path are redirected before the clear. A default-constructed QSettings then
        // works on an INI file in the temporary folder; in another order the clear would hit the
        // settings of the user who runs the tests.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
        host.addComponent(&amp);
    }
    ~PresetLibUpload() override
    {
        // The default format applies to the whole process, so it is set back for the tests that
        // run after this one.
        QSettings::setDefaultFormat(QSettings::NativeFormat);
        // Checked as each test of the fixture ends, so a message shown as markup fails the test
        // that caused it, even if that test never looks at its messages.
        EXPECT_TRUE(prompt.markupBoxes.isEmpty()) << "names and messages are shown as plain text";
    }

    //! Found, with its crossover list in sync and its library version read.
    Tebil::SyncManagerAmp2 *findAmp()
    {
        // A null result means that the device was not found, has no sync manager of this type or
        // did not get ready in time. Callers assert on it before they use the device member.
        device = startAndWaitFound();
        if (!device)
            return nullptr;
        auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(manager.syncManagerFor(device));
        if (!sync)
            return nullptr;
        // The hold is a local object, so it covers the wait below and ends when the function
        // returns.
        Tebil::SyncCategoryHold hold({Tebil::SyncCategory::XoverPresetList}, sync);
        // Both conditions are needed, because the tests go on to read the library version. The
        // value 255 counts as a version that was read.
        const auto ready = [&] {
            return sync->linkState(Tebil::SyncCategory::XoverPresetList) == Tebil::AbstractSyncManager::InSync
                   && device->presetListSyncer()->presetLibVersion();
        };
        if (!waitUntil(ready, 5000)) {
            return nullptr;
        }
        return sync;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    //! A facade over a library of its own holding the archive.
    std::shared_ptr<Tebil::DsdPresetLibFacade> facadeOf(const QString &archive, const QString &dsdId = "plib")
    {
        // The new library is handed over to the facade, while the member "installed" is passed by
        // address and stays with the fixture. An id that the archive does not hold, such as
        // "not-there", gives a facade whose upload fails.
        auto library = std::make_unique<Tebil::SpeakerLibrary>(&HostTest::repo());
        library->loadDescriptor(archive);
        return std::make_shared<Tebil::DsdPresetLibFacade>(&installed, dsdId, std::move(library));
    }
    //! An application configuration whose built-in definitions may hold the generic preset library.
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration(int genericVersion = -1)
    {
        // Each call counts up and gets a folder of its own, config1, then config2. A built-in
        // library written for one configuration therefore cannot turn up in another one of the
        // same test.
        const QString root = QStringLiteral("config%1").arg(++configurations);
        for (const char *folder : {"/install/presetlib", "/install/demo-projects", "/install/power_amp_library",
                                   "/appdata/speaker_library", "/builtin"}) {
            QDir(dir.path()).mkpath(root + QLatin1String(folder));
        }
        // The default of -1 writes no archive and so gives a configuration without a generic
        // library; 4 gives one whose change log runs from 3 to 4.
        if (genericVersion >= 0)
            writePresetLib(path(root + "/builtin/generic.preset_lib.tvsd"), "generic.preset_lib", genericVersion);
        return std::make_unique<Tebil::ScenarioConfiguration>(&HostTest::repo(), QDir(path(root + "/appdata")),
                                                              QDir(path(root + "/install")), nullptr,
                                                              path(root + "/builtin"));
    }
    //! Presses "Upload" and waits for the dialog's end.
    static bool upload(Amp2PresetLibUploadDialog &dialog)
    {
        // The spy is set up before the click, so an end that comes during the click is counted
        // too. The button must already be enabled, because click() does nothing on a disabled
        // button and the wait would then run to its limit.
        QSignalSpy done(&dialog, &QDialog::finished);
        dialog.uploadButton()->click();
        return waitUntil([&] { return done.count() == 1; }, 10000);
    }

    // Declared before the other members and therefore destroyed after them, so the archives and
    // settings files outlast the objects beside it.
    QTemporaryDir dir;
    DoctorTest::RecordingPrompt prompt;
    Amp2 amp;
    // Null until findAmp() has found the device.
    Tebik::Device *device = nullptr;
    Tebil::SpeakerLibrary installed{&HostTest::repo()};
    int configurations = 0;
};

} // namespace

TEST(PresetLibUploadTexts, TheIntroTellsBothVersions)
{
    const QString warning = "<h2>Warning</h2><p>Device firmware doesn't support preset lib versioning. Please update "
                            "the firmware before installing a preset library.</p>";
    const QString changes = "<p>With the following changes:</p>";
    // The body holds the name with its brackets escaped, although introText() is given the raw
    // "Amp <2>".
    const auto body = [](const char *device, const char *installed) {
        return QStringLiteral("\n\t\t<p>Uploading Preset Library to</p>\n\t\t<p><b>Amp &lt;2&gt;</b>.</p>\n\t\t<ul>\n"
                              "\t\t\t<li>Version on device: %1</li>\n\t\t\t<li>Version to be installed: %2</li>\n"
                              "\t\t</ul>\n\t")
            .arg(QLatin1String(device), QLatin1String(installed));
    };
    // Without a version the warning replaces the whole text. The value 255 shows as "invalid" and
    // gets no heading for changes, nor does a device version equal to or above the one to install.
    // Only 3 against 5 announces changes.
    struct Case
    {
        std::optional<quint8> device;
        int installed;
        QString text;
    } cases[] = {
        {std::nullopt, 5, warning},
        {quint8(255), 5, body("invalid", "5")},
        {quint8(3), 5, body("3", "5") + changes},
        {quint8(5), 5, body("5", "5")},
        {quint8(6), 5, body("6", "5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Amp2PresetLibUploadDialog::introText(c.device, c.installed, QStringLiteral("Amp <2>")), c.text);
}

TEST_F(PresetLibUpload, TheChangeLogListsEveryVersionAfterTheDevicesUnderItsHeading)
{
    // The log in this archive runs from 3 to 5, as 3 is the default first version.
    writePresetLib(path("v5.plib"), "plib", 5);
    const auto facade = facadeOf(path("v5.plib"));
    const Tebil::Amp2GlobalPresetLib *global = facade->preset(amp2Type);
    ASSERT_TRUE(global);
    // The given version itself is left out: after 3 come 4 and 5, in rising order.
    EXPECT_EQ(Amp2PresetLibUploadDialog::changelogHtml(*global, 3),
              "<h3>Version 4</h3><ul><li>Change &lt;4&gt;</li><li>Fix 4</li></ul>"
              "<h3>Version 5</h3><ul><li>Change &lt;5&gt;</li><li>Fix 5</li></ul>");
    // A device that already has the last version gets an empty string, without a heading or an
    // empty list.
    EXPECT_EQ(Amp2PresetLibUploadDialog::changelogHtml(*global, 5), "");
}

TEST_F(PresetLibUpload, InstallsALibraryFileAndShowsTheChangesOfTheNextOne)
{
    Tebil::SyncManagerAmp2 *sync = findAmp();
    ASSERT_NE(sync, nullptr);
    // The simulated amplifier starts out with 255, which the dialog shows as "invalid" below.
    ASSERT_EQ(device->presetListSyncer()->presetLibVersion(), quint8(255));
    writePresetLib(path("v3.plib"), "plib", 3);
    const std::unique_ptr<Tebil::ScenarioConfiguration> config = configuration();

    // The recording prompt answers the file selection with this path, so it has to be set before
    // the dialog is created.
    prompt.chosenFile = path("v3.plib");
    std::unique_ptr<Amp2PresetLibUploadDialog> dialog(
        Amp2PresetLibUploadDialog::createForLibraryFile(sync, config.get(), nullptr));
    ASSERT_TRUE(dialog);
    ASSERT_EQ(prompt.openCalls.size(), 1);
    // The title is plain text, so the name appears with its brackets unescaped, unlike in the
    // intro label.
    EXPECT_EQ(prompt.openCalls[0][0], "Upload Preset Lib to \"Amp <2>\"");
    EXPECT_EQ(prompt.openCalls[0][2], "Preset Library (*.plib)");
    EXPECT_EQ(QSettings().value("presetLibFnam").toString(), path("v3.plib"));
    EXPECT_EQ(dialog->windowTitle(), "Preset Library Upload...");
    EXPECT_TRUE(dialog->introLabel()->text().contains("Version on device: invalid"));
    EXPECT_FALSE(dialog->introLabel()->text().contains("With the following changes"));
    // isHidden() tells whether the widget itself was hidden. It is used because the test does not
    // show the dialog, and isVisible() would be false for a widget in an unshown window in either
    // case.
    EXPECT_TRUE(dialog->changelog()->isHidden());
    EXPECT_EQ(dialog->ignoreButton(), nullptr);
    EXPECT_EQ(dialog->uploadButton()->text(), "Upload");
    EXPECT_TRUE(waitUntil([&] { return dialog->uploadButton()->isEnabled(); }, 5000));

    // While the crossover list is read again, nothing is uploaded.
    sync->resyncXoverPresetList();
    // Checked directly after the call, before events are processed: the button has to lock at
    // once, or a click could start an upload on a list that is being read again.
    EXPECT_FALSE(dialog->uploadButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialog->uploadButton()->isEnabled(); }, 5000));

    QStringList phases;
    QSignalSpy done(dialog.get(), &QDialog::finished);
    dialog->uploadButton()->click();
    // These checks also run without returning to the event loop. By the end of the click the
    // buttons are locked, the progress page is up and the request exists.
    EXPECT_FALSE(dialog->buttonBox()->isEnabled());
    EXPECT_EQ(dialog->stack()->currentWidget()->objectName(), "pageProgress");
    ASSERT_TRUE(dialog->request());
    // Connected only after the click, so a phase reported during the click is missed; the checks
    // therefore look for a text and for the last one, not for a complete list. The label is read
    // inside the signal, and Qt calls directly connected slots in the order of their connection.
    QObject::connect(dialog->request(), &Tebil::PresetLibUploadRequest::uploadPhaseChanged, dialog.get(),
                     [&] { phases.append(dialog->progressLabel()->text()); });
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(dialog->result(), Amp2PresetLibUploadDialog::Uploaded);
    EXPECT_TRUE(prompt.criticals.isEmpty());
    EXPECT_TRUE(phases.contains("Uploading...")) << phases.join(", ").toStdString();
    EXPECT_EQ(phases.last(), "...");
    EXPECT_EQ(dialog->progressBar()->value(), 100);
    // Asked of the simulated amplifier itself, so the upload is confirmed by what the device holds
    // and not only by the dialog's result.
    EXPECT_EQ(amp.libraryVersion(), 3);
    // The archive adds two presets, and both must have reached the device's store.
    EXPECT_TRUE(amp.presetStore().contains(Tebik::PresetInfoList::Index(1, true, 16)));
    EXPECT_TRUE(amp.presetStore().contains(Tebik::PresetInfoList::Index(2, true, 16)));
    // The device already has version 3, but the host's copy of that number follows later. The next
    // dialog takes its "Version on device" from the host's side, so the test waits for it here.
    ASSERT_TRUE(waitUntil([&] { return device->presetListSyncer()->presetLibVersion() == quint8(3); }, 5000));

    // Version 5 over the installed 3: the changes of 4 and 5.
    writePresetLib(path("v5.plib"), "plib", 5);
    prompt.chosenFile = path("v5.plib");
    std::unique_ptr<Amp2PresetLibUploadDialog> next(
        Amp2PresetLibUploadDialog::createForLibraryFile(sync, config.get(), nullptr));
    ASSERT_TRUE(next);
    // The second entry of a recorded call is the path where the file selection starts; it comes
    // from the setting stored when v3.plib was chosen.
    EXPECT_EQ(prompt.openCalls.last()[1], path("v3.plib")) << "the dialog starts at the last file";
    EXPECT_TRUE(next->introLabel()->text().contains("Version on device: 3"));
    EXPECT_TRUE(next->introLabel()->text().contains("With the following changes"));
    EXPECT_FALSE(next->changelog()->isHidden());
    const QString log = next->changelog()->toPlainText();
    EXPECT_TRUE(log.contains("Version 4") && log.contains("Version 5") && log.contains("Change <5>"));
    // The file's log does contain version 3, but the device has it already.
    EXPECT_FALSE(log.contains("Version 3"));
}

TEST_F(PresetLibUpload, AFailedUploadShowsItsReasonAndEndsWithResultZero)
{
    Tebil::SyncManagerAmp2 *sync = findAmp();
    ASSERT_NE(sync, nullptr);
    writePresetLib(path("v3.plib"), "plib", 3);
    // Switched on only after the amplifier was found, so that just the upload meets the refusal.
    amp.refuseStores = true;
    Amp2PresetLibUploadDialog dialog(sync, facadeOf(path("v3.plib")), false);
    // The button is enabled only some time after the dialog is built, and upload() needs it
    // enabled.
    ASSERT_TRUE(waitUntil([&] { return dialog.uploadButton()->isEnabled(); }, 5000));
    ASSERT_TRUE(upload(dialog));
    EXPECT_EQ(dialog.result(), Amp2PresetLibUploadDialog::Failed);
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals[0],
              qMakePair(QStringLiteral("Failed Uploading Preset Library"),
                        QStringLiteral("A request was rejected by \"Amp <2>\".")));

    // A library that cannot be built into a request ends the dialog, not the application.
    Amp2PresetLibUploadDialog missing(sync, facadeOf(path("v3.plib"), "not-there"), false);
    ASSERT_TRUE(waitUntil([&] { return missing.uploadButton()->isEnabled(); }, 5000));
    ASSERT_TRUE(upload(missing));
    EXPECT_EQ(missing.result(), Amp2PresetLibUploadDialog::Failed);
    ASSERT_EQ(prompt.criticals.size(), 2);
    // The amplifier still refuses stores, but this text differs from the first one: the failure
    // reported is the absent library and not a rejected request.
    EXPECT_EQ(prompt.criticals[1].second, "Preset Lib missing during upload process.");
}

TEST_F(PresetLibUpload, TheBuiltInLibraryOffersTheIgnoreButton)
{
    Tebil::SyncManagerAmp2 *sync = findAmp();
    ASSERT_NE(sync, nullptr);
    Zuv::Sui::FirmwareUpdateUIHelper firmwareFlow(nullptr, &manager, nullptr, nullptr);

    // Without a generic library the factory returns null and leaves one message, so a caller has
    // to expect null and needs no message of its own.
    const std::unique_ptr<Tebil::ScenarioConfiguration> without = configuration();
    EXPECT_EQ(Amp2PresetLibUploadDialog::createForBuiltInLibrary(sync, without.get(), &firmwareFlow, nullptr), nullptr);
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals[0], qMakePair(QStringLiteral("Operation not supported"),
                                             QStringLiteral("No preset lib available for this type of device.")));

    const std::unique_ptr<Tebil::ScenarioConfiguration> with = configuration(4);
    std::unique_ptr<Amp2PresetLibUploadDialog> dialog(
        Amp2PresetLibUploadDialog::createForBuiltInLibrary(sync, with.get(), &firmwareFlow, nullptr));
    ASSERT_TRUE(dialog);
    // The version is still 255 at this point, which counts as reported although the intro calls it
    // invalid.
    EXPECT_TRUE(prompt.boxes.isEmpty()) << "the device reports a library version: no firmware question";
    EXPECT_TRUE(dialog->introLabel()->text().contains("Version to be installed: 4"));
    ASSERT_TRUE(dialog->ignoreButton());
    EXPECT_EQ(dialog->ignoreButton()->text(), "Ignore (FOR TESTING ONLY)");
    QSignalSpy done(dialog.get(), &QDialog::finished);
    dialog->ignoreButton()->click();
    // Counted without a wait: the click on Ignore ends the dialog before it returns.
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(dialog->result(), Amp2PresetLibUploadDialog::Ignored);

    // Cancel.
    std::unique_ptr<Amp2PresetLibUploadDialog> cancelled(
        Amp2PresetLibUploadDialog::createForBuiltInLibrary(sync, with.get(), &firmwareFlow, nullptr));
    ASSERT_TRUE(cancelled);
    cancelled->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    // Cancelling gives the same result value as a failed upload, so the result alone does not tell
    // the two apart.
    EXPECT_EQ(cancelled->result(), Amp2PresetLibUploadDialog::Failed);
    EXPECT_EQ(amp.libraryVersion(), 255) << "nothing was uploaded";
}

TEST_F(PresetLibUpload, LibraryFilesThatCannotServeTheDeviceAreRefused)
{
    Tebil::SyncManagerAmp2 *sync = findAmp();
    ASSERT_NE(sync, nullptr);
    const std::unique_ptr<Tebil::ScenarioConfiguration> config = configuration();

    // Nothing chosen: nothing stored, nothing opened.
    prompt.chosenFile.clear();
    // The fixture cleared the settings, so the key could only be there if this call had stored it.
    EXPECT_EQ(Amp2PresetLibUploadDialog::createForLibraryFile(sync, config.get(), nullptr), nullptr);
    EXPECT_FALSE(QSettings().contains("presetLibFnam"));
    EXPECT_TRUE(prompt.criticals.isEmpty());

    // Three ways to be unusable: a file that is no archive, a log ending at 5 under a descriptor
    // of version 6, and a consistent library meant for model 2 while the device is model 1.
    ZuvTest::writeFile(dir, "broken.plib", "not a zip");
    writePresetLib(path("mismatch.plib"), "plib", 5, 3, 6);
    writePresetLib(path("model2.plib"), "plib", 5, 3, -1, 2);
    struct Case
    {
        const char *file;
        const char *title;
        // Only the start of the text is compared, so what follows it is left open.
        const char *textStart;
    } cases[] = {
        {"broken.plib", "Error Opening Preset Library", "The selected project file \""},
        {"mismatch.plib", "Error Opening Preset Library", "Preset libraries could not be validated."},
        {"model2.plib", "Error Uploading Preset Library",
         "The selected preset library does not contain presets for this type of device."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        prompt.chosenFile = path(QLatin1String(c.file));
        // The prompt keeps the messages of earlier cases, so each case counts from here and must
        // add exactly one.
        const int before = prompt.criticals.size();
        EXPECT_EQ(Amp2PresetLibUploadDialog::createForLibraryFile(sync, config.get(), nullptr), nullptr);
        ASSERT_EQ(prompt.criticals.size(), before + 1);
        EXPECT_EQ(prompt.criticals.last().first, QLatin1String(c.title));
        EXPECT_TRUE(prompt.criticals.last().second.startsWith(QLatin1String(c.textStart)))
            << prompt.criticals.last().second.toStdString();
    }
}
