#include "zuv/designer/project/projectmanagementui.h"

#include "zuv/designer/project/presetimportdialog.h"

#include "tebil/db/dbmanager.h"
#include "tebil/designer/presetmanager.h"

#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/preset/util/recentfiles.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QAction>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString projectFileKey = QStringLiteral("projectFnam");
const QString projectDirtyKey = QStringLiteral("isProjectDirty");
const QString recentlyUsedPathKey = QStringLiteral("recentlyUsedPath");
const QString dddExportPathKey = QStringLiteral("dddExportPath");
const QString recentProjectsKey = QStringLiteral("recentProjects");
const char recentEntryFileProperty[] = "file";

QString documentsFolder()
{
    return Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);
}

//! Vendors whose projects carry no model of their own: their model id is the generic 0xFFFF.
bool isVendorWithoutModels(quint8 vendorId)
{
    return Tebil::defaultModelIdForVendor(vendorId) == 0xFFFF;
}

} // namespace

const QString ProjectManagementUI::projectFileSuffix = QStringLiteral("hmxp");
const QString ProjectManagementUI::dddFileSuffix = QStringLiteral("ddd");

QString ProjectManagementUI::projectFileFilter()
{
    return tr("Designer Project Files (*.%1)").arg(projectFileSuffix);
}

QString ProjectManagementUI::dddFileFilter()
{
    return tr("Device Definition Data v%1 (*.%2)").arg(10).arg(dddFileSuffix);
}

ProjectManagementUI::ProjectManagementUI(PresetManager *model, QWidget *parentWindow)
    : QObject(parentWindow)
    , mModel(model)
    , mParentWindow(parentWindow)
    , mRecentMenu(new QMenu(tr("Recent Projects"), parentWindow))
    , mProjectPath(documentsFolder())
    , mDddExportDir(documentsFolder())
{
    connect(mModel, &PresetManager::projectSmudged, this, &ProjectManagementUI::markDirty);
    // An empty submenu would open on nothing: greyed, it says why.
    updateRecentMenuState();
}

void ProjectManagementUI::updateRecentMenuState()
{
    QAction *submenu = mRecentMenu->menuAction();
    const bool empty = mRecentMenu->actions().isEmpty();
    submenu->setEnabled(!empty);
    submenu->setToolTip(empty ? tr("No project has been opened or saved yet.") : QString());
}

ProjectManagementUI::~ProjectManagementUI() = default;

QStringList ProjectManagementUI::recentProjectFiles() const
{
    QStringList files;
    for (const QAction *entry : mRecentMenu->actions())
        files << entry->property(recentEntryFileProperty).toString();
    return files;
}

void ProjectManagementUI::setProjectFile(const QString &file)
{
    mProjectFile = file;
    Q_EMIT projectStateChanged();
}

void ProjectManagementUI::setDirty(bool dirty)
{
    mDirty = dirty;
    Q_EMIT projectStateChanged();
}

void ProjectManagementUI::restoreSettings()
{
    QSettings settings;
    const bool storedDirty = settings.value(projectDirtyKey, mDirty).toBool();
    const QString storedFile = settings.value(projectFileKey, mProjectFile).toString();
    const QFileInfo stored(storedFile);
    // The working project outlives the run, and so do its unsaved changes.
    // Without its file it is an unnamed project; changes that were never
    // saved are in no file at all, so they keep asking before they are lost.
    if (!storedFile.isEmpty() && stored.exists()) {
        mProjectFile = stored.canonicalFilePath();
        setDirty(false);
        if (storedDirty)
            setDirty(true);
    } else if (storedDirty) {
        setDirty(true);
    }
    mProjectPath = QDir(settings.value(recentlyUsedPathKey, mProjectPath.absolutePath()).toString());
    mDddExportDir = QDir(settings.value(dddExportPathKey, mDddExportDir.absolutePath()).toString());
    for (const QString &file : Tebik::readRecentFiles(settings, recentProjectsKey))
        addRecentProject(QFileInfo(file), true);
    mSettingsRestored = true;
}

