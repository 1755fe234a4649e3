// Designer projects and definition data exports survive a kill of the writer
// at any instant: on disk there is the old file or the new one, whole, and a
// file written under a new name is there whole or not at all.
#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/dpreset.h"

#include "killsave.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sstream>

using Tebil::DbManager;

namespace {

// The registrations run before the repository is constructed, once, on the first call. The static
// owns the object, so the returned reference stays valid for managers created later in the
// process.
const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

struct SaveKind
{
    // Serves as the test name suffix and as the key by which the child process finds its kind, so
    // it must be unique and consist of letters, digits or underscores.
    const char *name;
    const char *file;
    //! The project is exported as definition data instead of saved.
    bool exportDdd;
    //! Each save goes to a file that is not there yet.
    bool fresh;
};

std::ostream &operator<<(std::ostream &out, const SaveKind &kind)
{
    return out << kind.name;
}

const SaveKind saveKinds[] = {
    {"ProjectReplaced", "project.hmxp", false, false},
    {"ProjectNew", "project.hmxp", false, true},
    {"DefinitionDataReplaced", "export.ddd", true, false},
    {"DefinitionDataNew", "export.ddd", true, true},
};

// Returns a pointer into the static table, or null for an unknown name, on which the child skips.
const SaveKind *kindNamed(const QString &name)
{
    for (const SaveKind &kind : saveKinds) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

QString versionName(int n)
{
    return QStringLiteral("v%1").arg(n);
}

bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

//! Version n of a measurement: 64 KB of SPK whose values carry n.
QByteArray measurement(int n)
{
    auto stream = std::make_shared<std::ostringstream>();
    {
        Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 8193), 1);
        writer.writeData(std::vector<std::complex<float>>(8193, {float(n), 0.5f}));
    }
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

//! Stamps version n into the working project: the model name, and a measurement.
void stampVersion(DbManager &manager, int n)
{
    // The name and the measurement are written by two statements but carry the same n. A saved
    // file with name v5 and the measurement of version 4 would thus reveal a mixture of two saves.
    // A failed statement aborts the process, so no half-stamped project gets saved.
    const QSqlDatabase db = manager.connection();
    if (!run(db, QStringLiteral("UPDATE project_settings SET model_name = ?;"), {versionName(n)})
        || !run(db,
                QStringLiteral("INSERT OR REPLACE INTO measurements(id, name, spk, offset_ms) VALUES (1, ?, ?, 0);"),
                {versionName(n), measurement(n)}))
        std::abort();
    // The UPDATE bypassed the settings object, which could otherwise go on answering with the
    // previous model name.
    manager.projectSettings()->clearCache();
}

class SaveKill : public ::testing::TestWithParam<SaveKind>
{
protected:
    // Accepts any version, provided the file is consistent in itself. It is first read as plain
    // SQLite and then opened through DbManager, which must report Okay. A definition data export
    // is checked by its signature instead of its measurement.
    void expectWholeVersion(const QString &path, const SaveKind &kind)
    {
        const QString connection = QStringLiteral("killcheck");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            // Read-only, so the check cannot alter the file or create a missing one: an absent
            // file fails at open().
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check;")));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT model_name FROM project_settings;")))
                << query.lastError().text().toStdString();
            ASSERT_TRUE(query.next());
            const QString name = query.value(0).toString();
            ASSERT_TRUE(name.startsWith(QLatin1Char('v'))) << name.toStdString();
            if (!kind.exportDdd) {
                ASSERT_TRUE(query.exec(QStringLiteral("SELECT name, spk FROM measurements WHERE id = 1;")));
                ASSERT_TRUE(query.next());
                EXPECT_EQ(query.value(0).toString(), name);
                // The expected blob is rebuilt from the name: "v12" gives 12, and measurement(12)
                // must match byte for byte. Comparing inside EXPECT_TRUE keeps a mismatch from
                // printing two 64 KB blobs.
                EXPECT_TRUE(query.value(1).toByteArray() == measurement(name.mid(1).toInt()));
            }
            // The query is finished, the database closed and both handles destroyed with the block
            // before removeDatabase(), which needs the connection to be unused.
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);

        const std::unique_ptr<DbManager> opened = DbManager::openReadOnly(&repository(), path);
        EXPECT_EQ(opened->projectStatus(), DbManager::Okay);
        if (kind.exportDdd) {
            EXPECT_TRUE(opened->checkDddSignature());
        }
    }
};

} // namespace

// Body of the writer process that gets killed. The DISABLED_ prefix keeps it out of normal runs,
// and if it is started without a directory or a known kind it skips.
TEST(SaveKillChild, DISABLED_Child)
{
    const SaveKind *kind = kindNamed(ZuvTest::killSaveChildKind());
    if (ZuvTest::killSaveChildDir().isEmpty() || !kind)
        GTEST_SKIP();
    // Declared before the manager, so on a normal exit the directory is removed only after the
    // project in it has been released.
    QTemporaryDir work;
    const std::unique_ptr<DbManager> manager =
        DbManager::createWorkingProject(&repository(), nullptr, work.filePath(QStringLiteral("project")));
    const QString path = QDir(ZuvTest::killSaveChildDir()).filePath(QString::fromLatin1(kind->file));
    ZuvTest::saveUntilKilled([&](int n) {
        stampVersion(*manager, n);
        // Removing the previous file makes every save create a new one. A kill between this line
        // and the end of the save may leave no file, which the parent accepts for fresh kinds
        // only.
        if (kind->fresh)
            QFile::remove(path);
        // The two calls report success differently: exportDdd() returns 0, save() returns true.
        const bool saved = kind->exportDdd ? manager->exportDdd(path, false, false, false) == 0 : manager->save(path);
        if (!saved)
            std::abort();
    });
}

TEST_P(SaveKill, FileIsTheOldOrTheNewOneWholeOrAbsentWhenNew)
{
    const SaveKind &kind = GetParam();
    ZuvTest::KillSaveRun run;
    const QString path = run.filePath(QString::fromLatin1(kind.file));
    run.run(QStringLiteral("SaveKillChild.DISABLED_Child"), {8, 203, 80, QString::fromLatin1(kind.name)}, [&](int) {
        // For the kinds that replace a file there is no such way out: a missing file goes on to
        // the check and fails there, since the old version should still be present.
        if (kind.fresh && !QFile::exists(path))
            return;
        expectWholeVersion(path, kind);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SaveKill, ::testing::ValuesIn(saveKinds),
                         [](const ::testing::TestParamInfo<SaveKind> &info) { return std::string(info.param.name); });
