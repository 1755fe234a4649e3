/*
 * Exercises opening, saving, replacing and reopening projects through the project management UI,
 * with every message box and file dialog answered by a script. A test queues answers and file
 * names, calls one UI action, then compares the recorded boxes with the resulting state of spm and
 * the scenario. File checks can be real or replaced by a prepared result, which reaches states
 * that are hard to produce with a file. Answers must be queued before the action, since the boxes
 * open inside the call.
 */
#include "projecttestsupport.h"

#include "zuv/dadui/project/systemprojectmanagementui.h"

#include "tebil/scenario/file/scenariodbmanager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using DaduiProjectTest::ProjectTest;
using Tebil::ScenarioDbManager;
using Zuv::Dad::SystemProjectManagementUI;

namespace {

//! The project management with the file check replaceable, counting the checks it made.
class CheckedUI : public SystemProjectManagementUI
{
public:
    using SystemProjectManagementUI::SystemProjectManagementUI;
    // Once set, it answers every check until it is reset. When empty, the real check runs.
    std::optional<Tebil::SPMCheckFileResult> injected;
    // Counts real and injected checks alike, so a test can prove that no check took place.
    int checks = 0;

protected:
    Tebil::SPMCheckFileResult checkFile(const QString &path) override
    {
        ++checks;
        return injected ? *injected : SystemProjectManagementUI::checkFile(path);
    }
};

// Alters a saved project directly in SQLite to produce files that the application would not write
// itself. The text is split at each semicolon, so a statement must not contain one inside a
// literal. A failed ASSERT leaves only this function and the calling test goes on.
void editProjectFile(const QString &path, const QString &sql)
{
    // A unique name keeps this connection from replacing one that is already registered.
    const QString connection = DbTest::uniqueConnectionName();
    {
        // Lives in an inner scope because Qt wants all handles and queries of a connection gone
        // before removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ASSERT_TRUE(QSqlQuery(db).exec(statement)) << qPrintable(statement);
    }
    QSqlDatabase::removeDatabase(connection);
}

// Puts a CheckedUI on top of the project fixture, working on the same spm that the tests inspect
// directly.
class ProjectManagementUI : public ProjectTest
{
protected:
    ProjectManagementUI() { ui = std::make_unique<CheckedUI>(spm.get(), &window); }
    // Ends the UI while the window and the spm it was given still exist.
    ~ProjectManagementUI() override { ui.reset(); }

    //! Makes the project dirty under a file of its own.
    QString dirtyProjectWithFile(const QString &fileName)
    {
        // The order matters: the file is written first, then opened as the current project, and
        // only then is the scenario renamed. The name "Unsaved" therefore exists in memory only,
        // and tests look for it to tell whether the changes survived.
        const QString path = project(fileName);
        EXPECT_TRUE(spm->openFile(path, false));
        scenario()->setName(QStringLiteral("Unsaved"));
        EXPECT_TRUE(spm->projectDirty());
        return path;
    }

    // Declared before ui, which is constructed with its address.
    QWidget window;
    std::unique_ptr<CheckedUI> ui;
};

// Shared by several rows of the table below. The %1 is filled in with the path when a row is
// checked.
const QString kFormatError =
    QStringLiteral("The selected project file \"%1\" is not in a format understood by this application version.");

// One way of opening a file, with the box it must show and its outcome. A row either makes a real
// file for the real check or injects a state and lets a readable file stand behind it.
struct FileStateCase
{
    const char *name;
    //! Makes the file (real) or the injected result (with a real, readable file behind it).
    std::function<QString()> make;
    // Empty means the real check decides. The vendor flag below is used only together with a
    // state.
    std::optional<ScenarioDbManager::FileState> injectedState;
    bool injectedVendorOkay;
    // NoButton stands for Escape, and is also used where no answer is needed.
    QMessageBox::StandardButton answer;
    const char *kind; // empty: no box
    const char *title;
    QString text; // %1 is the path
    // What openProjectFile() returns: 0 for opened, 1 for cancelled by the user, 2 for refused.
    int result;
};

} // namespace

