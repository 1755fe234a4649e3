// The Designer's project companions: the preset import dialog, the device
// type selector, the hardware version question, the rescue points and the
// busy overlay.
#include "designerprojecttestsupport.h"

#include "zuv/designer/project/chosehwversiondialog.h"
#include "zuv/designer/project/designerrescuepoints.h"
#include "zuv/designer/project/devicetypeselector.h"
#include "zuv/designer/project/hmxdevglassoverlay.h"
#include "zuv/designer/project/presetimportdialog.h"
#include "zuv/tools/rescuepointsmodel.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/windowgeometry.h"

#include "../../tebil/db/projectfixtures.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

using namespace DesignerTest;

namespace {

using ProjectDialogs = ProjectManagementFixture;

//! A type of the Designer's list that converts to \a type, or does not.
int typeRelatedTo(int type, bool convertible)
{
    // Searches in list order and returns the first match. Type 0 is passed over because 0 is the
    // answer for no match, which callers assert against or rely on not getting.
    for (int other : DeviceTypeSelector::deviceTypeList()) {
        if (other != 0 && other != type && Tebil::haveSameConfigType(other, type) == convertible)
            return other;
    }
    return 0;
}

} // namespace

TEST_F(ProjectDialogs, ImportDialogJudgesEachSelectedFile)
{
    // The second preset is appended before the project files are written, which is why the
    // same-type and the convertible file are each expected to list two.
    openManaged(141);
    const int convertible = typeRelatedTo(141, true);
    const int incompatible = typeRelatedTo(141, false);
    // A 0 here would be written into the files below as their device type, and the cases would no
    // longer test what their names say.
    ASSERT_TRUE(convertible && incompatible);
    appendPreset(QStringLiteral("Second"));
    const QString same = projectFile("same.hmxp");
    // The statements run on the written file, so the working project keeps type 141 while this
    // copy claims a convertible one.
    const QString converted =
        projectFile("converted.hmxp", {QStringLiteral("UPDATE project_settings SET device_type_id = %1").arg(convertible)});
    const QString foreign =
        projectFile("foreign.hmxp", {QStringLiteral("UPDATE project_settings SET device_type_id = %1").arg(incompatible)});
    const QString demo = path("demo.hmxp");
    ProjectFixture::writeProjectFile(demo, -1);
    // Comes from the same helper as same.hmxp but is expected to count as no project, so the
    // suffix decides before the content does.
    const QString other = projectFile("other.txt");

    PresetImportDialog dialog(sRepo, 141, mDir.path());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Presets from Project..."));
    // It opens at 640x480 and is no lower; its layout holds it as wide as the files' columns and the presets need.
    EXPECT_EQ(dialog.size(), QSize(640, 480));
    EXPECT_EQ(dialog.minimumHeight(), 480);
    EXPECT_EQ(dialog.fileBrowser()->labelText(QFileDialog::Accept), QStringLiteral("Import Presets"));
    EXPECT_EQ(dialog.fileBrowser()->nameFilters(), QStringList{"Designer Project File (*.hmxp)"});

    const QString currentName = Tebil::deviceTypeNameLookup(141).toHtmlEscaped();
    // The number listed also decides whether the list and the import button are enabled.
    // Visibility is separate: the incompatible file shows its list, but empty and disabled.
    struct Case
    {
        QString path;
        PresetImportDialog::State state;
        int listed;
        bool visible;
        QString message;
        QString selectedType;
    };
    const QList<Case> cases = {
        {mDir.path(), PresetImportDialog::NoProject, 0, false, "Please select a Designer Project File to the left.", {}},
        {other, PresetImportDialog::NoProject, 0, false, "Please select a Designer Project File to the left.", {}},
        {demo, PresetImportDialog::UnreadableFormat, 0, false, "This file is not in a format that I can read.", {}},
        {foreign, PresetImportDialog::IncompatibleType, 0, true,
         "Presets cannot be imported from this project, as it belongs to an incompatible device type",
         Tebil::deviceTypeNameLookup(incompatible)},
        {converted, PresetImportDialog::ConvertibleType, 2, true, "Selected presets will on import be converted.",
         Tebil::deviceTypeNameLookup(convertible)},
        {same, PresetImportDialog::SameType, 2, true, "The presets selected below will be imported:", {}},
    };
    for (const Case &c : cases) {
        // Emitting the browser's signal stands in for a user highlighting the file. State, list
        // and text are checked straight afterwards, so they have to be updated within the signal;
        // just the button is waited for.
        Q_EMIT dialog.fileBrowser()->currentChanged(c.path);
        EXPECT_EQ(dialog.state(), c.state) << c.path.toStdString();
        const QAbstractItemModel *model = dialog.presetList()->model();
        // The list may have no model at all while no project is readable, which counts as zero
        // rows.
        EXPECT_EQ(model ? model->rowCount() : 0, c.listed) << c.path.toStdString();
        // The dialog is never shown here, so isVisible() would be false throughout. isVisibleTo()
        // tells whether the list would appear along with the dialog.
        EXPECT_EQ(dialog.presetList()->isVisibleTo(&dialog), c.visible) << c.path.toStdString();
        EXPECT_EQ(dialog.presetList()->isEnabled(), c.listed > 0) << c.path.toStdString();
        const QString info = dialog.infoLabel()->text();
        // The message closes the text in each state. The two type headings come before it, and
        // only when the types differ and the file could be judged.
        EXPECT_TRUE(info.endsWith(QStringLiteral("<p>%1</p>").arg(c.message))) << info.toStdString();
        if (!c.selectedType.isEmpty()) {
            EXPECT_TRUE(info.startsWith(QStringLiteral("<h3>Current Project Type</h3>") + currentName));
            EXPECT_TRUE(info.contains(QStringLiteral("<h3>Selected Project Type</h3>") + c.selectedType.toHtmlEscaped()));
        } else {
            EXPECT_FALSE(info.contains(QStringLiteral("<h3>"))) << info.toStdString();
        }
        // The button follows the state once the browser's own update is over.
        const bool enabled = c.listed > 0;
        // The file browser updates its accept button itself after a selection, so the expected
        // state may arrive later. Polling stops after five seconds.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return dialog.importButton()->isEnabled() == enabled; }, 5000))
            << c.path.toStdString();
        // Nothing has been clicked, so this shows the starting selection: both presets of a usable
        // project, none otherwise.
        EXPECT_EQ(dialog.selectedPresetIds().size(), c.listed) << c.path.toStdString();
    }
    // Every row of the same-type project is selected, the names shown.
    EXPECT_EQ(dialog.presetList()->model()->index(0, dialog.presetList()->modelColumn()).data().toString(),
              QStringLiteral("<Unnamed Preset>"));
}

