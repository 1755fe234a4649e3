// The Designer's project actions over real project files: the checks before
// an open, the recent menu, the save question, saves, the definition data
// export, the device type question and the settings they live on in.
#include "designerprojecttestsupport.h"

#include "../../tebil/db/projectfixtures.h"

#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/config/devicefamily.h"

#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace DesignerTest;

namespace {

using ProjectManagement = ProjectManagementFixture;

// Resolves links and relative parts so that two spellings of one file compare equal. For a file
// that does not exist the result is empty, so use it only on files already written.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST_F(ProjectManagement, OpenChecksTheFileBeforeTheWorkingProjectIsTouched)
{
    // Each file below is damaged or altered in one respect, then opened over a named, dirty and
    // renamed project. That project has to come through each refusal unchanged.
    openManaged();
    const QString current = projectFile("current.hmxp");
    // A demo version's file has the oldest layout.
    const QString demo = path("demo.hmxp");
    // The demo file carries the stored XML of a real preset, so it can actually be opened when the
    // question is confirmed further down.
    ProjectFixture::writeProjectFile(demo, -1, QString::fromUtf8(manager().presetListModel()->storedXml(0)));
    // The path goes into rich text: its markup must arrive escaped.
    const QString newer = projectFile("new<b>er.hmxp", {"UPDATE project_settings SET file_version = 11"});
    // Vendor 1 is accepted only together with model 65535 in these cases: model 5 is refused here,
    // while genericOk below opens without a question.
    const QString generic = projectFile("generic.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 5"});
    const QString unlisted =
        projectFile("unlisted.hmxp", {"UPDATE project_settings SET vendor_id = 255, model_id = 5"});
    const QString genericOk =
        projectFile("genericok.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    // The version number stays valid and one table is gone, so the refusal has to come from
    // checking the layout and not the version.
    const QString tableless = projectFile("tableless.hmxp", {"DROP TABLE measurements"});
    // Lower than the -1 of a demo file, so it must be refused outright and not offered for import.
    const QString old = projectFile("old.hmxp", {"UPDATE project_settings SET file_version = -3"});
    QFile text(path("text.hmxp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no database at all");
    text.close();

    ASSERT_EQ(ui().openProject(current), ProjectManagementUI::Opened);
    // The dirty flag, the preset count and the new name are the three things compared after each
    // refusal.
    ui().markDirty();
    const int presets = manager().presetCount();
    renameFirst(QStringLiteral("Working"));

    // The result is kept as a number: 1 is Declined, given when the user cancels the demo
    // question, and 2 is what the refused files return.
    struct Case
    {
        QString file;
        QStringList answers;
        int result;
        QString title;
        Qt::TextFormat format;
        QString textPart;
    };
    const QString formatText = QStringLiteral("is not in a format understood by this application version.");
    const QList<Case> cases = {
        {demo, {"Cancel"}, 1, "Importing Demo File", Qt::PlainText, "created with a demo version"},
        {newer, {}, 2, "Error Opening Project", Qt::RichText,
         "<li>File version of \"" + newer.toHtmlEscaped() + "\": 11</li><li>File version supported by this "
                                                            "software: 10</li>"},
        {generic, {}, 2, "Model Not Supported", Qt::RichText, "you may choose to <i>import presets</i> instead."},
        {unlisted, {}, 2, "Model Not Supported", Qt::RichText, "does not support the vendor/model"},
        {tableless, {}, 2, "Error Opening Project", Qt::PlainText, "\"" + tableless + "\" " + formatText},
        {old, {}, 2, "Error Opening Project", Qt::PlainText, formatText},
        {path("text.hmxp"), {}, 2, "Error Opening Project", Qt::PlainText, "\"" + path("text.hmxp") + "\""},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that exactly one box per file can be asserted.
        prompt.boxes.clear();
        prompt.answers = c.answers;
        EXPECT_EQ(ui().openProject(c.file), c.result) << c.file.toStdString();
        ASSERT_EQ(prompt.boxes.size(), 1) << c.file.toStdString();
        EXPECT_EQ(prompt.boxes.first().title, c.title) << c.file.toStdString();
        EXPECT_EQ(prompt.boxes.first().format, c.format) << c.file.toStdString();
        EXPECT_TRUE(prompt.boxes.first().text.contains(c.textPart)) << prompt.boxes.first().text.toStdString();
        // Nothing but the dialog's start folder followed the file.
        EXPECT_EQ(ui().projectFile(), canonical(current)) << c.file.toStdString();
        EXPECT_TRUE(ui().isDirty()) << c.file.toStdString();
        EXPECT_EQ(manager().presetCount(), presets);
        EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("Working"));
        // The path for the next dialog follows even a file that was refused, so the user lands in
        // the same folder again.
        EXPECT_EQ(ui().projectPath().absolutePath(), c.file);
    }
    // The button lists were not cleared in the loop, so the first one still belongs to the demo
    // question, the first case.
    EXPECT_EQ(prompt.buttonTexts.first(), (QStringList{"OK", "Cancel"}));

    // Confirmed, the demo file opens; the generic vendor with its generic model too.
    prompt.boxes.clear();
    prompt.answers = QStringList{"OK"};
    // The working project is dirty, yet the first box is the demo question: openProject() does not
    // ask about unsaved work. openProjectFile() does, as the save question test shows.
    EXPECT_EQ(ui().openProject(demo), ProjectManagementUI::Opened);
    EXPECT_EQ(ui().projectFile(), demo);
    EXPECT_EQ(prompt.titles().first(), QStringLiteral("Importing Demo File"));
    EXPECT_FALSE(prompt.titles().contains(QStringLiteral("Error opening project")));
    prompt.boxes.clear();
    EXPECT_EQ(ui().openProject(genericOk), ProjectManagementUI::Opened);
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(ProjectManagement, TheDemoQuestionIsARealBoxWithOkAsDefault)
{
    openManaged();
    const QString demo = projectFile("demo.hmxp", {"UPDATE project_settings SET file_version = -1"});
    // Without the recording prompt a real message box appears, which is the only way to look at
    // its default button. The prompt is put back at the end.
    Tebik::Prompt::install(nullptr);
    QString title;
    bool okIsDefault = false;
    // Queued before openProject(), which blocks in the box's event loop. The callback runs inside
    // that loop, reads the box and closes it with Cancel.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        title = box->windowTitle();
        // The default button is what Enter presses, so confirming has to be the easy answer here.
        okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(ui().openProject(demo), ProjectManagementUI::Declined);
    EXPECT_EQ(title, QStringLiteral("Importing Demo File"));
    EXPECT_TRUE(okIsDefault);
    Tebik::Prompt::install(&prompt);
}

TEST_F(ProjectManagement, PresetsRepairedOnOpenLeaveTheProjectNamedAndDirty)
{
    open(154);
    mFirsComplete = true;
    manager().clearProject();
    Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    std::unique_ptr<Tebik::DPreset> zline = defaults.defaultPreset(154, 4);
    // If this preset were already valid, nothing would be repaired on opening and the rest of the
    // test would prove nothing.
    ASSERT_FALSE(zline->validate().isEmpty());
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    list->appendRow();
    ASSERT_TRUE(list->addPreset(QStringLiteral("Needs repair"), *zline));
    makeUi();
    const QString file = projectFile("repair.hmxp");
    // Emptied after saving, so the preset that gets repaired is read from the file and not left
    // over in memory.
    manager().clearProject();

    QSignalSpy state(&ui(), &ProjectManagementUI::projectStateChanged);
    EXPECT_EQ(ui().openProject(file), ProjectManagementUI::Opened);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().kind, QStringLiteral("warning"));
    EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Presets are Auto-Repaired"));
    EXPECT_EQ(ui().projectFile(), file);
    // The repaired presets no longer match what is in the file, so the project is dirty straight
    // after opening although the user changed nothing.
    EXPECT_TRUE(ui().isDirty());
    EXPECT_GE(state.count(), 2);
}

TEST_F(ProjectManagement, RecentMenuHoldsTenFilesByCanonicalPathAndFollowsOpenResults)
{
    openManaged();
    ui().restoreSettings();
    QStringList files;
    // Eleven files, p0 to p10, for a list of ten: the last one opened, p10, ends up on top and p0
    // drops out.
    for (int i = 0; i < 11; ++i)
        files << projectFile(QStringLiteral("p%1.hmxp").arg(i).toLatin1().constData());
    for (const QString &f : files)
        ui().openProjectFile(f, false);
    ASSERT_EQ(ui().recentProjectFiles().size(), 10);
    EXPECT_EQ(ui().recentProjectFiles().first(), canonical(files.at(10)));
    EXPECT_FALSE(ui().recentProjectFiles().contains(canonical(files.at(0))));
    const QAction *top = ui().recentMenu()->actions().first();
    EXPECT_EQ(top->text(), QStringLiteral("p10.hmxp [%1]").arg(QFileInfo(canonical(files.at(10))).path()));
    EXPECT_EQ(ui().recentMenu()->title(), QStringLiteral("Recent Projects"));

    // Another written form of a listed file moves its entry to the top.
    ui().openProjectFile(QDir(mDir.path()).filePath(QStringLiteral("sub/../p5.hmxp")), false);
    ASSERT_EQ(ui().recentProjectFiles().size(), 10);
    EXPECT_EQ(ui().recentProjectFiles().first(), canonical(files.at(5)));
    EXPECT_EQ(ui().recentProjectFiles().count(canonical(files.at(5))), 1);

    QSettings settings;
    // The list is already in the settings although storeSettings() was not called, with the newest
    // file at index 0.
    ASSERT_EQ(settings.beginReadArray(QStringLiteral("recentProjects")), 10);
    settings.setArrayIndex(0);
    EXPECT_EQ(settings.value(QStringLiteral("file")).toString(), canonical(files.at(5)));
    settings.endArray();

    // A declined demo entry stays; a failing one disappears; a working one goes up.
    ProjectFixture::execOn(files.at(3), QStringLiteral("UPDATE project_settings SET file_version = -1"));
    ProjectFixture::execOn(files.at(4), QStringLiteral("UPDATE project_settings SET file_version = 12"));
    // Looks the entry up afresh by its "file" property each time, because an open may change the
    // menu and a kept action pointer could be stale. Returns null when the file is not listed.
    auto entryOf = [this](const QString &file) -> QAction * {
        for (QAction *a : ui().recentMenu()->actions()) {
            if (a->property("file").toString() == canonical(file))
                return a;
        }
        return nullptr;
    };
    prompt.answers = QStringList{"Cancel"};
    ASSERT_TRUE(entryOf(files.at(3)));
    entryOf(files.at(3))->trigger();
    EXPECT_TRUE(entryOf(files.at(3)));
    entryOf(files.at(4))->trigger();
    EXPECT_FALSE(entryOf(files.at(4)));
    // Ten entries less the failed p4 leave nine; the declined p3 is still among them.
    EXPECT_EQ(ui().recentProjectFiles().size(), 9);
    entryOf(files.at(7))->trigger();
    EXPECT_EQ(ui().recentProjectFiles().first(), canonical(files.at(7)));
    EXPECT_EQ(ui().projectFile(), canonical(files.at(7)));
}

// With no project in it the submenu would open on nothing: it is greyed and says why until a project is opened.
TEST_F(ProjectManagement, AnEmptyRecentMenuIsGreyedSayingWhy)
{
    openManaged();
    ui().restoreSettings();
    // A submenu is greyed through its menu action, which is what the parent menu shows, so the
    // state and the tooltip are read there.
    QAction *submenu = ui().recentMenu()->menuAction();
    ASSERT_TRUE(ui().recentProjectFiles().isEmpty());
    EXPECT_FALSE(submenu->isEnabled());
    EXPECT_EQ(submenu->toolTip().toStdString(), "No project has been opened or saved yet.");

    const QString file = projectFile("first.hmxp");
    ui().openProjectFile(file, false);
    ASSERT_EQ(ui().recentProjectFiles(), QStringList{canonical(file)});
    EXPECT_TRUE(submenu->isEnabled());
    EXPECT_EQ(submenu->toolTip().toStdString(), "Recent Projects");

    // Its only entry failing to open leaves it empty again.
    ProjectFixture::execOn(file, QStringLiteral("UPDATE project_settings SET file_version = 12"));
    ui().recentMenu()->actions().first()->trigger();
    ASSERT_TRUE(ui().recentProjectFiles().isEmpty());
    EXPECT_FALSE(submenu->isEnabled());
    EXPECT_EQ(submenu->toolTip().toStdString(), "No project has been opened or saved yet.");
}

TEST_F(ProjectManagement, RestoredSettingsDropMissingFilesAndStayAtTheTopLevel)
{
    openManaged();
    const QString kept = projectFile("kept.hmxp");
    {
        // The settings object is closed by its scope, so the values are written before
        // restoreSettings() reads them through another one.
        QSettings settings;
        settings.setValue(QStringLiteral("projectFnam"), path("gone.hmxp"));
        settings.setValue(QStringLiteral("isProjectDirty"), true);
        settings.setValue(QStringLiteral("recentlyUsedPath"), path("kept.hmxp"));
        settings.setValue(QStringLiteral("dddExportPath"), mDir.path());
        // The missing file comes first and the existing one second, so dropping an entry must not
        // end the reading of the list.
        settings.beginWriteArray(QStringLiteral("recentProjects"));
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("file"), path("gone.hmxp"));
        settings.setArrayIndex(1);
        settings.setValue(QStringLiteral("file"), kept);
        settings.endArray();
    }
    ui().restoreSettings();
    EXPECT_FALSE(ui().hasProjectFile());
    // The changes were never saved, and the file they belonged to is gone: they still ask before they are lost.
    EXPECT_TRUE(ui().isDirty());
    EXPECT_EQ(ui().recentProjectFiles(), QStringList{canonical(kept)});
    EXPECT_EQ(ui().projectPath().absolutePath(), path("kept.hmxp"));
    // Restoring writes nothing.
    EXPECT_EQ(QSettings().value(QStringLiteral("projectFnam")).toString(), path("gone.hmxp"));