TEST_F(ProjectManagementUI, EachFileStateShowsItsBoxAndLoadsOnlyWhenAllowed)
{
    // An empty path is replaced by the readable file in the loop.
    const auto plain = [] { return QString(); };
    const QString legacy = QStringLiteral(
        "The file you're opening was created with a prehistoric version version of this software. Since then, the "
        "application structure has undergone a few changes. Probably, not everything will be imported correctly. "
        "Do you still want to go on?");
    const QString broken = QStringLiteral(
        "Some of the presets in the local library are broken or refer to device versions that are not compatible "
        "with those installed. You may still open the project, but those presets won't be accessible.");
    const QString foreign = QStringLiteral("The file being opened was created with another software. The import is "
                                           "allowed because of developer-mode. Use at your own risk!");
    // The rows fall into three groups: files that open silently, warnings where Ok opens and
    // Cancel or Escape stops, and errors that offer no way to go on. An injected foreign vendor
    // only warns, while the file with a changed vendor id goes through the real check and is
    // refused.
    const std::vector<FileStateCase> cases = {
        {"okay", plain, std::nullopt, true, QMessageBox::NoButton, "", "", QString(), 0},
        {"newer but readable",
         [this] {
             const QString p = projects.filePath(QStringLiteral("newer.tvp"));
             EXPECT_TRUE(manager->writeProject(p));
             // The compatibility version decides, not the file version: 26 with compatibility 24
             // opens without a box, while 26 with compatibility 26 is refused further down.
             editProjectFile(p, QStringLiteral("UPDATE scenario SET file_version = 26, bw_compat_version = 24"));
             return p;
         },
         std::nullopt, true, QMessageBox::NoButton, "", "", QString(), 0},
        {"legacy, Ok", plain, ScenarioDbManager::Demo, true, QMessageBox::Ok,
         "warningBox", "Importing Legacy File", legacy, 0},
        {"legacy, Escape", plain, ScenarioDbManager::Demo, true,
         QMessageBox::NoButton, "warningBox", "Importing Legacy File", legacy, 1},
        {"foreign in developer mode, Ok", plain, ScenarioDbManager::Okay, false, QMessageBox::Ok, "warningBox",
         "Importing Foreign File", foreign, 0},
        {"foreign newer in developer mode, Cancel", plain, ScenarioDbManager::NewerButReadable, false,
         QMessageBox::Cancel, "warningBox", "Importing Foreign File", foreign, 1},
        {"broken presets, Ok", plain, ScenarioDbManager::InconsistentPreset, true, QMessageBox::Ok, "warningBox",
         "File Contains Broken Presets", broken, 0},
        {"broken presets, Cancel", plain, ScenarioDbManager::InconsistentPreset, true, QMessageBox::Cancel,
         "warningBox", "File Contains Broken Presets", broken, 1},
        {"missing file",
         [this] { return projects.filePath(QStringLiteral("gone/none.tvp")); }, std::nullopt,
         false, QMessageBox::NoButton, "critical", "Error Opening Project",
         QStringLiteral("The selected project file \"%1\" could not be opened."), 2},
        {"missing definitions", plain, ScenarioDbManager::RequiresMissingDefinitions, true, QMessageBox::NoButton,
         "critical", "Failed to Open Project",
         QStringLiteral("The project requires device definitions which are currently not installed."), 2},
        {"incompatible definitions", plain, ScenarioDbManager::BasedOnIncompatDefinitions, true,
         QMessageBox::NoButton, "critical", "Failed to Open Project",
         QStringLiteral("The project is based on device definitions that are incompatible to those installed in the "
                        "application."),
         2},
        {"without routing table",
         [this] {
             const QString p = projects.filePath(QStringLiteral("norouting.tvp"));
             EXPECT_TRUE(manager->writeProject(p));
             // The file stays a valid database and lacks only one table, so the check has to look
             // at the structure.
             editProjectFile(p, QStringLiteral("DROP TABLE routing"));
             return p;
         },
         std::nullopt, false, QMessageBox::NoButton, "critical", "Error Opening Project", kFormatError, 2},
        {"of another vendor",
         [this] {
             const QString p = projects.filePath(QStringLiteral("vendor7.tvp"));
             EXPECT_TRUE(manager->writeProject(p));
             editProjectFile(p, QStringLiteral("UPDATE scenario SET file_vendor_id = 7"));
             return p;
         },
         std::nullopt, false, QMessageBox::NoButton, "critical", "Error Opening Project", kFormatError, 2},
        {"too new",
         [this] {
             const QString p = projects.filePath(QStringLiteral("toonew.tvp"));
             EXPECT_TRUE(manager->writeProject(p));
             // The same file version as in the readable case. Only the compatibility version is
             // raised, from 24 to 26.
             editProjectFile(p, QStringLiteral("UPDATE scenario SET file_version = 26, bw_compat_version = 26"));
             return p;
         },
         std::nullopt, false, QMessageBox::NoButton, "critical", "Error Opening Project", kFormatError, 2},
        {"inconsistent routing", plain, ScenarioDbManager::InconsistentRouting, true, QMessageBox::NoButton,
         "critical", "Error Opening Project", kFormatError, 2},
        {"inconsistent virtual matrix", plain, ScenarioDbManager::InconsistentVirtualMatrix, true,
         QMessageBox::NoButton, "critical", "Error Opening Project", kFormatError, 2},
    };
    const QString previous = project(QStringLiteral("previous.tvp"));
    // Has to be a real project, because after Ok on an injected warning it is actually loaded.
    const QString readable = project(QStringLiteral("readable.tvp"));
    for (const FileStateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same open project, so a refused file can be recognised by this
        // one still being current.
        ASSERT_TRUE(spm->openFile(previous, false));
        QString path = c.make();
        if (path.isEmpty())
            path = readable;
        // Clears what an earlier case injected. Otherwise a row meant for the real check would get
        // the old result.
        ui->injected.reset();
        if (c.injectedState) {
            Tebil::SPMCheckFileResult result;
            result.fileState = *c.injectedState;
            result.isVendorIdOkay = c.injectedVendorOkay;
            ui->injected = result;
        }
        prompt.boxes.clear();
        // One answer is enough, as no case may show more than one box.
        prompt.answers = {c.answer};

        EXPECT_EQ(ui->openProjectFile(path), c.result);

        if (QByteArray(c.kind).isEmpty()) {
            EXPECT_TRUE(prompt.boxes.isEmpty());
        } else {
            // Stops before first() is called on an empty list.
            ASSERT_EQ(prompt.boxes.size(), 1);
            const DaduiProjectTest::ScriptedPrompt::Box &box = prompt.boxes.first();
            EXPECT_EQ(box.kind, QString::fromLatin1(c.kind));
            EXPECT_EQ(box.title, QString::fromLatin1(c.title));
            // Only texts with a placeholder get the path, since arg() on a text without one gives
            // a warning.
            EXPECT_EQ(box.text, c.text.contains(QLatin1String("%1")) ? c.text.arg(path) : c.text);
            // As plain text, a file name that contains markup is shown literally.
            EXPECT_EQ(box.format, Qt::PlainText);
            if (box.kind == QLatin1String("warningBox")) {
                // Only the warnings leave a choice, so only they are checked for their buttons and
                // for Ok as the default.
                EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
                EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
            }
        }
        // Only an opened file replaces the project; a refused one leaves the previous in place.
        EXPECT_EQ(spm->projectFnam(), QFileInfo(c.result == 0 ? path : previous).absoluteFilePath());
        // The remembered path is that of the file itself, not its folder. It is updated even when
        // the file is refused or missing, and is compared only in the rows that use the real
        // check.
        if (!c.injectedState) {
            EXPECT_EQ(spm->recentlyUsedPath().path(), QDir(path).path());
        }
    }
}

