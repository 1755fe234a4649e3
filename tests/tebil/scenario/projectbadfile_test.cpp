// Scenario projects (".tvp") opened by menu, drop or command line: a bad file
// is judged unusable (the window words the state as a message), loading it
// anyway leaves the open scenario as it was, and nothing is written.
#include "scenariodbfixture.h"
#include "sqlexec.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include "badfiles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using ZuvTest::BadFile;

namespace {

// Each parameter is one kind of bad file. The working database lives in temporary folders, so no
// installed data is needed.
class ProjectBadFile : public ::testing::TestWithParam<BadFile>
{
protected:
    ProjectBadFile()
    {
        // Makes QStandardPaths answer with test locations, keeping the user's real settings and
        // data out of reach.
        QStandardPaths::setTestModeEnabled(true);
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&ScenarioDbTest::repository(),
                                                                       QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    // A failed query or an empty table gives a null string, which cannot match an expected name.
    QString scenarioName(const ScenarioDbManager &manager) const
    {
        QSqlQuery query(manager.database());
        return query.exec(QStringLiteral("SELECT name FROM scenario;")) && query.next() ? query.value(0).toString()
                                                                                        : QString();
    }

    // The configuration is declared last and so destroyed first, before the two folders it points
    // to are removed.
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

} // namespace

TEST_P(ProjectBadFile, IsUnusableLoadsNothingAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    ScenarioDbManagerPtr working = ScenarioDbManager::createWorkingDb(*configuration);
    // Holds the bytes of a proper project, which outlive the temporary folder they were written in
    // and serve as raw material for the bad file.
    QByteArray valid;
    {
        QTemporaryDir dir;
        TestSql::exec(working->database(), QStringLiteral("UPDATE scenario SET name = 'Valid';"));
        // Puts a 300,000 character text into the project, so the sample is not just a near-empty
        // database.
        TestSql::exec(working->database(), QStringLiteral("INSERT INTO preset(id, name, xml) VALUES (2, 'Big', ?);"),
                      {QString(300000, QLatin1Char('x'))});
        const QString path = dir.filePath(QStringLiteral("valid.tvp"));
        ASSERT_TRUE(working->writeProject(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        valid = file.readAll();
        // Renamed after the project was written: the file says "Valid", the open scenario "Open".
        // Had any of the file's scenario been loaded, the name would give it away.
        TestSql::exec(working->database(), QStringLiteral("UPDATE scenario SET name = 'Open';"));
    }
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("project.tvp"), valid);
    // Taken before the file is first opened, so the comparison at the end covers both the probe
    // and the load.
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    {
        // The probe gets its own scope, so it is closed before the load and before the folder is
        // compared.
        const ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, folder.path());
        EXPECT_FALSE(ScenarioDbManager::isUsableState(probe->fileState())) << probe->fileState();
    }
    EXPECT_FALSE(working->loadFrom(folder.path()));
    EXPECT_EQ(scenarioName(*working), QStringLiteral("Open"));

    EXPECT_EQ(folder.snapshot(), before);
    // Limits how far peak memory may rise while the bad file is judged and loaded.
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProjectBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
