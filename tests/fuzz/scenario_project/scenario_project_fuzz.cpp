// A project file of the array designer: the bytes are judged by a read-only
// probe (file state, summary) and loaded into a working database, which must
// keep its previous scenario whenever the load fails. SQLite reads the
// project's path from memory (see memorydatabase.h).

#include "fuzzsupport.h"
#include "memorydatabase.h"

#include "tebik/config/dcruniversal.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Tebil;

namespace {

// Keeps one run fast; a real file's pages are of this order.
constexpr size_t kMaxFileSize = 256 * 1024;

int deviceCount(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM device;")) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::initGui();
    if (size > kMaxFileSize)
        return 0;
    static QTemporaryDir *dir = new QTemporaryDir;
    // Before any database opens: a connection reads attached files through the
    // file system it was opened with.
    static ZuvFuzz::MemoryDatabaseFile *file = new ZuvFuzz::MemoryDatabaseFile(dir->path(), QStringLiteral("fuzz.tvp"));
    // Made once and kept for the whole run, like the application's own database.
    static ScenarioConfiguration *configuration = [] {
        for (const char *folder : {"install/presetlib", "install/demo-projects", "install/power_amp_library", "data"})
            QDir(dir->path()).mkpath(QString::fromLatin1(folder));
        return new ScenarioConfiguration(&ZuvFuzz::repository(), QDir(dir->filePath(QStringLiteral("data"))),
                                         QDir(dir->filePath(QStringLiteral("install"))));
    }();
    static ScenarioDbManager *working = ScenarioDbManager::createWorkingDb(*configuration).release();

    const QString path = file->path();
    file->setContents(data, size);
    const int opensBefore = ZuvFuzz::MemoryDatabaseFile::opens();

    {
        const ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*working, path);
        probe->fileState();
        probe->summaryHtml();
        probe->fileVersion();
    }

    // A failed load leaves the working database as it was (checked below), so
    // it is reset only after a load that replaced it: resetting reloads every
    // model, which would otherwise cost more than most inputs.
    static bool replaced = true;
    if (replaced) {
        working->clearProject();
        working->scenario()->setName(QStringLiteral("Before"));
    }
    replaced = working->loadFrom(path);
    if (replaced) {
        // What was loaded is judged as the program judges an open project.
        ZuvFuzz::check(working->fileState() != ScenarioDbManager::NotOpen, "the working database stays open");
        // Whatever the file held, what was copied leaves the working database whole.
        ZuvFuzz::check(isAttachedDatabaseIntact(working->database(), QStringLiteral("main")),
                       "a loaded project leaves the working database whole");
    } else {
        ZuvFuzz::check(working->scenario()->name() == QLatin1String("Before"), "a failed load keeps the name");
        ZuvFuzz::check(deviceCount(working->database()) == 1, "a failed load keeps the devices");
        // Judging the unchanged previous scenario again would find nothing new.
        ZuvFuzz::check(working->database().isOpen(), "the working database stays open");
    }
    // A load leaves no transaction behind: another one can start.
    ZuvFuzz::check(working->database().transaction(), "no transaction left open");
    working->database().rollback();
    ZuvFuzz::check(ZuvFuzz::MemoryDatabaseFile::opens() >= opensBefore + 2, "the project was read from memory");
    return 0;
}
