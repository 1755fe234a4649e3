/*
 * Keeps a broken working database from blocking every later start. The Designer path checks for a
 * marker from an earlier run, asks about a reset, writes a new marker and only then opens the
 * database; the scenario path opens and judges its database without touching a marker. Both share
 * moveAsideToRescue(), which renames the database and its side files under a free timestamped
 * name, and both forget the remembered project file only after that move succeeded. An unreadable
 * database is moved first, reported second and replaced third; if the move fails, the program ends
 * instead.
 */
#include "zuv/app/startupguard.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/prompt.h"
#include "tebil/db/dbmanager.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "zuv/app/productname.h"
#include "zuv/tools/rescuepointsmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtDebug>

#include <cstdlib>

namespace Zuv {

// The extern declarations in the header give these constants external linkage, which a
// namespace-scope const would otherwise lack. The values are part of file names on disk, here
// "STARTUPdev" and "STARTUPsce", so after changing one, a marker left by an earlier run is no
// longer found.
const QString designerMarker = QStringLiteral("dev");
const QString dadMarker = QStringLiteral("sce");

namespace {

// A reset twice in one second, or a clock set back, must not overwrite a
// rescue point; an hour of seconds is more than any real sequence of resets.
constexpr int maxRescueNameAttempts = 3600;

// These are free functions without a QObject's tr(), so the translation context is fixed here.
// Translations are looked up under exactly this context; renaming it leaves the texts
// untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("Zuv::StartupGuard", text);
}

// A name counts as taken even if only a side file of it is left. SQLite finds such files by name,
// so a database moved next to a stray one would be opened together with pages that are not its
// own.
bool nameTaken(const QString &target)
{
    if (QFileInfo::exists(target))
        return true;
    for (const QString &suffix : Sui::databaseSideFileSuffixes()) {
        if (QFileInfo::exists(target + suffix))
            return true;
    }
    return false;
}

void forgetProjectFile(QSettings &settings)
{
    // The keys are relative to the group open on the settings object: "projectFnam" for the
    // Designer, "system/projectFnam" once resetDadWorkingState() has entered its group.
    settings.remove(QStringLiteral("projectFnam"));
    settings.remove(QStringLiteral("isProjectDirty"));
}

} // namespace

std::unique_ptr<QFile> startupMarkerFile(const QString &suffix)
{
    return std::make_unique<QFile>(Tebik::appDataDir().absoluteFilePath(QStringLiteral("STARTUP") + suffix));
}

bool startupMarkerExists(const QString &suffix)
{
    return startupMarkerFile(suffix)->exists();
}

void createStartupMarker(const QString &suffix)
{
    std::unique_ptr<QFile> marker = startupMarkerFile(suffix);
    // Opening for writing is enough to create the file. Nothing is written, because
    // startupMarkerExists() looks only at whether it exists.
    if (marker->open(QIODevice::WriteOnly))
        marker->close();
}

void removeStartupMarker(const QString &suffix)
{
    // Removing a marker that is not there merely returns false, which is dropped.
    startupMarkerFile(suffix)->remove();
}

QString designerWorkingDatabasePath()
{
    return Tebil::DbManager::applicationProjectPath();
}

QString scenarioWorkingDatabasePath()
{
    return Tebik::appDataDir().absoluteFilePath(QStringLiteral("scenario"));
}

bool moveAsideToRescue(const QString &path, const QString &prefix)
{
    // Nothing to move counts as success, so the callers still clear their settings when the
    // database is missing.
    if (!QFileInfo::exists(path))
        return true;
    const QDir rescue = Tebik::appDataSubDir(QStringLiteral("rescue"));
    // The time is read once, so the loop steps through consecutive seconds from a fixed start. If
    // the names for 10_15_30 and 10_15_31 are taken, i = 2 gives 10_15_32. The loop ends at the
    // first free name.
    const QDateTime now = QDateTime::currentDateTime();
    QString target;
    for (int i = 0; i < maxRescueNameAttempts && target.isEmpty(); ++i) {
        const QString name =
            QStringLiteral("%1-%2").arg(prefix, now.addSecs(i).toString(rescuePointTimeFormat));
        const QString candidate = rescue.absoluteFilePath(name);
        if (!nameTaken(candidate))
            target = candidate;
    }
    // Reached only when all 3600 names, offsets 0 to 3599 seconds, are taken. Nothing has been
    // moved yet.
    if (target.isEmpty()) {
        qWarning() << "No free rescue name for" << QFileInfo(path).fileName() << "in" << rescue.absolutePath();
        return false;
    }
    qDebug() << "Moving" << QFileInfo(path).fileName() << "to" << target;
    // The database goes first: if this fails, the side files have not been touched and still lie
    // beside it. QFile::rename() does not overwrite an existing target but returns false.
    if (!QFile::rename(path, target)) {
        qWarning() << "Failed moving" << path << "to" << target;
        return false;
    }
    // Uncommitted or unmerged pages SQLite keeps beside the database go with
    // it: left behind, they would be replayed into the fresh database.
    bool moved = true;
    for (const QString &suffix : Sui::databaseSideFileSuffixes()) {
        const QString side = path + suffix;
        // The side file takes the database's new name plus its old suffix, since SQLite looks for
        // it under that name when the rescue point is opened. One failure does not end the loop,
        // so the remaining side files are still moved.
        if (QFileInfo::exists(side) && !QFile::rename(side, target + suffix)) {
            qWarning() << "Failed moving" << side << "to" << target + suffix;
            moved = false;
        }
    }
    return moved;
}

