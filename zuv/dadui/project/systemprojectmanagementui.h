#pragma once

#include "tebil/scenario/file/systemprojectmanager.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

namespace Zuv::Dad {

/*!
 * The dialogs around the DAD project files: the question whether to save the
 * current project, the open and save dialogs, the warnings and errors that a
 * file's state calls for, and the "Recent Projects" menu. The project itself
 * (file name, dirty flag, recent list) stays with the system project manager;
 * every way of opening a project passes through here.
 */
class SystemProjectManagementUI : public QObject
{
    Q_OBJECT

public:
    //! What openProjectFile did with the file.
    enum OpenResult { Opened = 0, CancelledAtWarning = 1, Failed = 2 };

    SystemProjectManagementUI(Tebil::SystemProjectManager *manager, QWidget *parent);
    ~SystemProjectManagementUI() override;

    QMenu *recentProjectsMenu() const { return mRecentProjectsMenu; }

    /*!
     * Asks what to do with the unsaved project. True lets the caller go on:
     * Discard, or Save when the project was written. A failed save and a
     * cancelled save dialog answer false, so the unsaved work is not dropped.
     */
    bool askSaveCurrentProject();

public Q_SLOTS:
    //! False when the user kept the current project.
    bool newProject();
    void loadProject();
    void saveProject();
    void saveProjectAs();
    //! A file from outside; a temporary one (a rescue point) is loaded without any check and stays untitled.
    void openProject(const QString &path, bool isTemporary);
    //! Checks the file, shows what its state calls for and loads it; an OpenResult.
    int openProjectFile(const QString &path);
    void rebuildRecentProjectsMenu();

protected:
    //! The judgement of the file before it is opened; tests replace it to reach every state.
    virtual Tebil::SPMCheckFileResult checkFile(const QString &path);

private:
    //! Writes the project to its file; false, after the error box, when that fails.
    bool saveToCurrentFile();
    //! Asks for a file name and writes there; false when cancelled or failed (after the error box).
    bool saveUnderNewName();
    //! The save question asked only while there are unsaved changes.
    bool mayLeaveCurrentProject();
    void openRecentProject(const QString &path);

    Tebil::SystemProjectManager *mManager;
    QPointer<QWidget> mParentWidget;
    QMenu *mRecentProjectsMenu;
};

} // namespace Zuv::Dad