TEST_F(ProjectDialogs, ImportTakesOnlyTheChosenPresetsAndNothingFromAnUnlistedFile)
{
    // The source file gets three presets: the unnamed one in row 0, "Second" in row 1 and "Third"
    // in row 2. The project is cleared afterwards, so what is found later came from the import.
    openManaged(141);
    appendPreset(QStringLiteral("Second"));
    appendPreset(QStringLiteral("Third"));
    const QString source = projectFile("source.hmxp");
    const QString foreign = projectFile(
        "foreign.hmxp", {QStringLiteral("UPDATE project_settings SET device_type_id = %1").arg(typeRelatedTo(141, false))});
    manager().clearProject();
    // The dialog starts in the folder of the file last used.
    QSettings().setValue(QStringLiteral("recentlyUsedPath"), source);
    // Settings are read at this call, so the path has to be stored before it.
    ui().restoreSettings();

    // The browser accepts on its own in the incompatible state: nothing happens.
    prompt.runDialog = [&](QDialog &d) {
        // importPresets() hands over its own dialog, which is what makes the unchecked cast valid
        // here.
        auto &dialog = static_cast<PresetImportDialog &>(d);
        dialog.fileBrowser()->selectFile(foreign);
        Q_EMIT dialog.fileBrowser()->currentChanged(foreign);
        // QFileDialog::accept() is protected, so it is called by name through the meta object, the
        // way the browser's own button would end up there.
        QMetaObject::invokeMethod(dialog.fileBrowser(), "accept");
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        EXPECT_TRUE(dialog.fileBrowser()->isVisibleTo(&dialog));
        // Accepted is returned although the dialog refused, so the caller goes on as after a real
        // import. The preset count of 1 below shows that it still takes nothing.
        return int(QDialog::Accepted);
    };
    ui().importPresets();
    EXPECT_EQ(manager().presetCount(), 1);

    // Two of three, deselecting one; names kept, a clash allowed.
    QSignalSpy finished(&manager(), &PresetManager::finishedImportingPresets);
    prompt.runDialog = [&](QDialog &d) {
        auto &dialog = static_cast<PresetImportDialog &>(d);
        EXPECT_EQ(QDir(dialog.fileBrowser()->directory()).absolutePath(), mDir.path());
        dialog.fileBrowser()->selectFile(source);
        Q_EMIT dialog.fileBrowser()->currentChanged(source);
        QListView *list = dialog.presetList();
        // Everything starts selected, so removing row 1 leaves "<Unnamed Preset>" and "Third" to
        // be imported.
        list->selectionModel()->select(list->model()->index(1, 1), QItemSelectionModel::Deselect);
        QMetaObject::invokeMethod(dialog.fileBrowser(), "accept");
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        return dialog.result();
    };
    ui().importPresets();
    // The signal comes once for the whole import, not once per preset.
    EXPECT_EQ(finished.count(), 1);
    // One preset was in the cleared project and two were imported, which gives three. The existing
    // and the imported unnamed preset both keep their name.
    ASSERT_EQ(manager().presetCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << manager().presetListModel()->nameAt(row);
    names.sort();
    EXPECT_EQ(names, (QStringList{"<Unnamed Preset>", "<Unnamed Preset>", "Third"}));
    // An import moves the start folder for later dialogs to the source file, but the project
    // itself stays without a file.
    EXPECT_EQ(ui().projectPath().absolutePath(), source);
    EXPECT_FALSE(ui().hasProjectFile());
}

TEST_F(ProjectDialogs, DeviceTypeSelectorListsTheTypesAndFollowsTheProject)
{
    openManaged(141);
    ui().restoreSettings();
    DeviceTypeSelector selector;
    selector.setup(&manager(), &ui());
    int separators = 0;
    int entries = 0;
    for (int i = 0; i < selector.count(); ++i) {
        // QComboBox marks a separator with this accessible description. Separators take up indexes
        // too, so the 32 types and 5 separators make 37 items and an item's index is not its place
        // among the types.
        if (selector.itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            ++separators;
        else
            ++entries;
    }
    EXPECT_EQ(entries, 32);
    EXPECT_EQ(separators, 5);
    EXPECT_EQ(selector.itemData(0, Qt::UserRole).toInt(), 140);
    EXPECT_EQ(selector.itemText(0), Tebil::deviceTypeNameLookup(140));
    EXPECT_EQ(selector.currentDeviceTypeId(), 141);
    // Type 0 is not in the list; -1 is also the index QComboBox uses for no selection.
    EXPECT_EQ(selector.indexOfDeviceType(0), -1);

    // The model's change of type moves the selection.
    manager().switchDeviceType(142);
    EXPECT_EQ(selector.currentDeviceTypeId(), 142);

    // With presets: Cancel puts the previous entry back and asks nothing more.
    const int incompatible = typeRelatedTo(142, false);
    prompt.answers = QStringList{"Cancel"};
    // Choosing an entry asks first. After Cancel both sides must agree again: the selector shows
    // 142 and the manager still has 142.
    selector.setCurrentIndex(selector.indexOfDeviceType(incompatible));
    EXPECT_EQ(prompt.titles(), QStringList{"Changing Device Type"});
    EXPECT_EQ(selector.currentDeviceTypeId(), 142);
    EXPECT_EQ(manager().deviceTypeId(), 142);

    // "Start a new Project": one unnamed preset of the new type.
    prompt.answers = QStringList{"Start a new Project", "Discard"};
    selector.setCurrentIndex(selector.indexOfDeviceType(incompatible));
    EXPECT_EQ(selector.currentDeviceTypeId(), incompatible);
    EXPECT_EQ(manager().deviceTypeId(), incompatible);
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));

    // Without presets the type changes at once.
    manager().removePreset(0);
    ASSERT_EQ(manager().presetCount(), 0);
    // Boxes from the steps above are dropped, so the empty list below speaks for this last change
    // alone.
    prompt.boxes.clear();
    selector.setCurrentIndex(selector.indexOfDeviceType(141));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(manager().deviceTypeId(), 141);
}