bool resetDesignerWorkingState()
{
    // The settings describe the project held in the working database. They are cleared only after
    // a successful move, so that a database still in use keeps its file name and dirty flag.
    const bool moved = moveAsideToRescue(designerWorkingDatabasePath(), designerRescuePrefix);
    if (moved) {
        QSettings settings;
        forgetProjectFile(settings);
    }
    return moved;
}

bool resetDadWorkingState()
{
    const bool moved = moveAsideToRescue(scenarioWorkingDatabasePath(), dadRescuePrefix);
    if (moved) {
        QSettings settings;
        // The group applies to this local object only and ends with it, so no endGroup() is
        // needed.
        settings.beginGroup(QStringLiteral("system"));
        forgetProjectFile(settings);
    }
    return moved;
}

namespace {

//! True when the user chose \a resetText.
bool askStartupReset(QWidget *parent, const QString &name, const QString &text, const QString &resetText)
{
    // The text still holds %1 and is filled with the name here, whereas resetText arrives
    // complete. NoButton leaves just the two buttons added below.
    QMessageBox box(QMessageBox::Critical, tr("%1 Startup Problem").arg(name), text.arg(name), QMessageBox::NoButton,
                    parent);
    // Enter chooses the reset, as it is the default button. The other button is the only one with
    // RejectRole, so Qt also uses it for Escape, and the comparison at the end then yields false.
    QPushButton *reset = box.addButton(resetText, QMessageBox::AcceptRole);
    box.addButton(tr("Retry Starting without Reset"), QMessageBox::RejectRole);
    box.setDefaultButton(reset);
    return Tebik::Prompt::instance().exec(box) == reset;
}

} // namespace

void askDesignerStartupReset(QWidget *parent)
{
    const bool reset = askStartupReset(
        parent, productDisplayName(),
        tr("It seems that %1 couldn't complete startup the last time. To solve this problem, it may be necessary to "
           "reset the application state. In this case, a rescue point is created which can help in restoring your "
           "work later."),
        tr("Reset Application State"));
    // A failed reset is only logged. The start goes on with the old database, and
    // openDesignerDatabase() still checks whether it can be read.
    if (reset && !resetDesignerWorkingState())
        qWarning() << "The Designer working database stays in place";
}

void askDadStartupReset(QWidget *parent)
{
    // Fetched once because it fills the title, the text and the button label.
    const QString name = dadDisplayName();
    const bool reset = askStartupReset(
        parent, name,
        tr("It seems that %1 couldn't complete startup the last time. To solve this problem, it may be necessary to "
           "reset its state. In this case, a rescue point is created which can help in restoring your work later."),
        tr("Reset %1 State").arg(name));
    if (reset && !resetDadWorkingState())
        qWarning() << "The scenario working database stays in place";
}