TEST_F(ProjectManagementUI, AFileThatFailsToLoadKeepsTheProjectItsNameAndItsChanges)
{
    const QString current = dirtyProjectWithFile(QStringLiteral("current.tvp"));
    const QString broken = projects.filePath(QStringLiteral("broken.tvp"));
    {
        // The inner scope closes the file, so its content is on disk before it is opened as a
        // project.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database at all");
    }
    // Lets the garbage pass the check, so that the failure happens later, in the loading itself.
    Tebil::SPMCheckFileResult okay;
    okay.fileState = ScenarioDbManager::Okay;
    okay.isVendorIdOkay = true;
    ui->injected = okay;
    prompt.answers = {QMessageBox::Discard};

    ui->openProject(broken, false);

    // The order shows that the question came first and that the load was tried after Discard.
    ASSERT_EQ(prompt.titles(), (QStringList{QStringLiteral("Save current project?"), QStringLiteral("Error Reading Project")}));
    EXPECT_EQ(prompt.boxes.at(1).text,
              QStringLiteral("The application failed to read the project file \"%1\".").arg(broken));
    EXPECT_EQ(spm->projectFnam(), current);
    // Discard alone must not drop the changes: they are lost only once another project has really
    // been loaded.
    EXPECT_TRUE(spm->projectDirty());
    EXPECT_EQ(scenario()->name(), QStringLiteral("Unsaved"));
}