    QSettings().setValue(QStringLiteral("projectFnam"), kept);
    // A fresh object has no project or dirty flag of its own, so what it reports afterwards was
    // restored.
    makeUi();
    QSignalSpy state(&ui(), &ProjectManagementUI::projectStateChanged);
    ui().restoreSettings();
    EXPECT_EQ(ui().projectFile(), canonical(kept));
    EXPECT_TRUE(ui().isDirty());
    // The listeners hear of the restored state exactly twice, although nothing was opened through
    // the user interface.
    EXPECT_EQ(state.count(), 2);

    ui().storeSettings();
    QSettings settings;
    // The four values must be top-level keys. The recent list is the one thing allowed to form a
    // group, because QSettings stores an array as one.
    EXPECT_TRUE(settings.childGroups().isEmpty() || settings.childGroups() == QStringList{"recentProjects"});
    for (const char *key : {"projectFnam", "isProjectDirty", "recentlyUsedPath", "dddExportPath"})
        EXPECT_TRUE(settings.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(settings.value(QStringLiteral("dddExportPath")).toString(), mDir.path());
}

TEST_F(ProjectManagement, ProjectNameCutsOnlyTheExactSuffix)
{
    openManaged();
    EXPECT_TRUE(ui().projectName().isEmpty());
    // Only a trailing lower-case ".hmxp" is cut, and nothing else: x.HMXP keeps its full name and
    // x.y.hmxp becomes x.y.
    const struct
    {
        const char *file;
        const char *name;
    } cases[] = {{"x.hmxp", "x"}, {"x.HMXP", "x.HMXP"}, {"x.y.hmxp", "x.y"}, {"plain", "plain"}};
    for (const auto &c : cases) {
        ASSERT_EQ(ui().openProject(projectFile(c.file)), ProjectManagementUI::Opened) << c.file;
        EXPECT_EQ(ui().projectName(), QString::fromLatin1(c.name)) << c.file;
    }
}

TEST_F(ProjectManagement, SavesNameTheProjectOrLeaveItUnnamedWhenTheyFail)
{
    openManaged();
    ui().restoreSettings();
    // The folder exists only so that it can be removed later, which makes saving to the very same
    // path fail.
    QDir(mDir.path()).mkpath(QStringLiteral("sub"));
    const QString file = QDir(mDir.path()).filePath(QStringLiteral("sub/named.hmxp"));

    // Save as: named and clean, first in the recent menu; a typed name gets the suffix.
    ui().markDirty();
    prompt.saveNames = QStringList{QDir(mDir.path()).filePath(QStringLiteral("sub/named"))};
    ui().saveProjectAs();
    // A recorded dialog is a list of its kind, its title and its start path, so index 1 is the
    // title.
    EXPECT_EQ(prompt.dialogs.last().at(1), QStringLiteral("Save Project"));
    EXPECT_EQ(ui().projectFile(), file);
    EXPECT_FALSE(ui().isDirty());
    EXPECT_EQ(ui().recentProjectFiles().first(), canonical(file));
    EXPECT_EQ(QSettings().value(QStringLiteral("projectFnam")).toString(), file);

    // A failed save as keeps the state.
    ui().markDirty();
    // The parent folders do not exist, so the file cannot be created whatever the user's rights
    // are.
    prompt.saveNames = QStringList{path("missing/dir/other.hmxp")};
    ui().saveProjectAs();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Error saving project"));
    EXPECT_EQ(prompt.boxes.last().text, QStringLiteral("Sorry, but the selected project file \"%1\" could not be written.")
                                            .arg(path("missing/dir/other.hmxp")));
    // The old file is still intact after a failed save under a new name, so the project keeps its
    // name and stays dirty.
    EXPECT_EQ(ui().projectFile(), file);
    EXPECT_TRUE(ui().isDirty());

    // A plain save that fails makes the project unnamed and keeps it dirty.
    ASSERT_TRUE(QDir(mDir.filePath(QStringLiteral("sub"))).removeRecursively());
    ui().saveProject();
    EXPECT_EQ(prompt.boxes.last().text, QStringLiteral("Sorry, but the project \"%1\" could not be saved.").arg(file));
    // Unlike a failed save under a new name, this drops the project's own file, from the settings
    // too. The work stays in memory and stays dirty.
    EXPECT_FALSE(ui().hasProjectFile());
    EXPECT_TRUE(ui().isDirty());
    EXPECT_EQ(QSettings().value(QStringLiteral("projectFnam")).toString(), QString());

    // A plain save that works makes it clean.
    ui().openProject(projectFile("again.hmxp"));
    ui().markDirty();
    // The project has a file, so no name is asked for and the same file is written.
    ui().saveProject();
    EXPECT_FALSE(ui().isDirty());
    EXPECT_EQ(ui().projectFile(), path("again.hmxp"));
}

TEST_F(ProjectManagement, DefinitionDataExportReportsEachResult)
{
    openManaged();
    ui().restoreSettings();
    QDir(mDir.path()).mkpath(QStringLiteral("exports"));
    const QString exports = mDir.filePath(QStringLiteral("exports"));
    QSettings().setValue(QStringLiteral("dddExportPath"), exports);
    // The export folder is read when settings are restored, so a new object is made after the
    // value was stored.
    makeUi();
    ui().restoreSettings();

    // Unnamed: the dialog starts in the folder without a name; a name without dot gets ".ddd".
    QSignalSpy told(&ui(), &ProjectManagementUI::statusMessage);
    prompt.saveNames = QStringList{QDir(exports).filePath(QStringLiteral("first"))};
    ui().exportDdd();
    EXPECT_EQ(prompt.dialogs.last(), (QStringList{"save", "Export Device Definition Data (DDD)", exports}));
    EXPECT_TRUE(QFile::exists(QDir(exports).filePath(QStringLiteral("first.ddd"))));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    // Success has no box; the window's status bar says where the file went.
    ASSERT_EQ(told.size(), 1);
    // takeFirst() also empties the spy, so the count after the next step starts from zero again.
    EXPECT_EQ(told.takeFirst().at(0).toString(),
              QStringLiteral("Exported the DDD to \"%1\".").arg(QDir(exports).filePath(QStringLiteral("first.ddd"))));

    // Named: the project's name is proposed.
    ui().openProject(projectFile("named.hmxp"));
    // The open tells of itself; the failures below add nothing.
    ASSERT_EQ(told.size(), 1);
    told.clear();
    // A target that cannot be replaced (a folder with content) is result 1.
    QDir(exports).mkpath(QStringLiteral("busy.ddd/inside"));
    prompt.saveNames = QStringList{QDir(exports).filePath(QStringLiteral("busy.ddd"))};
    ui().exportDdd();
    // The proposal is the export folder plus the project's name without its suffix; the project
    // file itself lies in another folder.
    EXPECT_EQ(prompt.dialogs.last().at(2), QDir(exports).filePath(QStringLiteral("named")));
    prompt.saveNames = QStringList{path("missing/dir/x.ddd")};
    ui().exportDdd();
    // Both attempts failed, each with its own box: index 0 is the target that could not be
    // replaced, index 1 the folder that does not exist.
    ASSERT_EQ(prompt.boxes.size(), 2);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Error Overwriting DDD"));
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("Failed to write to the given filename. Are you trying to "
                                                      "overwrite a file which is currently in use?"));
    EXPECT_EQ(prompt.boxes.at(1).title, QStringLiteral("Error Exporting DDD"));
    EXPECT_EQ(prompt.boxes.at(1).text, QStringLiteral("Something went wrong when trying to write the DDD."));
    EXPECT_TRUE(told.isEmpty());
    ui().storeSettings();
    // The folder of the last chosen target is remembered even though that export failed and the
    // folder does not exist.
    EXPECT_EQ(QSettings().value(QStringLiteral("dddExportPath")).toString(), path("missing/dir"));
}

