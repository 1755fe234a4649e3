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
 *
 * The modified flag (isDirty) is the promise that nothing the user changed
 * is dropped unasked. The window's title shows it: "Name* - App" for a
 * named project, "* - App" for an unnamed one, no star while unmodified.
 *
 * Marks the project (anything the project file keeps):
 * - every change of the working preset: the inputs, speakers, crossover,
 *   EQ and limiter tabs, the output routing, virtual outputs;
 * - a measurement or an extra curve stored or removed (imported for an
 *   output, as a target or for the plots, taken from a preset, cleaned up),
 *   and a measurement's drive voltage or microphone distance;
 * - each preset-list operation: a new default or cloned preset, a rename,
 *   a deletion, a move;
 * - the project settings and the demo device: a device type or bridging
 *   mode converted to, hardware version, vendor, model id and name, the
 *   level and delay ranges typed for the plots (the project keeps them);
 * - presets imported from another project;
 * - an open whose presets had to be adapted (the project is then named and
 *   modified).
 *
 * Does not mark: working on another preset, switching tabs, inputs and
 * output pages, the curves, the frequency range and the extra curve shown
 * in the plots, the view entries and the signal flow window; opening or
 * saving a project.
 *
 * Every road that replaces the project asks "Save current project?" first
 * while it is modified (Save, Discard, Cancel): New Project, Open
 * Project..., a recent entry, a file dropped on the window or handed over
 * by the application, restoring a rescue point, and the "Start a new
 * Project" of a device type change or of a bridging mode change (after
 * their own question). Cancel keeps the project and its content; Discard
 * replaces it; Save goes on once the project was saved, and not when the
 * save failed or no name was given. What a road leaves is unmodified: the
 * opened file, named (unless its presets had to be adapted); a new project
 * or a restored rescue point, unnamed.
 *
 * Roads that keep the project ask nothing and mark it: converting to a
 * related device type or another bridging mode, importing presets.
 * Quitting asks nothing either: the working project stays in the
 * application's data folder, and the next start shows it with its name and
 * its mark, an unnamed modified project too.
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
    //! Greys the recent projects' submenu while it holds none, saying why.
    void updateRecentMenuState();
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