void ProjectManagementUI::storeSettings()
{
    if (!mSettingsRestored)
        return;
    QSettings settings;
    settings.setValue(projectFileKey, mProjectFile);
    settings.setValue(recentlyUsedPathKey, mProjectPath.absolutePath());
    settings.setValue(projectDirtyKey, mDirty);
    settings.setValue(dddExportPathKey, mDddExportDir.absolutePath());
    Tebik::writeRecentFiles(settings, recentProjectsKey, recentProjectFiles());
}

QAction *ProjectManagementUI::findRecentEntry(const QString &canonicalPath) const
{
    for (QAction *entry : mRecentMenu->actions()) {
        if (entry->property(recentEntryFileProperty).toString() == canonicalPath)
            return entry;
    }
    return nullptr;
}

void ProjectManagementUI::addRecentProject(const QFileInfo &file, bool append)
{
    if (!file.exists())
        return;
    const QString canonical = file.canonicalFilePath();
    const QStringList order = Tebik::withRecentFile(recentProjectFiles(), canonical, append);

    QAction *entry = findRecentEntry(canonical);
    if (!entry) {
        entry = new QAction(tr("%1 [%2]").arg(file.fileName(), QFileInfo(canonical).canonicalPath()), mRecentMenu);
        entry->setProperty(recentEntryFileProperty, canonical);
        connect(entry, &QAction::triggered, this, [this, entry] { onRecentProjectTriggered(entry); });
    }
    QList<QAction *> entries = mRecentMenu->actions();
    if (!entries.contains(entry))
        entries.append(entry);
    for (QAction *a : entries)
        mRecentMenu->removeAction(a);
    for (const QString &path : order) {
        for (QAction *a : entries) {
            if (a->property(recentEntryFileProperty).toString() == path) {
                mRecentMenu->addAction(a);
                break;
            }
        }
    }
    for (QAction *a : entries) {
        if (!mRecentMenu->actions().contains(a))
            a->deleteLater();
    }
    updateRecentMenuState();
}