std::unique_ptr<Tebil::DbManager> openDesignerDatabase(QWidget *parent, const Tebik::DeviceConfigRepo *repository,
                                                       const Tebil::BrandMapSource *brandMapSource)
{
    // The check must come before createStartupMarker(), which would make it true on every start.
    // The question also comes before the database is opened, so a reset moves files this function
    // has not opened yet.
    if (startupMarkerExists(designerMarker))
        askDesignerStartupReset(parent);
    // Written before the risky open: if the process dies in there, the marker is what the next
    // start finds.
    createStartupMarker(designerMarker);
    std::unique_ptr<Tebil::DbManager> db = Tebil::DbManager::createWorkingProject(repository, brandMapSource);
    if (db->projectStatus() != Tebil::DbManager::Okay) {
        qDebug() << "Project DB couldn't be read...";
        // Destroys the manager before its files are renamed; the move must not happen under a
        // manager still working on them.
        db.reset();
        // Moved first, so the message never promises a rescue point that was
        // not made, and a newer version's file is never opened for writing.
        if (!resetDesignerWorkingState())
            abortOnUnmovableWorkingDatabase(parent, designerWorkingDatabasePath());
        Tebik::Prompt::instance().critical(
            parent, tr("%1 Application State Unreadable").arg(productDisplayName()),
            tr("The current application state cannot be read by this version. It is now reset. A rescue point is "
               "created that may allow restoring the old state with the proper application version."));
        // The unreadable file is out of the way by now, so this call no longer finds it under the
        // working path.
        db = Tebil::DbManager::createWorkingProject(repository, brandMapSource);
    }
    return db;
}

Tebil::ScenarioDbManagerPtr openScenarioDatabase(QWidget *parent, const Tebil::ScenarioConfiguration &configuration)
{
    // There are three outcomes. A usable state is returned at once; missing or incompatible
    // definitions bring a warning, but the same database is returned; anything else, including a
    // null manager, is moved to rescue and replaced.
    Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::createApplicationDb(configuration);
    // -1 stands for "no manager" and serves the log line below. Both tests check db first, so -1
    // is never taken for a real file state.
    const int state = db ? int(db->fileState()) : -1;
    if (db && Tebil::ScenarioDbManager::isUsableState(Tebil::ScenarioDbManager::FileState(state)))
        return db;
    // This version reads such a state; what it lacks are definitions the user can install. Resetting it
    // would throw the user's work away for a reason that is not true.
    if (db && (state == Tebil::ScenarioDbManager::RequiresMissingDefinitions
               || state == Tebil::ScenarioDbManager::BasedOnIncompatDefinitions)) {
        qDebug() << "Scenario DB opened with what it can: fileState" << state;
        const QString reason =
            state == Tebil::ScenarioDbManager::RequiresMissingDefinitions
                ? tr("The project requires device definitions which are currently not installed.")
                : tr("The project is based on device definitions that are incompatible to those installed in the "
                     "application.");
        Tebik::Prompt::instance().warning(
            parent, tr("%1 State Incomplete").arg(dadDisplayName()),
            reason + QLatin1Char(' ')
                + tr("Your work is kept; the devices concerned work only as far as the installed definitions "
                     "allow."));
        return db;
    }
    qDebug() << "Scenario DB couldn't be read: fileState" << state;
    // As in openDesignerDatabase(), the manager is gone before the files move. On a null pointer
    // this does nothing.
    db.reset();
    // As on the Designer side: moved first, so the message never promises a rescue point
    // that was not made, and a newer version's file is never written to.
    if (!resetDadWorkingState())
        abortOnUnmovableWorkingDatabase(parent, scenarioWorkingDatabasePath());
    const QString name = dadDisplayName();
    Tebik::Prompt::instance().critical(
        parent, tr("%1 State Unreadable").arg(name),
        tr("The current state of %1 cannot be read by this version. It is now reset. A rescue point is created that "
           "may allow restoring the old state with the proper application version.")
            .arg(name));
    return Tebil::ScenarioDbManager::createApplicationDb(configuration);
}

// Called when a reset reports failure, and the caller relies on it not returning: otherwise it
// would announce a rescue point and open the database again. On the Designer side the marker
// written before the open stays, so the next start asks about a reset.
void abortOnUnmovableWorkingDatabase(QWidget *parent, const QString &path)
{
    // The message must come before qFatal(), after which no dialog can be shown. The two-argument
    // arg() fills both places in one pass, so a "%2" inside the path is left as it is.
    Tebik::Prompt::instance().critical(
        parent, tr("%1 Application State Unreadable").arg(productDisplayName()),
        tr("The application state in \"%1\" can neither be read by this version nor be moved aside as a rescue "
           "point. It is left unchanged and %2 cannot start. Move the file away or use the proper application "
           "version.")
            .arg(QDir::toNativeSeparators(path), productDisplayName()));
    qFatal("Working database %s can be neither read nor moved aside", qUtf8Printable(path));
    // Keeps the [[noreturn]] promise of the declaration by itself, without relying on qFatal().
    std::abort();
}

} // namespace Zuv
