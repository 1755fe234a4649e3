#pragma once

#include "zuv/tools/rescuepointsmodel.h"

#include <QString>

#include <memory>

class QFile;
class QWidget;

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {
class BrandMapSource;
class DbManager;
class ScenarioConfiguration;
class ScenarioDbManager;
struct ScenarioDbManagerDeleter;
} // namespace Tebil

// A start that dies while a working database opens, or while the window that
// loads it is made, would die again on every later start. Each risky stage is
// bracketed by a marker file; a marker left behind lets the next start offer
// a reset. A reset never deletes: the working database moves into "rescue",
// where it becomes a rescue point.
namespace Zuv {

//! Marker suffixes: the Designer side and the array-designer side.
extern const QString designerMarker;
extern const QString dadMarker;

//! "STARTUP" + \a suffix in the application-data directory, neither opened
//! nor created.
std::unique_ptr<QFile> startupMarkerFile(const QString &suffix);
bool startupMarkerExists(const QString &suffix);
//! Creates an empty marker (or empties an existing one); errors are ignored.
void createStartupMarker(const QString &suffix);
void removeStartupMarker(const QString &suffix);

//! The Designer's and the array designer's working databases.
QString designerWorkingDatabasePath();
QString scenarioWorkingDatabasePath();

/*!
 * Moves the database at \a path, with its journal, write-ahead log and
 * shared-memory files, into the rescue directory as "<prefix>-<local time
 * yyyy-MM-ddTHH_mm_ss>". When that second is taken the next free second is
 * used, so no rescue point is overwritten and every name keeps its time
 * form. True when everything moved or there was nothing to move.
 */
bool moveAsideToRescue(const QString &path, const QString &prefix);

//! Moves "project" aside and forgets the Designer's project file and dirty
//! flag; false when the database stayed in place.
bool resetDesignerWorkingState();
//! Moves "scenario" aside and forgets the array designer's project file and
//! dirty flag (settings group "system"); false when the database stayed.
bool resetDadWorkingState();

//! The start-up problem questions; only "Reset" resets.
void askDesignerStartupReset(QWidget *parent);
void askDadStartupReset(QWidget *parent);

/*!
 * Opens the Designer working database under the guard: a marker left behind
 * asks first; a database this version cannot read is moved aside and a fresh
 * one opened. The "dev" marker stays until the main window is complete.
 */
std::unique_ptr<Tebil::DbManager> openDesignerDatabase(QWidget *parent, const Tebik::DeviceConfigRepo *repository,
                                                       const Tebil::BrandMapSource *brandMapSource);

/*!
 * Creates the array designer's working database manager and checks it: a
 * scenario this version cannot use (any file state but Okay, Demo and
 * InconsistentPreset) is moved aside as a rescue point, said so, and a fresh
 * one created. The caller brackets this with the "sce" marker.
 */
std::unique_ptr<Tebil::ScenarioDbManager, Tebil::ScenarioDbManagerDeleter>
openScenarioDatabase(QWidget *parent, const Tebil::ScenarioConfiguration &configuration);

//! A working database that can be neither read nor moved aside: says so,
//! naming the file, and ends the program without touching it.
[[noreturn]] void abortOnUnmovableWorkingDatabase(QWidget *parent, const QString &path);

} // namespace Zuv