TEST_F(ProjectManagement, TheSaveQuestionLetsWorkGoOnOnlyWhenNothingIsLost)
{
    openManaged();
    ui().restoreSettings();
    const QString named = projectFile("named.hmxp");
    const QString other = projectFile("other.hmxp");

    // A new project over a clean unnamed one looks as before: only the status message tells it happened.
    QSignalSpy told(&ui(), &ProjectManagementUI::statusMessage);
    // True means that the new project was started, false that the user or a failed save stopped
    // it. Nothing is unsaved here, so no question comes.
    EXPECT_TRUE(ui().newProject());
    EXPECT_TRUE(prompt.boxes.isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.takeFirst().at(0).toString(), QStringLiteral("Started a new, unnamed project."));

    // Unnamed and dirty: the application-state text; Cancel stops New.
    ui().markDirty();
    prompt.answers = QStringList{"Cancel"};
    EXPECT_FALSE(ui().newProject());
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Save current project?"));
    EXPECT_EQ(prompt.boxes.last().text, QStringLiteral("What would you like to do with the current application state?"));
    QStringList buttons = prompt.buttonTexts.last();
    // Sorted, so that the check concerns which buttons are offered and not their order.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Discard", "Save"}));
    EXPECT_TRUE(ui().isDirty());

    // Save with the name dialog cancelled stops like Cancel: nothing was saved.
    prompt.answers = QStringList{"Save"};
    // No save name is queued, so the name dialog counts as cancelled.
    EXPECT_FALSE(ui().newProject());
    EXPECT_TRUE(ui().isDirty());

    // Neither of the two stopped attempts may report a new project.
    EXPECT_TRUE(told.isEmpty());

    // Discard goes on.
    renameFirst(QStringLiteral("Unsaved"));
    prompt.answers = QStringList{"Discard"};
    EXPECT_TRUE(ui().newProject());
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(ui().isDirty());
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));

    // Named: the project's name in the text; Save writes the file, then the open goes on.
    ASSERT_EQ(ui().openProject(named), ProjectManagementUI::Opened);
    renameFirst(QStringLiteral("Saved first"));
    ui().markDirty();
    prompt.answers = QStringList{"Save"};
    ui().openProjectFile(other, false);
    EXPECT_EQ(prompt.boxes.last().text,
              QStringLiteral("What would you like to do with the current project\u00a0\"named\"?"));
    EXPECT_EQ(ui().projectFile(), other);
    // The file is read back through a connection of its own, so the name comes from disk and not
    // from the project in memory, which is the other one by now.
    auto saved = Tebil::DbManager::openReadOnly(sRepo, named);
    EXPECT_EQ(saved->presetModel()->nameAt(0), QStringLiteral("Saved first"));
    // Closed before the same file is opened again below.
    saved.reset();

    // A save that fails stops the open: the work would otherwise be gone.
    renameFirst(QStringLiteral("Saved first"));
    ui().markDirty();
    // The current project's file is replaced by a folder with content under the same name, so
    // saving to that path cannot succeed.
    ASSERT_TRUE(QFile::remove(other));
    ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("other.hmxp/blocked")));
    prompt.answers = QStringList{"Save"};
    ui().openProjectFile(named, false);
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Error saving project"));
    // The failed save leaves the project unnamed, as a plain save does, but the edited preset is
    // still loaded because the open was given up.
    EXPECT_FALSE(ui().hasProjectFile());
    EXPECT_TRUE(ui().isDirty());
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("Saved first"));
}

