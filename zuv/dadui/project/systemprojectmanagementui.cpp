/*
 * Puts the user's decisions between the window's commands and the project manager, which holds the
 * project and does the reading and writing. Commands that replace the current project, other than
 * openProjectFile itself, first pass mayLeaveCurrentProject, which asks only when the project is
 * dirty and stops the command when the user cancels or the save fails. A file then goes through
 * openProjectFile, which checks it, warns or refuses by its state and only then has the manager
 * load it; temporary files skip that step. Its result code lets the recent list react to how the
 * attempt ended.
 */
#include "zuv/dadui/project/systemprojectmanagementui.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace Zuv::Dad {

namespace {

//! A modal box whose text never turns into markup: paths and titles come from outside.
QMessageBox::StandardButton askProjectBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                          const QString &text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // A null button becomes NoButton, which neither caller takes as a go-ahead:
    // confirmProjectWarning compares with Ok, and askSaveCurrentProject falls to its default case.
    // A box that ends without a choice thus counts as a refusal.
    QAbstractButton *pressed = Tebik::Prompt::instance().exec(box);
    return pressed ? box.standardButton(pressed) : QMessageBox::NoButton;
}

// Ok is the default button, so pressing Enter goes on with the file. Any other outcome is false,
// which openProjectFile turns into CancelledAtWarning, not Failed.
bool confirmProjectWarning(QWidget *parent, const QString &title, const QString &text)
{
    return askProjectBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Ok)
           == QMessageBox::Ok;
}

} // namespace

// The menu is a child of the parent widget, not of this object, so Qt deletes it together with
// that widget. The manager is held by a plain pointer and not deleted here; it has to outlive this
// object.
SystemProjectManagementUI::SystemProjectManagementUI(Tebil::SystemProjectManager *manager, QWidget *parent)
    : QObject(parent)
    , mManager(manager)
    , mParentWidget(parent)
    , mRecentProjectsMenu(new QMenu(tr("Recent Projects"), parent))
{
    connect(mManager, &Tebil::SystemProjectManager::recentlyOpenedChanged, this,
            &SystemProjectManagementUI::rebuildRecentProjectsMenu);
    // The connection reports later changes only; this call fills the menu with the list as it
    // stands at construction.
    rebuildRecentProjectsMenu();
}

SystemProjectManagementUI::~SystemProjectManagementUI() = default;