TEST_F(ProjectManagementUI, WithoutUnsavedChangesNothingAsksBeforeGoingOn)
{
    const QString first = project(QStringLiteral("first.tvp"));
    const QString second = project(QStringLiteral("second.tvp"));
    ASSERT_TRUE(spm->openFile(first, false));
    ASSERT_FALSE(spm->projectDirty());

    // Taken before the load, which moves the remembered path on to the second file.
    const QString start = spm->recentlyUsedPath().absolutePath();
    prompt.files = QStringList{second};
    ui->loadProject();
    EXPECT_EQ(spm->projectFnam(), second);
    EXPECT_EQ(prompt.fileCaptions, QStringList{QStringLiteral("Load Project")});
    // The file dialog starts at the path remembered before the call.
    EXPECT_EQ(prompt.fileDirectories, QStringList{start});

    ui->openProject(first, false);
    EXPECT_EQ(spm->projectFnam(), first);
    // The newest entry comes first: after first was opened it is at index 0, and second is at
    // index 1.
    ui->recentProjectsMenu()->actions().at(1)->trigger();
    EXPECT_EQ(spm->projectFnam(), second);
    EXPECT_TRUE(ui->newProject());
    EXPECT_TRUE(spm->projectFnam().isEmpty());
    // Covers the whole sequence, as the boxes have not been cleared in between.
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(ProjectManagementUI, TheSaveQuestionNamesTheProjectAndCancelKeepsEverything)
{
    const QString current = dirtyProjectWithFile(QStringLiteral("Concert Hall.tvp"));
    const QString other = project(QStringLiteral("other.tvp"));
    // Compared again after the cancelled calls to show that the question comes before the file
    // check.
    const int checksBefore = ui->checks;

    // Cancel, Escape (no button) and closing answer the same: nothing happens.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::NoButton}) {
        prompt.boxes.clear();
        prompt.answers = {answer};
        EXPECT_FALSE(ui->newProject());
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.first().kind, QStringLiteral("question"));
        EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Save current project?"));
        // The question uses the file's name without its suffix, not the scenario name "Unsaved".
        // The space becomes a non-breaking one, so the name is not split across lines.
        EXPECT_EQ(prompt.boxes.first().text,
                  QStringLiteral("What would you like to do with the current project \"Concert\u00a0Hall\"?"));
        EXPECT_EQ(prompt.boxes.first().format, Qt::PlainText);
        EXPECT_EQ(prompt.boxes.first().buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
    // An answer is queued again before each call, since each of the three actions asks its own
    // question.
    prompt.answers = {QMessageBox::Cancel};
    // A file is ready for the picker, so loadProject() would go on to load it if Cancel were
    // ignored.
    prompt.files = QStringList{other};
    ui->loadProject();
    prompt.answers = {QMessageBox::Cancel};
    ui->openProject(other, false);
    prompt.answers = {QMessageBox::Cancel};
    // Loading a rescue point asks as well, because it replaces the unsaved work just the same.
    ui->openProject(other, true);
    // Cancel stops loadProject() before its file dialog opens.
    EXPECT_EQ(prompt.fileCaptions, QStringList());
    EXPECT_EQ(ui->checks, checksBefore);
    EXPECT_EQ(spm->projectFnam(), current);
    EXPECT_TRUE(spm->projectDirty());
    EXPECT_EQ(scenario()->name(), QStringLiteral("Unsaved"));

    // Discard goes on and drops the changes.
    prompt.answers = {QMessageBox::Discard};
    ui->openProject(other, false);
    EXPECT_EQ(spm->projectFnam(), other);
    // The other project counts as unchanged, so the dropped edit leaves no trace in it.
    EXPECT_FALSE(spm->projectDirty());
}

TEST_F(ProjectManagementUI, SaveInTheQuestionWritesTheFileBeforeGoingOn)
{
    const QString current = dirtyProjectWithFile(QStringLiteral("current.tvp"));
    prompt.answers = {QMessageBox::Save};
    EXPECT_TRUE(ui->newProject());
    EXPECT_TRUE(spm->projectFnam().isEmpty());
    // Reopening the file shows that the name reached the disk. The scenario in memory was already
    // replaced by newProject().
    ASSERT_TRUE(spm->openFile(current, false));
    EXPECT_EQ(scenario()->name(), QStringLiteral("Unsaved"));
}

TEST_F(ProjectManagementUI, WithoutAFileTheQuestionAsksAboutTheStateAndSaveAsksForAName)
{
    // Starts without a file name, which changes the wording of the question and makes Save ask for
    // a path.
    ASSERT_TRUE(ui->newProject());
    scenario()->setName(QStringLiteral("Arena"));
    ASSERT_TRUE(spm->projectDirty());
    const QString target = projects.filePath(QStringLiteral("arena"));

    // A cancelled save dialog keeps the unsaved work: the question answers false.
    prompt.answers = {QMessageBox::Save};
    // No file is scripted, so the save dialog is cancelled. That must count as not saved, or the
    // work would be lost in the next step.
    EXPECT_FALSE(ui->newProject());
    ASSERT_EQ(prompt.boxes.size(), 1);
    // With no file to name, the text speaks of the application state, although the scenario itself
    // is called "Arena".
    EXPECT_EQ(prompt.boxes.first().text, QStringLiteral("What would you like to do with the current application state?"));
    EXPECT_EQ(prompt.fileCaptions, QStringList{QStringLiteral("Save Project")});
    EXPECT_EQ(scenario()->name(), QStringLiteral("Arena"));
    EXPECT_TRUE(spm->projectDirty());

    prompt.answers = {QMessageBox::Save};
    // Given without a suffix, to see the suffix being added.
    prompt.files = QStringList{target};
    EXPECT_TRUE(ui->newProject());
    // The dialog's filter supplied the suffix.
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".tvp")));
    // The list holds the path with its suffix, the one that exists on disk.
    EXPECT_TRUE(spm->recentlyOpened().contains(target + QStringLiteral(".tvp")));
    // The save is followed by a new project, so the old name must be gone from memory.
    EXPECT_NE(scenario()->name(), QStringLiteral("Arena"));
}