bool ProjectManagementUI::saveAndWait(const std::function<bool(std::function<void(bool)>)> &start)
{
    // The model may hold the save back until the working preset's FIRs are
    // designed; whatever replaces the project must wait for the outcome, or a
    // failed save would still throw the unsaved work away.
    struct Outcome
    {
        int result = -1;
        QPointer<QEventLoop> loop;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool started = start([outcome](bool ok) {
        outcome->result = ok ? 1 : 0;
        if (outcome->loop)
            outcome->loop->quit();
    });
    if (!started)
        return false;
    if (outcome->result < 0) {
        QEventLoop loop;
        outcome->loop = &loop;
        loop.exec();
    }
    return outcome->result == 1;
}

bool ProjectManagementUI::askSaveCurrentProject()
{
    const QString text = hasProjectFile()
                             ? Tebik::lastWordsKeptTogether(
                                 tr("What would you like to do with the current project \"%1\"?").arg(projectName()))
                             : tr("What would you like to do with the current application state?");
    QMessageBox box(QMessageBox::Question, tr("Save current project?"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, mParentWindow);
    box.setTextFormat(Qt::PlainText);
    QAbstractButton *answer = Tebik::Prompt::instance().exec(box);
    if (answer == box.button(QMessageBox::Cancel))
        return false;
    if (answer != box.button(QMessageBox::Save))
        return true;
    if (hasProjectFile()) {
        return saveAndWait([this](std::function<void(bool)> done) {
            startSave(std::move(done));
            return true;
        });
    }
    return saveAndWait([this](std::function<void(bool)> done) { return startSaveAs(std::move(done)); });
}

bool ProjectManagementUI::newProject(const std::function<void()> &madeFor)
{
    if (mDirty && !askSaveCurrentProject())
        return false;
    // The change the new project is made for marks the project it changes;
    // the flag is cleared once the project is new, not before.
    if (madeFor)
        madeFor();
    mModel->clearProject();
    mProjectFile.clear();
    mDirty = false;
    Q_EMIT projectStateChanged();
    storeSettings();
    // A new project over a new project looks the same as before.
    if (!madeFor)
        Q_EMIT statusMessage(tr("Started a new, unnamed project."));
    return true;
}

void ProjectManagementUI::loadProject()
{
    if (mDirty && !askSaveCurrentProject())
        return;
    const QString path = Tebik::Prompt::instance().getOpenFileName(mParentWindow, tr("Load Project"),
                                                                    mProjectPath.absolutePath(), projectFileFilter());
    if (!path.isEmpty() && openProject(path) == Opened) {
        addRecentProject(QFileInfo(mProjectFile));
        storeSettings();
    }
}

void ProjectManagementUI::showOpenError(const QString &title, const QString &text, Qt::TextFormat format)
{
    Tebik::Prompt::instance().critical(mParentWindow, title, text, format);
}

int ProjectManagementUI::openProject(const QString &path)
{
    mProjectPath = QDir(path);
    const Tebil::ProjectFileInfo info = Tebil::DbManager::probeProjectFile(mModel->configRepo(), path);
    const QString errorTitle = tr("Error Opening Project");
    switch (info.status) {
    case Tebil::DbManager::Okay:
        break;
    case Tebil::DbManager::DemoVersion: {
        QMessageBox box(QMessageBox::Warning, tr("Importing Demo File"),
                        tr("It seems that this project was created with a demo version of this software. Importing "
                           "it may cause unexpected behaviour. Shall I go on?"),
                        QMessageBox::Ok | QMessageBox::Cancel, mParentWindow);
        box.setDefaultButton(QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        if (Tebik::Prompt::instance().exec(box) != box.button(QMessageBox::Ok))
            return Declined;
        break;
    }
    case Tebil::DbManager::InvalidPresets:
        showOpenError(errorTitle, tr("The format of the selected project file \"%1\" cannot be fully understood.")
                                      .arg(path));
        return Failed;
    case Tebil::DbManager::CannotOpen:
        showOpenError(errorTitle, tr("The selected project file \"%1\" could not be read.").arg(path));
        return Failed;
    case Tebil::DbManager::NewerVersion: {
        // Rich text for the list; the path comes from outside and is escaped.
        const QString escaped = path.toHtmlEscaped();
        showOpenError(errorTitle,
                      tr("The selected project file \"%1\" stems from a newer version of this software and cannot be "
                         "opened by this version.<ul><li>File version of \"%1\": %2</li><li>File version supported "
                         "by this software: %3</li></ul>")
                          .arg(escaped)
                          .arg(info.fileVersion)
                          .arg(Tebil::DbManager::currentFileVersion),
                      Qt::RichText);
        return Failed;
    }
    case Tebil::DbManager::InvalidMeasurements:
        showOpenError(errorTitle,
                      tr("The project \"%1\" contains invalid measurement data and cannot be read by this application "
                         "version.")
                          .arg(path));
        return Failed;
    default:
        showOpenError(errorTitle,
                      tr("The selected project file \"%1\" is not in a format understood by this application version.")
                          .arg(path));
        return Failed;
    }

    if (isVendorWithoutModels(info.vendorId) && info.modelId != 0xFFFF) {
        showOpenError(tr("Model Not Supported"),
                      tr("This software version does not support the vendor/model assigned to this project. However, "
                         "you may choose to <i>import presets</i> instead."),
                      Qt::RichText);
        return Failed;
    }

    if (!mModel->loadProject(path)) {
        showOpenError(tr("Error opening project"),
                      tr("Sorry, but the selected project file \"%1\" could not be opened.").arg(path));
        return Failed;
    }
    mProjectFile = QFileInfo(mProjectPath.absolutePath()).absoluteFilePath();
    qInfo() << "Opened Project. projectPath:" << mProjectFile;
    // The bar told of the project before; what it says now is the one opened.
    Q_EMIT statusMessage(tr("Opened the project \"%1\".").arg(QDir::toNativeSeparators(mProjectFile)));
    if (mModel->finishProjectLoad()) {
        Tebik::Prompt::instance().warning(
            mParentWindow, tr("Presets are Auto-Repaired"),
            tr("Some of the Presets in this Project were adapted to the current format. They were probably "
               "generated by an older software version. Please verify that all of the settings are as desired!"));
        setDirty(false);
        setDirty(true);
        storeSettings();
    } else {
        setDirty(false);
    }
    return Opened;
}

void ProjectManagementUI::openProjectFile(const QString &path, bool detach)
{
    if (mDirty && !askSaveCurrentProject())
        return;
    if (openProject(path) != Opened)
        return;
    if (detach)
        setProjectFile(QString());
    else
        addRecentProject(QFileInfo(mProjectFile));
    storeSettings();
}

void ProjectManagementUI::onRecentProjectTriggered(QAction *entry)
{
    if (mDirty && !askSaveCurrentProject())
        return;
    const QString file = entry->property(recentEntryFileProperty).toString();
    switch (openProject(file)) {
    case Opened:
        addRecentProject(QFileInfo(file));
        break;
    case Failed:
        mRecentMenu->removeAction(entry);
        entry->deleteLater();
        updateRecentMenuState();
        break;
    default:
        break;
    }
}

void ProjectManagementUI::startSave(std::function<void(bool)> outcome)
{
    QPointer<ProjectManagementUI> self(this);
    mModel->saveProjectAs(
        mProjectFile,
        [self, outcome] {
            if (self)
                self->onProjectSaved();
            if (outcome)
                outcome(true);
        },
        [self, outcome] {
            if (self)
                self->onProjectSaveFailed();
            if (outcome)
                outcome(false);
        });
}

bool ProjectManagementUI::startSaveAs(std::function<void(bool)> outcome)
{
    const QString name = getSaveFileNameWithSuffix(mParentWindow, tr("Save Project"), mProjectPath.absolutePath(),
                                                   projectFileFilter());
    if (name.isEmpty())
        return false;
    mProjectPath = QDir(name);
    QPointer<ProjectManagementUI> self(this);
    mModel->saveProjectAs(
        name,
        [self, name, outcome] {
            if (self)
                self->onProjectSavedAs(name);
            if (outcome)
                outcome(true);
        },
        [self, name, outcome] {
            if (self)
                self->onProjectSaveAsFailed(name);
            if (outcome)
                outcome(false);
        });
    return true;
}

void ProjectManagementUI::saveProject()
{
    // An unnamed project has no file to save to: it asks for one, as Save Project as... does.
    if (mProjectFile.isEmpty())
        startSaveAs(nullptr);
    else
        startSave(nullptr);
}

void ProjectManagementUI::saveProjectAs()
{
    startSaveAs(nullptr);
}

void ProjectManagementUI::onProjectSaved()
{
    qInfo() << "Saved Project" << mProjectFile;
    setDirty(false);
    storeSettings();
}

void ProjectManagementUI::onProjectSaveFailed()
{
    qWarning() << "Failed to save project to" << mProjectFile;
    Tebik::Prompt::instance().critical(mParentWindow, tr("Error saving project"),
                                       tr("Sorry, but the project \"%1\" could not be saved.").arg(mProjectFile));
    setProjectFile(QString());
    storeSettings();
}

void ProjectManagementUI::onProjectSavedAs(const QString &path)
{
    qInfo() << "Saved Project as" << path;
    mProjectFile = QFileInfo(path).absoluteFilePath();
    setDirty(false);
    addRecentProject(QFileInfo(path));
    storeSettings();
}

void ProjectManagementUI::onProjectSaveAsFailed(const QString &path)
{
    qWarning() << "Failed to save project" << path;
    Tebik::Prompt::instance().critical(
        mParentWindow, tr("Error saving project"),
        tr("Sorry, but the selected project file \"%1\" could not be written.").arg(path));
    storeSettings();
}

void ProjectManagementUI::importPresets()
{
    QString start = mProjectPath.absolutePath();
    if (!QFileInfo(start).isDir())
        start = QFileInfo(start).absolutePath();
    PresetImportDialog dialog(mModel->configRepo(), mModel->deviceTypeId(), start, mParentWindow);
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted)
        return;
    const QString file = dialog.selectedFile();
    if (file.isEmpty())
        return;
    // The browser can accept on its own (double click, Enter) while its
    // import button is off; only a project the dialog could list is imported.
    if (!dialog.canImport()) {
        qWarning() << "Not importing from" << file << ": nothing importable selected";
        return;
    }
    mProjectPath = QDir(file);
    const QSet<int> ids = dialog.selectedPresetIds();
    qInfo() << "Importing from" << file << ": Presets" << ids;
    mModel->importPresets(dialog.sourceProject(), ids);
    storeSettings();
}

void ProjectManagementUI::exportDdd()
{
    const QString name = projectName();
    const QString proposal = name.isEmpty() ? mDddExportDir.absolutePath() : mDddExportDir.filePath(name);
    const QString path = getSaveFileNameWithSuffix(mParentWindow, tr("Export Device Definition Data (DDD)"), proposal, dddFileFilter());
    if (path.isEmpty())
        return;
    mDddExportDir = QFileInfo(path).absoluteDir();
    QPointer<ProjectManagementUI> self(this);
    mModel->exportProject(path, [self, path](int result) {
        if (self)
            self->onDddExported(path, result);
    });
}

void ProjectManagementUI::onDddExported(const QString &path, int result)
{
    const QString ddd = dddFileSuffix.toUpper();
    if (result == 0) {
        qInfo() << "Exported project to" << path;
        Q_EMIT statusMessage(tr("Exported the %1 to \"%2\".").arg(ddd, QDir::toNativeSeparators(path)));
    } else if (result == 1) {
        qInfo() << "Failed to overwrite DDD" << path;
        Tebik::Prompt::instance().critical(
            mParentWindow, tr("Error Overwriting %1").arg(ddd),
            tr("Failed to write to the given filename. Are you trying to overwrite a file which is currently in use?"));
    } else {
        qWarning() << "Failed to export DDD" << path;
        Tebik::Prompt::instance().critical(mParentWindow, tr("Error Exporting %1").arg(ddd),
                                           tr("Something went wrong when trying to write the %1.").arg(ddd));
    }
}

bool ProjectManagementUI::changeDeviceType(int deviceTypeId)
{
    const bool convertible = mModel->canConvertTo(deviceTypeId);
    QMessageBox box(mParentWindow);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(tr("Changing Device Type"));
    box.setText(convertible ? tr("Should I convert the Presets in the current Project to the new device type?")
                            : tr("The current Project cannot be converted to this device type."));
    QPushButton *convert = box.addButton(tr("Convert to new device type"), QMessageBox::AcceptRole);
    QPushButton *startNew = box.addButton(tr("Start a new Project"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    convert->setVisible(convertible);
    QAbstractButton *answer = Tebik::Prompt::instance().exec(box);
    if (convertible && answer == convert) {
        qInfo() << "Picked convert to" << QStringLiteral("0x%1").arg(deviceTypeId, 0, 16);
        mModel->switchDeviceType(deviceTypeId);
        return true;
    }
    if (answer != startNew)
        return false;
    return newProject([this, deviceTypeId] { mModel->switchDeviceType(deviceTypeId); });
}

QString ProjectManagementUI::projectName() const
{
    if (mProjectFile.isEmpty())
        return QString();
    QString name = QFileInfo(mProjectFile).fileName();
    if (name.endsWith(projectFileSuffix))
        name.chop(projectFileSuffix.size() + 1);
    return name;
}

void ProjectManagementUI::markDirty()
{
    if (mDirty)
        return;
    setDirty(true);
    storeSettings();
}

void ProjectManagementUI::markClean()
{
    if (!mDirty)
        return;
    setDirty(false);
    storeSettings();
}