bool SystemProjectManagementUI::askSaveCurrentProject()
{
    // Whether the project has a file decides both the wording of the question and whether Save
    // writes straight to that file or asks for a name first. It is read once, before the box, so
    // the answer is carried out as the question was put.
    const bool hasFile = mManager->isWorkingOnProject();
    const QString question =
        tr("What would you like to do with the current project \"%1\"?").arg(mManager->currentProjectTitle());
    // The box wraps the question: its last two words go to a new line together, never the last alone.
    const QString text = hasFile ? Tebik::lastWordsKeptTogether(question)
                                 : tr("What would you like to do with the current application state?");
    const QMessageBox::StandardButton answer =
        askProjectBox(mParentWidget, QMessageBox::Question, tr("Save current project?"), text,
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Discard changes nothing by itself: the unsaved state stays in the manager until the caller
    // replaces the project. A user who discards and then cancels the file dialog in loadProject
    // therefore still has it.
    switch (answer) {
    case QMessageBox::Save:
        return hasFile ? saveToCurrentFile() : saveUnderNewName();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// The order of the operands matters: with no unsaved changes the left side is already true and no
// box appears. Callers have to stop on false.
bool SystemProjectManagementUI::mayLeaveCurrentProject()
{
    return !mManager->projectDirty() || askSaveCurrentProject();
}

bool SystemProjectManagementUI::newProject()
{
    if (!mayLeaveCurrentProject())
        return false;
    mManager->newProject();
    return true;
}

void SystemProjectManagementUI::loadProject()
{
    if (!mayLeaveCurrentProject())
        return;
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        mParentWidget, tr("Load Project"), mManager->recentlyUsedPath().absolutePath(), mManager->nameFilter());
    // An empty path means that the dialog was cancelled, and the current project stays open. The
    // result of openProjectFile is not needed here, as it has already told the user about a
    // failure.
    if (!path.isEmpty())
        openProjectFile(path);
}

void SystemProjectManagementUI::saveProject()
{
    // A project never saved has no file to save to: it asks for one, as Save Project as... does.
    if (mManager->isWorkingOnProject())
        saveToCurrentFile();
    else
        saveUnderNewName();
}

void SystemProjectManagementUI::saveProjectAs()
{
    saveUnderNewName();
}

bool SystemProjectManagementUI::saveToCurrentFile()
{
    // Fetched before the save, so the error box names the project as it was called when the save
    // began.
    const QString title = mManager->currentProjectTitle();
    if (mManager->saveProject())
        return true;
    qWarning() << "Failed to save project";
    Tebik::Prompt::instance().critical(mParentWidget, tr("Error Saving Project"),
                                       tr("The project \"%1\" could not be saved.").arg(title));
    return false;
}

bool SystemProjectManagementUI::saveUnderNewName()
{
    const QString path = getSaveFileNameWithSuffix(mParentWidget, tr("Save Project"),
                                                   mManager->projectPathSuggestion(), mManager->nameFilter());
    // No name chosen is a cancel, not an error, hence false without a box. Through
    // askSaveCurrentProject this false also stops the command that wanted to replace the project.
    if (path.isEmpty())
        return false;
    if (mManager->saveProjectAs(path))
        return true;
    qWarning() << "Failed to save project" << path;
    Tebik::Prompt::instance().critical(mParentWidget, tr("Error Saving Project"),
                                       tr("The project could not be written to \"%1\".").arg(path));
    return false;
}

void SystemProjectManagementUI::openProject(const QString &path, bool isTemporary)
{
    if (!mayLeaveCurrentProject())
        return;
    // openProjectFile shows its own boxes, so its result can be dropped. The temporary branch
    // calls the manager directly, with true where openProjectFile passes false, and so needs an
    // error box of its own.
    if (!isTemporary) {
        openProjectFile(path);
        return;
    }
    if (!mManager->openFile(path, true)) {
        Tebik::Prompt::instance().critical(
            mParentWidget, tr("Error Importing Project"),
            tr("The application failed to read the temporary project file \"%1\".").arg(path));
    }
}

Tebil::SPMCheckFileResult SystemProjectManagementUI::checkFile(const QString &path)
{
    return mManager->checkFile(path);
}

// Does not ask about unsaved changes: a caller must have passed mayLeaveCurrentProject first, or
// the current project is replaced without a question. The file is loaded only below the switch, so
// each return inside the switch comes before the load.
int SystemProjectManagementUI::openProjectFile(const QString &path)
{
    qDebug() << "Trying to open" << path << "...";
    const Tebil::SPMCheckFileResult check = checkFile(path);
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    // A refusal by the user and a failure are kept apart because openRecentProject drops a file
    // from its list only for Failed. For example, a Demo file answered with Cancel returns 1 and
    // stays listed, while NotOpen returns 2 and is removed.
    switch (check.fileState) {
    case Tebil::ScenarioDbManager::Okay:
    case Tebil::ScenarioDbManager::NewerButReadable:
        // Only developer mode lets a foreign file get this far; its texts stay untranslated on purpose.
        if (!check.isVendorIdOkay
            && !confirmProjectWarning(mParentWidget, QStringLiteral("Importing Foreign File"),
                                      QStringLiteral("The file being opened was created with another software. "
                                                     "The import is allowed because of developer-mode. Use at "
                                                     "your own risk!")))
            return CancelledAtWarning;
        break;
    case Tebil::ScenarioDbManager::Demo:
        if (!confirmProjectWarning(
                mParentWidget, tr("Importing Legacy File"),
                tr("The file you're opening was created with a prehistoric version version of this software. "
                   "Since then, the application structure has undergone a few changes. Probably, not "
                   "everything will be imported correctly. Do you still want to go on?")))
            return CancelledAtWarning;
        break;
    case Tebil::ScenarioDbManager::InconsistentPreset:
        if (!confirmProjectWarning(
                mParentWidget, tr("File Contains Broken Presets"),
                tr("Some of the presets in the local library are broken or refer to device versions that are not "
                   "compatible with those installed. You may still open the project, but those presets won't be "
                   "accessible.")))
            return CancelledAtWarning;
        break;
    case Tebil::ScenarioDbManager::NotOpen:
        prompt.critical(mParentWidget, tr("Error Opening Project"),
                        tr("The selected project file \"%1\" could not be opened.").arg(path));
        return Failed;
    case Tebil::ScenarioDbManager::RequiresMissingDefinitions:
        prompt.critical(mParentWidget, tr("Failed to Open Project"),
                        tr("The project requires device definitions which are currently not installed."));
        return Failed;
    case Tebil::ScenarioDbManager::BasedOnIncompatDefinitions:
        prompt.critical(mParentWidget, tr("Failed to Open Project"),
                        tr("The project is based on device definitions that are incompatible to those "
                           "installed in the application."));
        return Failed;
    // Catches each state without a case above, so a value added to the enum is refused until it
    // gets a case of its own.
    default:
        prompt.critical(
            mParentWidget, tr("Error Opening Project"),
            tr("The selected project file \"%1\" is not in a format understood by this application version.")
                .arg(path));
        return Failed;
    }
    // Passing the check does not promise a successful load, so the load has its own error box and
    // counts as Failed too.
    if (!mManager->openFile(path, false)) {
        prompt.critical(mParentWidget, tr("Error Reading Project"),
                        tr("The application failed to read the project file \"%1\".").arg(path));
        return Failed;
    }
    return Opened;
}

void SystemProjectManagementUI::rebuildRecentProjectsMenu()
{
    // The rebuild may run from inside one of these actions' triggered signal.
    const QList<QAction *> old = mRecentProjectsMenu->actions();
    // The actions leave the menu at once but are deleted only when control is back in the event
    // loop. A direct delete would destroy the sender while its handler, openRecentProject, is
    // still running.
    for (QAction *action : old) {
        mRecentProjectsMenu->removeAction(action);
        action->deleteLater();
    }
    QList<QAction *> entries;
    for (const QString &path : mManager->recentlyOpened()) {
        const QFileInfo info(path);
        // canonicalFilePath resolves links but is empty for a file that does not exist. The
        // absolute path then stands in, so the entry of a vanished file still has a path to try
        // and to report. The lambda copies it, as the loop's variables are gone when the action
        // fires.
        const QString kept = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
        // A file tour.abc in the folder /work reads "tour.abc [/work]", which tells apart files of
        // the same name in different folders.
        auto *action = new QAction(QStringLiteral("%1 [%2]").arg(info.fileName(), info.dir().canonicalPath()),
                                   mRecentProjectsMenu);
        connect(action, &QAction::triggered, this, [this, kept] { openRecentProject(kept); });
        entries << action;
    }
    mRecentProjectsMenu->addActions(entries);
}

void SystemProjectManagementUI::openRecentProject(const QString &path)
{
    // The save question comes before the file is looked at, so a user who cancels it keeps the
    // project and the list entry, even if the file is gone.
    if (!mayLeaveCurrentProject())
        return;
    switch (openProjectFile(path)) {
    case Opened:
        mManager->addToRecentProjects(path);
        break;
    case Failed:
        mManager->removeFromRecentProjects(path);
        break;
    default:
        break;
    }
}

} // namespace Zuv::Dad