TEST_F(ProjectManagementUI, AFailedSaveShowsItsErrorAndStopsWhatWasAsked)
{
    const QString folder = projects.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString current = folder + QStringLiteral("/venue.tvp");
    // The file is written while its folder still exists, because the project must be open before
    // the save can fail.
    ASSERT_TRUE(manager->writeProject(current));
    ASSERT_TRUE(spm->openFile(current, false));
    scenario()->setName(QStringLiteral("Unsaved"));
    // The file's folder is gone, so writing there fails.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString other = project(QStringLiteral("other.tvp"));

    prompt.answers = {QMessageBox::Save};
    ui->openProject(other, false);
    // There is no third box: the failed save ends the request and the other file is not opened.
    ASSERT_EQ(prompt.titles(), (QStringList{QStringLiteral("Save current project?"), QStringLiteral("Error Saving Project")}));
    // Saving to the known file names the project by its base name, while saving to a chosen path
    // below shows that whole path.
    EXPECT_EQ(prompt.boxes.at(1).text, QStringLiteral("The project \"venue\" could not be saved."));
    EXPECT_EQ(prompt.boxes.at(1).kind, QStringLiteral("critical"));
    EXPECT_TRUE(spm->projectDirty());
    EXPECT_EQ(scenario()->name(), QStringLiteral("Unsaved"));

    // Save as to a folder that does not exist names the chosen path.
    prompt.boxes.clear();
    const QString nowhere = projects.filePath(QStringLiteral("missing/x.tvp"));
    prompt.files = QStringList{nowhere};
    ui->saveProjectAs();
    // Only the error appears, since saving under another name does not ask about unsaved changes.
    ASSERT_EQ(prompt.titles(), QStringList{QStringLiteral("Error Saving Project")});
    EXPECT_EQ(prompt.boxes.first().text, QStringLiteral("The project could not be written to \"%1\".").arg(nowhere));
    EXPECT_TRUE(spm->projectDirty());
}