TEST_F(ProjectManagement, SaveInTheQuestionWaitsForTheWorkingPresetsWrite)
{
    openManaged();
    ui().restoreSettings();
    const QString named = projectFile("named.hmxp");
    ASSERT_EQ(ui().openProject(named), ProjectManagementUI::Opened);
    select(0);
    // The edit below is held back while the FIRs are incomplete, so the project is dirty before
    // its preset has been written.
    mFirsComplete = false;
    touch(QStringLiteral("Edited"));
    ASSERT_TRUE(ui().isDirty());

    // The FIRs finish while the question waits for the save.
    QTimer::singleShot(0, &manager(), [this] {
        mFirsComplete = true;
        manager().onAllFirsCompleted();
    });
    prompt.answers = QStringList{"Save"};
    EXPECT_TRUE(ui().newProject());
    auto saved = Tebil::DbManager::openReadOnly(sRepo, named);
    // Parsed from the saved file, so the late edit did reach the disk before the project was
    // replaced.
    EXPECT_EQ(saved->presetModel()->parsedPreset(0)->value(addr("/device/name")).toString(), QStringLiteral("Edited"));
    EXPECT_FALSE(ui().hasProjectFile());
}

TEST_F(ProjectManagement, DeviceTypeQuestionConvertsOrStartsAfresh)
{
    openManaged(141);
    ui().restoreSettings();
    int convertible = 0;
    int incompatible = 0;
    // Takes the first type of each sort, so the test does not depend on which types share a
    // configuration. The assertion below stops it when either sort is not found.
    for (int type : {140, 146, 147, 142, 148, 128, 129, 130, 134, 136, 154, 176}) {
        if (type == 141)
            continue;
        if (!convertible && Tebil::haveSameConfigType(type, 141))
            convertible = type;
        if (!incompatible && !Tebil::haveSameConfigType(type, 141))
            incompatible = type;
    }
    ASSERT_TRUE(convertible && incompatible);
    ASSERT_EQ(ui().openProject(projectFile("named.hmxp")), ProjectManagementUI::Opened);

    prompt.answers = QStringList{"Cancel"};
    EXPECT_FALSE(ui().changeDeviceType(incompatible));
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Changing Device Type"));
    EXPECT_EQ(prompt.boxes.last().text, QStringLiteral("The current Project cannot be converted to this device type."));
    // Converting is offered only where it is possible: two buttons for an incompatible type, three
    // for a convertible one.
    EXPECT_EQ(prompt.buttonTexts.last(), (QStringList{"Start a new Project", "Cancel"}));
    EXPECT_EQ(manager().deviceTypeId(), 141);

    prompt.answers = QStringList{"Convert to new device type"};
    EXPECT_TRUE(ui().changeDeviceType(convertible));
    EXPECT_EQ(prompt.boxes.last().text,
              QStringLiteral("Should I convert the Presets in the current Project to the new device type?"));
    EXPECT_EQ(prompt.buttonTexts.last(), (QStringList{"Convert to new device type", "Start a new Project", "Cancel"}));
    EXPECT_EQ(manager().deviceTypeId(), convertible);
    // A conversion changes the presets in place: the project keeps its file and becomes dirty,
    // since that file still holds the old type.
    EXPECT_EQ(ui().projectFile(), path("named.hmxp"));
    EXPECT_TRUE(ui().isDirty());

    // "Start a new Project" and then Cancel in the save question changes nothing.
    const QByteArray converted = manager().presetListModel()->storedXml(0);
    // The first answer agrees to start afresh, the second cancels the save question that follows.
    // The type must not have changed before that second answer.
    prompt.answers = QStringList{"Start a new Project", "Cancel"};
    EXPECT_FALSE(ui().changeDeviceType(incompatible));
    EXPECT_EQ(manager().deviceTypeId(), convertible);
    EXPECT_EQ(ui().projectFile(), path("named.hmxp"));
    EXPECT_TRUE(ui().isDirty());
    EXPECT_EQ(manager().presetListModel()->storedXml(0), converted);

    prompt.answers = QStringList{"Start a new Project", "Discard"};
    EXPECT_TRUE(ui().changeDeviceType(incompatible));
    EXPECT_EQ(manager().deviceTypeId(), incompatible);
    // Starting afresh drops the file name along with the presets, so a later save cannot overwrite
    // the old project with the new type.
    EXPECT_FALSE(ui().hasProjectFile());
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));
}

TEST_F(ProjectManagement, OpenProjectAsksForAFileAndListsIt)
{
    openManaged();
    ui().restoreSettings();
    const QString file = projectFile("chosen.hmxp");
    QSettings().setValue(QStringLiteral("recentlyUsedPath"), mDir.path());
    makeUi();
    ui().restoreSettings();
    // Cancelled: nothing happens.
    ui().loadProject();
    EXPECT_EQ(prompt.dialogs.last(), (QStringList{"open", "Load Project", mDir.path()}));
    EXPECT_FALSE(ui().hasProjectFile());
    prompt.openNames = QStringList{file};
    ui().loadProject();
    EXPECT_EQ(ui().projectFile(), file);
    EXPECT_EQ(ui().recentProjectFiles(), QStringList{canonical(file)});
    // The full path of the file is stored, not just its folder, and it is written at once without
    // storeSettings().
    EXPECT_EQ(QSettings().value(QStringLiteral("recentlyUsedPath")).toString(), file);
    EXPECT_EQ(ProjectManagementUI::projectFileFilter(), QStringLiteral("Designer Project Files (*.hmxp)"));
    EXPECT_EQ(ProjectManagementUI::dddFileFilter(), QStringLiteral("Device Definition Data v10 (*.ddd)"));
}