TEST_F(ProjectDialogs, ANewDatabaseWithoutTypeStartsWithTheFirstEntry)
{
    open(141);
    mFirsComplete = true;
    // The type is cleared before the selector is set up, because setup() is what has to notice the
    // missing type and choose 140, the first entry.
    db().setDeviceTypeId(0);
    makeUi();
    DeviceTypeSelector selector;
    selector.setup(&manager(), &ui());
    EXPECT_EQ(manager().deviceTypeId(), 140);
    EXPECT_EQ(selector.currentDeviceTypeId(), 140);
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));
    // The replacement preset has to be built for the newly chosen type; one left in the layout of
    // type 141 could disagree with the project.
    EXPECT_EQ(manager().workingPreset()->configTypeId(), manager().configTypeId());
}

TEST_F(ProjectDialogs, HardwareVersionDialogAnswersZeroUntouched)
{
    ChoseHwVersionDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Hardware Version..."));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
              QStringLiteral("Please specify the target hardware:"));
    EXPECT_EQ(dialog.v1Button->text(), QStringLiteral("HMX DSP v1..v3"));
    EXPECT_EQ(dialog.v4Button->text(), QStringLiteral("HMX DSP v4"));
    // exec() blocks in its own event loop, so the click is queued beforehand and runs as soon as
    // that loop starts.
    QTimer::singleShot(0, &dialog, [&] { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    // With neither button chosen the answer is 0, the same as for the older hardware, even though
    // the dialog was accepted.
    EXPECT_EQ(dialog.isV4Selected(), 0);
    dialog.v4Button->click();
    // The answer follows the button at once and does not wait for the dialog to be accepted.
    EXPECT_EQ(dialog.isV4Selected(), 1);
    QTimer::singleShot(0, &dialog, [&] { dialog.buttonBox->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
}

// Laid out at a fixed size for its sentence and two short choices, the dialog was narrower than its title, which
// the title bar cut to "Choose Har...re Version...".
TEST_F(ProjectDialogs, HardwareVersionDialogShowsItsWholeTitle)
{
    // As the application shows every dialog.
    Tebik::keepDialogTitlesWhole();
    ChoseHwVersionDialog dialog;
    dialog.show();
    // The frame is part of the comparison because the title is drawn in it. Its real width is
    // known only once the dialog is shown, hence show() above.
    EXPECT_GE(dialog.frameGeometry().width(), Tebik::titleFrameWidth(&dialog)) << dialog.width();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "no longer of a fixed size";
}

TEST_F(ProjectDialogs, RescuePointsAreDescribedByTheirFileAndRestoredUnnamed)
{
    openManaged(141);
    ui().restoreSettings();
    // The name contains markup characters to tell the two outputs apart: displayName must return
    // it as it is, details must have it escaped.
    db().projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("A<b>&B"));
    QDir(mDir.path()).mkpath(QStringLiteral("appdata/rescue"));
    // The override applies to the whole process. It points the rescue folder into the temporary
    // directory, and it is reset once the dialog at the end has run.
    Tebik::setAppDataDirOverride(mDir.filePath(QStringLiteral("appdata")));
    const QDir rescue(mDir.filePath(QStringLiteral("appdata/rescue")));
    const QString good = rescue.filePath(QStringLiteral("sd-2023-05-04T13_07_59"));
    ASSERT_TRUE(db().save(good));
    const QString newer = rescue.filePath(QStringLiteral("sd-2023-05-05T10_00_00"));
    ASSERT_TRUE(db().save(newer));
    // Changed in the saved copy only, and one above the supported version 10, so the file is
    // readable but too new.
    ProjectFixture::execOn(newer, QStringLiteral("UPDATE project_settings SET file_version = 11"));
    const QString demo = rescue.filePath(QStringLiteral("sd-2023-05-06T10_00_00"));
    ProjectFixture::writeProjectFile(demo, -1);

    RescuePointHelper helper(Zuv::designerRescuePrefix, sRepo, &ui());
    const Zuv::Sui::RescuePointInfo info = helper.inspect(good);
    // The time is taken from the file name, where underscores stand in for colons: 13_07_59
    // becomes 13:07:59.
    EXPECT_EQ(info.timeStamp, QDateTime(QDate(2023, 5, 4), QTime(13, 7, 59)));
    EXPECT_EQ(info.displayName, QStringLiteral("A<b>&B"));
    EXPECT_EQ(info.state, Zuv::Sui::RescuePointState::Understood);
    // The text is built from the inspected file: one preset, file version 10 and the status text
    // for 0. The model id is formatted with the same class the expected value uses.
    EXPECT_EQ(info.details,
              QStringLiteral("<strong>DDD or Model Name</strong>: A&lt;b&gt;&amp;B<br/>"
                             "<strong>Full Model Id</strong>: %1<br/>"
                             "<strong>File Version</strong>: 10<br/>"
                             "<strong>Status</strong>: %2<br/>"
                             "<strong>Content</strong>: 1 preset(s)<br/>")
                  .arg(Tebik::DeviceSpecMini(db().projectSettings()->vendorId(), Tebik::DeviceTypeId(141),
                                             {quint16(db().projectSettings()->modelId())})
                           .toString(),
                       Tebil::DbManager::statusText(0)));
    const Zuv::Sui::RescuePointInfo newerInfo = helper.inspect(newer);
    EXPECT_EQ(newerInfo.state, Zuv::Sui::RescuePointState::NewerVersion);
    EXPECT_TRUE(newerInfo.details.contains(Tebil::DbManager::statusText(5).toHtmlEscaped()));
    EXPECT_EQ(helper.inspect(demo).state, Zuv::Sui::RescuePointState::Unreadable);
    // Another prefix length gives no time.
    RescuePointHelper dad(QStringLiteral("dad"), sRepo, &ui());
    EXPECT_FALSE(dad.inspect(good).timeStamp.isValid());

    // Restored through the dialog: the content is there, the project has no name.
    const QString named = projectFile("named.hmxp");
    // A named project is opened first, so that the missing project file after the restore is an
    // effect of restoring and not the starting state.
    ASSERT_EQ(ui().openProject(named), ProjectManagementUI::Opened);
    db().projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("Other"));
    // Answers the question about the unsaved work that the restore would replace.
    prompt.answers = QStringList{"Discard"};
    prompt.runDialog = [](QDialog &dialog) {
        auto *table = dialog.findChild<QTableView *>();
        EXPECT_TRUE(table);
        // The too new and the unreadable file are listed beside the good one; inspecting a file
        // does not decide whether it appears.
        EXPECT_EQ(table->model()->rowCount(), 3);
        table->selectRow(0);
        dialog.accept();
        return dialog.result();
    };
    QWidget window;
    showDesignerRescuePoints(&window, sRepo, &ui());
    Tebik::setAppDataDirOverride(QString());
    EXPECT_FALSE(ui().hasProjectFile());
    EXPECT_EQ(db().projectSettings()->modelName(), QStringLiteral("A<b>&B"));
    // The rescue file is neither consumed by the restore nor offered as a recent project.
    EXPECT_FALSE(ui().recentProjectFiles().contains(good));
    EXPECT_TRUE(QFile::exists(good));
}

TEST_F(ProjectDialogs, OverlayShowsWhileAPresetIsWrittenAndCoversTheWindow)
{
    openManaged(141);
    QWidget window;
    window.resize(400, 300);
    HmxDevGlassOverlay overlay(&window);
    // These two connections are the overlay's whole link to the manager here: one signal shows it
    // with its caption, the other hides it.
    QObject::connect(&manager(), &PresetManager::savingPreset, &overlay, &HmxDevGlassOverlay::showComputingFir);
    QObject::connect(&manager(), &PresetManager::finishedSavingPreset, &overlay, &HmxDevGlassOverlay::hideBusy);
    window.show();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(overlay.size(), window.size());
    // A movie that failed to load would never reach the running state checked below, so this stops
    // the test with a clearer reason.
    ASSERT_TRUE(overlay.movie()->isValid());

    select(0);
    // With the FIRs incomplete the write stays pending, which keeps the overlay up long enough to
    // be looked at.
    mFirsComplete = false;
    touch(QStringLiteral("Edited"));
    manager().schedulePresetWrite([] {});
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.titleText(), QStringLiteral("Please Wait..."));
    EXPECT_EQ(overlay.detailText(), QStringLiteral("computing FIR for \"%1\"").arg(manager().workingPresetName()));
    EXPECT_EQ(overlay.movie()->state(), QMovie::Running);

    // A second caption replaces the first; one hide is enough.
    overlay.showDownloading(QStringLiteral("<b>Dev</b>"));
    EXPECT_EQ(overlay.detailText(), QStringLiteral("downloading \"<b>Dev</b>\" from device"));
    mFirsComplete = true;
    // Completing the FIRs lets the pending write finish. The manager then emits
    // finishedSavingPreset, and the connection above hides the overlay and stops the movie.
    manager().onAllFirsCompleted();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(overlay.movie()->state(), QMovie::NotRunning);

    window.resize(900, 700);
    // The new size reaches the overlay through events, so it is waited for instead of being
    // compared directly after the resize.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return overlay.size() == QSize(900, 700); }, 5000));
    EXPECT_EQ(overlay.pos(), QPoint(0, 0));
}