TEST_F(ProjectManagementUI, ARescuePointLoadsWithoutCheckAndStaysUntitled)
{
    const QString rescue = project(QStringLiteral("rescue.tvp"));
    // Kept for comparison, because loading a rescue point must not add it to the recent files.
    const QStringList recent = spm->recentlyOpened();
    ui->openProject(rescue, true);
    // The fixture is fresh for each test, so 0 means that the rescue point was loaded without any
    // file check.
    EXPECT_EQ(ui->checks, 0);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    // Without a file name, a later Save asks for one instead of writing over the rescue file.
    EXPECT_TRUE(spm->projectFnam().isEmpty());
    EXPECT_FALSE(spm->isWorkingOnProject());
    EXPECT_EQ(spm->recentlyOpened(), recent);

    const QString broken = projects.filePath(QStringLiteral("broken.tvp"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("garbage");
    }
    ui->openProject(broken, true);
    // The only box is the error. The rescue point loaded before did not count as unsaved work, so
    // no question came first.
    ASSERT_EQ(prompt.titles(), QStringList{QStringLiteral("Error Importing Project")});
    EXPECT_EQ(prompt.boxes.first().text,
              QStringLiteral("The application failed to read the temporary project file \"%1\".").arg(broken));
}

// Follows one menu through a full list, a successful open, a failed open and a cancelled open. The
// menu pointer is fetched once and stays in use, so rebuilding has to refill the same menu.
TEST_F(ProjectManagementUI, TheRecentMenuIsRebuiltWholeAndItsEntriesKeepOrDropTheirFile)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << project(QStringLiteral("p%1.tvp").arg(i));
    for (const QString &file : files)
        spm->addToRecentProjects(file);
    QMenu *menu = ui->recentProjectsMenu();
    EXPECT_EQ(menu->title(), QStringLiteral("Recent Projects"));
    // Twelve files are added but only ten are kept: p11 down to p2, newest first, with p0 and p1
    // dropped.
    ASSERT_EQ(menu->actions().size(), 10);
    // The entries show the canonical folder, which differs from the plain path if the temporary
    // folder is reached through a link.
    const QString folder = QFileInfo(files.first()).dir().canonicalPath();
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("p11.tvp [%1]").arg(folder));
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("p2.tvp [%1]").arg(folder));

    // A file that opens moves to the front; one that fails leaves the list.
    menu->actions().at(4)->trigger();
    // Index 4 of p11, p10, p9, p8, p7 is p7.
    EXPECT_EQ(spm->projectFnam(), files.at(7));
    EXPECT_EQ(spm->recentlyOpened().first(), files.at(7));
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("p7.tvp [%1]").arg(folder));
    // Deleted from disk only, so its entry is still in the menu.
    ASSERT_TRUE(QFile::remove(files.at(3)));
    const int before = menu->actions().size();
    // Searched by text, because moving p7 to the front has shifted the positions.
    QAction *gone = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(QLatin1String("p3.tvp")))
            gone = action;
    }
    ASSERT_TRUE(gone);
    // Triggered after the loop, as it rebuilds the menu whose actions were being walked.
    gone->trigger();
    ASSERT_EQ(prompt.titles(), QStringList{QStringLiteral("Error Opening Project")});
    EXPECT_FALSE(spm->recentlyOpened().contains(files.at(3)));
    // One entry fewer, because the files dropped at the limit of ten do not come back to fill the
    // gap.
    EXPECT_EQ(menu->actions().size(), before - 1);
    // The failed open leaves the project opened before it in place.
    EXPECT_EQ(spm->projectFnam(), files.at(7));

    // A cancelled warning keeps the entry where it was.
    Tebil::SPMCheckFileResult legacy;
    // This state shows a warning that can be cancelled, unlike the error above, which removes the
    // entry.
    legacy.fileState = ScenarioDbManager::Demo;
    ui->injected = legacy;
    prompt.answers = {QMessageBox::Cancel};
    const QStringList order = spm->recentlyOpened();
    menu->actions().last()->trigger();
    // Comparing the whole list shows that the entry was neither moved to the front nor removed.
    EXPECT_EQ(spm->recentlyOpened(), order);
}
