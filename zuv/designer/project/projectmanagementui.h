#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class PresetManager;
class QAction;
class QFileInfo;
class QMenu;
class QWidget;

/*!
 * Ties the Designer's working project to a project file on disk: which file
 * it belongs to, whether it changed since, the recent-projects menu and the
 * folders the dialogs start in. The content itself is the project model's;
 * this object decides when to open, save or replace it and asks the user.
 * The state lives on at the top level of the settings.
 */
class ProjectManagementUI : public QObject
{
    Q_OBJECT

public:
    //! Results of openProject.
    enum OpenResult { Opened = 0, Declined = 1, Failed = 2 };

    ProjectManagementUI(PresetManager *model, QWidget *parentWindow);
    ~ProjectManagementUI() override;

    static const QString projectFileSuffix;
    static const QString dddFileSuffix;
    static QString projectFileFilter();
    static QString dddFileFilter();

    QMenu *recentMenu() const { return mRecentMenu; }
    //! Canonical paths of the recent entries, in menu order.
    QStringList recentProjectFiles() const;
    QString projectFile() const { return mProjectFile; }
    bool hasProjectFile() const { return !mProjectFile.isEmpty(); }
    bool isDirty() const { return mDirty; }
    QDir projectPath() const { return mProjectPath; }
    QDir dddExportDirectory() const { return mDddExportDir; }

    void restoreSettings();
    void storeSettings();

    /*!
     * Replaces the project by a new, unnamed and unmodified one of a single
     * default preset; false when the user cancelled the save question.
     * \a madeFor, when given, is the change the new project is made for (a
     * device type, a bridging mode): it runs after the question and before
     * the project is emptied.
     */
    bool newProject(const std::function<void()> &madeFor = {});
    void loadProject();
    void onRecentProjectTriggered(QAction *entry);
    void openProjectFile(const QString &path, bool detach);
    //! Checks the file, asks where needed and opens it; see OpenResult.
    int openProject(const QString &path);
    void saveProject();
    void saveProjectAs();
    //! True when the operation that replaces the working project may go on.
    bool askSaveCurrentProject();
    void importPresets();
    void exportDdd();
    //! True when the project now has the device type.
    bool changeDeviceType(int deviceTypeId);
    QString projectName() const;
    void markDirty();
    //! The project as it stands now counts as unchanged: what the program set
    //! up by itself is nothing the user would be asked to save.
    void markClean();
    //! Puts an existing file first (or last with \a append) in the recent menu.
    void addRecentProject(const QFileInfo &file, bool append = false);

Q_SIGNALS:
    void projectStateChanged();
    //! What an operation that changes nothing else in view did, for the window's status bar.
    void statusMessage(const QString &text);

private:
    //! Runs a save of the project file; \a outcome receives whether it worked.
    void startSave(std::function<void(bool)> outcome);
    //! Asks for a name and saves there; false when the dialog was cancelled.
    bool startSaveAs(std::function<void(bool)> outcome);
    //! Waits for a save handed to the model; true when it succeeded.
    bool saveAndWait(const std::function<bool(std::function<void(bool)>)> &start);
    void onProjectSaved();
    void onProjectSaveFailed();
    void onProjectSavedAs(const QString &path);
    void onProjectSaveAsFailed(const QString &path);
    void onDddExported(const QString &path, int result);
    void setProjectFile(const QString &file);
    void setDirty(bool dirty);
    QAction *findRecentEntry(const QString &canonicalPath) const;
    void showOpenError(const QString &title, const QString &text, Qt::TextFormat format = Qt::PlainText);

    PresetManager *mModel;
    QWidget *mParentWindow;
    QMenu *mRecentMenu;
    QDir mProjectPath;
    QDir mDddExportDir;
    QString mProjectFile;
    bool mDirty = false;
    bool mSettingsRestored = false;
};
