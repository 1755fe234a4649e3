#pragma once

#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/preset/util/recentfiles.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Tebil {

//! The result of judging a project file before it is opened.
struct SPMCheckFileResult
{
    Q_GADGET
    Q_PROPERTY(Tebil::ScenarioDbManager::FileState fileState MEMBER fileState)
    Q_PROPERTY(bool isVendorIdOkay MEMBER isVendorIdOkay)

public:
    ScenarioDbManager::FileState fileState = ScenarioDbManager::Unknown;
    //! The file names a vendor whose files the application accepts (see ScenarioDbManager::isVendorIdOkay).
    bool isVendorIdOkay = false;
};

/*!
 * Knows which project file the application's scenario database stands for:
 * opens a file into it, saves it back or under a new name, starts a new
 * project, follows unsaved changes and keeps the recent files and the folder
 * last used. The state lives on in the settings group "system", so a restart
 * comes back to the same project.
 *
 * The file name, the dirty flag and the recent list change together inside an
 * update group: their change signals follow once all of them are set.
 *
 * The dirty flag is the array designer's modified state; its window shows it
 * in the title, "name* - DAD" while modified and "name - DAD" when not (an
 * untitled project: "(unsaved) - DAD" and "DAD"). What marks it is every
 * change of what a project file stores, which the scenario database manager
 * reports as userChange():
 * - a listener position moved (x, y, z), aimed or renamed; an audience area
 *   or averaging group moved, reshaped or renamed; any other of their columns;
 * - a loudspeaker system or another device moved, turned, renamed, its gain,
 *   mute, solo, splay angles, rigging, setup, subsystem or DSP preset changed
 *   (an EQ edit among them);
 * - an edit of any preset, the virtual matrix's EQs among them;
 * - a subsystem's parameters, bands or members, the routing, the custom
 *   controls and their connections, the scenario's properties, the imported
 *   excitation spectra and their voltages and distances;
 * - adding or removing any of these objects;
 * - applying the result of "Auto EQ..." or of "Steer Beams...".
 * Speaker groups do not mark by themselves: selecting devices edits the
 * selection group. Nothing else marks either: what the simulation computes
 * (a listener position's levels, the spectrum's curves, the maps, a
 * subsystem's model curve, the signal conflicts it finds), however often it
 * computes it again (after an opening, "Simulation On" or "Off", a window
 * that needs a curve); opening "Auto EQ..." or "Steer Beams..." and closing
 * it without applying; selecting objects and tabs; "Generate Report...".
 * New, open, save and save-as clear the flag.
 *
 * The roads that replace the project, while it is modified:
 * - "New Project", "Open Project...", an entry of "Recent Projects", a
 *   project file dropped on the array designer's or the main window or handed
 *   to the application (command line, a second instance, the system's
 *   file-open event) and a restored rescue point first ask "Save current
 *   project?" with Save, Discard and Cancel. Cancel (or Escape) ends the road
 *   and leaves the project as it was; Discard goes on; Save writes the
 *   project's file, or asks for one as "Save Project as..." does when it has
 *   none, and goes on only when the project was written. Unmodified, they go
 *   on without the question.
 * - Closing the array designer's window only hides it; the project stays open
 *   and modified, and nothing is asked.
 * - Quitting asks nothing: the working scenario stays in the application's
 *   database, the file name and the flag in the settings, and the next start
 *   comes back to the project, still modified. A project without a file, or
 *   whose file is gone, comes back untitled, and still modified when it was:
 *   its changes are in no file, so the next road that replaces it asks first.
 */
class SystemProjectManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList recentlyOpened READ recentlyOpened NOTIFY recentlyOpenedChanged)
    Q_PROPERTY(QList<QUrl> recentlyOpenedUrls READ recentlyOpenedUrls NOTIFY recentlyOpenedUrlsChanged)
    Q_PROPERTY(bool projectDirty READ projectDirty NOTIFY projectDirtyChanged)
    Q_PROPERTY(QString projectFnam READ projectFnam NOTIFY projectFnamChanged)
    Q_PROPERTY(bool isWorkingOnProject READ isWorkingOnProject NOTIFY projectFnamChanged)
    Q_PROPERTY(QString currentProjectTitle READ currentProjectTitle NOTIFY currentProjectTitleChanged)
    Q_PROPERTY(QString nameFilter READ nameFilter CONSTANT)
    Q_PROPERTY(QUrl recentlyUsedPath READ recentlyUsedPathUrl NOTIFY recentlyUsedPathChanged)
    Q_PROPERTY(int MaxNRecentProjects READ maxNRecentProjects CONSTANT)

