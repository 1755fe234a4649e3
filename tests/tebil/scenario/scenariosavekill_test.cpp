// A scenario project written by writeProject survives a kill of the writer at
// any instant: on disk there is the old project or the new one, whole, and a
// project saved under a new name is there whole or not at all.
#include "scenariodbfixture.h"
#include "sqlexec.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include "killsave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;

namespace {

//! The scenario's name in version n: the number, then 64 KB of text, so a save writes many pages.
QString versionName(int n)
{
    return QStringLiteral("v%1 ").arg(n) + QString(1 << 16, QChar(QLatin1Char('a' + n % 26)));
}

class ScenarioSaveKill : public ::testing::Test
{
protected:
    ScenarioSaveKill()
    {
        QStandardPaths::setTestModeEnabled(true);
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&ScenarioDbTest::repository(),
                                                                       QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    //! Saves version after version to name in the child's folder; with fresh, each save makes a new file.
    void saveUntilKilled(const QString &name, bool fresh)
    {
        if (ZuvTest::killSaveChildDir().isEmpty())
            GTEST_SKIP();
        ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
        const QString path = QDir(ZuvTest::killSaveChildDir()).filePath(name);
        ZuvTest::saveUntilKilled([&](int n) {
            TestSql::exec(manager->database(), QStringLiteral("UPDATE scenario SET name = ?;"), {versionName(n)});
            if (fresh)
                QFile::remove(path);
            if (!manager->writeProject(path))
                std::abort();
        });
    }

    //! The file passes SQLite's check, opens as a project and holds one version throughout.
    void expectWholeVersion(const QString &path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killcheck"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check;")));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killcheck"));

        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, path);
        ASSERT_TRUE(ScenarioDbManager::isUsableState(probe->fileState())) << probe->fileState();
        QSqlQuery query(probe->database());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT name FROM scenario;")));
        ASSERT_TRUE(query.next());
        const QString name = query.value(0).toString();
        ASSERT_TRUE(name.startsWith(QLatin1Char('v')));
        EXPECT_TRUE(name == versionName(name.section(QLatin1Char(' '), 0, 0).mid(1).toInt()));
    }

    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

} // namespace

TEST_F(ScenarioSaveKill, DISABLED_ChildReplaces)
{
    saveUntilKilled(QStringLiteral("project.tvp"), false);
}

TEST_F(ScenarioSaveKill, DISABLED_ChildCreates)
{
    saveUntilKilled(QStringLiteral("project.tvp"), true);
}

TEST_F(ScenarioSaveKill, ReplacedProjectIsTheOldOrTheNewOneWhole)
{
    ZuvTest::KillSaveRun run;
    run.run(QStringLiteral("ScenarioSaveKill.DISABLED_ChildReplaces"), {8, 203, 200},
            [&](int) { expectWholeVersion(run.filePath(QStringLiteral("project.tvp"))); });
}

TEST_F(ScenarioSaveKill, ProjectSavedUnderANewNameIsWholeOrAbsent)
{
    ZuvTest::KillSaveRun run;
    run.run(QStringLiteral("ScenarioSaveKill.DISABLED_ChildCreates"), {8, 204, 200}, [&](int) {
        const QString path = run.filePath(QStringLiteral("project.tvp"));
        if (QFile::exists(path))
            expectWholeVersion(path);
    });
}