public:
    static constexpr int MaxNRecentProjects = Tebik::maxRecentFiles;

    //! Restores the stored state and saves it again when the application quits.
    explicit SystemProjectManager(ScenarioDbManager *dbManager, QObject *parent = nullptr);
    /*!
     * As above; until the user has opened or saved a project, the file dialogs
     * start in \a firstFolder (the demo projects) when it exists.
     */
    SystemProjectManager(ScenarioDbManager *dbManager, const QDir &firstFolder, QObject *parent = nullptr);
    ~SystemProjectManager() override;

    QStringList recentlyOpened() const { return mRecentlyOpened; }
    QList<QUrl> recentlyOpenedUrls() const;
    bool projectDirty() const { return mProjectDirty; }
    QString projectFnam() const { return mProjectFnam; }
    bool isWorkingOnProject() const { return !mProjectFnam.isEmpty(); }
    //! The file name without its ".tvp"; a name without that suffix stays whole.
    QString currentProjectTitle() const;
    QString nameFilter() const;
    QDir recentlyUsedPath() const { return mRecentlyUsedPath; }
    QUrl recentlyUsedPathUrl() const;
    int maxNRecentProjects() const { return MaxNRecentProjects; }

    Q_INVOKABLE void newProject();
    Q_INVOKABLE Tebil::SPMCheckFileResult checkFileUrl(const QUrl &fileUrl);
    Q_INVOKABLE bool openFileUrl(const QUrl &fileUrl, bool isTmp);
    Q_INVOKABLE bool saveProjectAsUrl(const QUrl &fileUrl);
    Q_INVOKABLE bool saveProject();
    Q_INVOKABLE QUrl buildProjectUrlSuggestion() const;

    //! Makes the path the recently used one and judges the file through a read-only probe.
    SPMCheckFileResult checkFile(const QString &path);
    //! Loads the file; a temporary one leaves the project untitled and out of the recent list.
    bool openFile(const QString &path, bool isTmp);
    bool saveProjectAs(const QString &path);
    QString projectPathSuggestion() const;

    //! Puts an existing file first (or last with append), once, keeping at most MaxNRecentProjects.
    void addToRecentProjects(const QString &path, bool append = false);
    void addCurrentToRecentProjects();
    void removeFromRecentProjects(const QString &path);

    void setRecentlyUsedPath(const QDir &path);
    void setProjectFnam(const QString &fnam);
    void setProjectDirty(bool dirty);
    void setRecentlyOpened(const QStringList &list);

    void restoreSettings();
    void saveSettings();

Q_SIGNALS:
    void recentlyOpenedChanged();
    void recentlyOpenedUrlsChanged();
    void recentlyUsedPathChanged();
    void projectDirtyChanged();
    void projectFnamChanged();
    void currentProjectTitleChanged();

private:
    //! Holds back the change signals until the outermost group ends.
    class UpdateGroup
    {
    public:
        explicit UpdateGroup(SystemProjectManager *manager);
        ~UpdateGroup();
        UpdateGroup(const UpdateGroup &) = delete;
        UpdateGroup &operator=(const UpdateGroup &) = delete;

    private:
        SystemProjectManager *mManager;
    };

    enum Pending : unsigned {
        RecentChanged = 1u << 0,
        RecentUrlsChanged = 1u << 1,
        PathChanged = 1u << 2,
        DirtyChanged = 1u << 3,
        FnamChanged = 1u << 4,
        TitleChanged = 1u << 5,
    };

    void onUserChange();
    void notify(unsigned signals);
    void emitPending();
    //! The local path of a URL; empty for one that is no local file.
    static QString localPath(const QUrl &url);

    ScenarioDbManager *mDbManager;
    QDir mRecentlyUsedPath;
    QStringList mRecentlyOpened;
    QString mProjectFnam;
    bool mProjectDirty = false;
    int mUpdateDepth = 0;
    unsigned mPending = 0;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::SPMCheckFileResult)
