/*
 * Sets up temporary folders and a configuration over them, and moves test data between project
 * files and working databases. A test puts its rows into a project file first, with preset XML
 * from a new repository preset if it needs one, and then loads that file into a working database.
 * Single values can be read back with plain SQL. Failures in these helpers are recorded without
 * ending the test.
 */
#include "scenariomodelfixture.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace ScenarioDbTest {

ScenarioModelTest::ScenarioModelTest()
{
    // Comes before the configuration is built, so that standard paths looked up from then on lead
    // to the test locations.
    QStandardPaths::setTestModeEnabled(true);
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository(), QDir(appData.path()),
                                                                   QDir(installation.path()));
}

Tebil::ScenarioDbManagerPtr ScenarioModelTest::workingDbWith(const DbTest::TempDb &project)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    // A failed load is recorded, but the manager is returned all the same.
    EXPECT_TRUE(manager->loadFrom(project.path()));
    return manager;
}

QByteArray ScenarioModelTest::presetXml(int configType, const QString &name)
{
    std::unique_ptr<Tebik::DPreset> preset = repository().createOwnedPreset(configType);
    const Tebik::TIAddr nameAddress{QStringLiteral("device"), QStringLiteral("name")};
    // A preset type without this address keeps its XML as created, and the name is not used.
    if (preset->contains(nameAddress))
        preset->setValue(nameAddress, name);
    return Tebik::presetToXml(*preset);
}

void ScenarioModelTest::addPreset(const DbTest::TempDb &file, int id, const QString &name, const QByteArray &xml,
                                  const QVariant &specId)
{
    QSqlQuery query(file.db());
    query.prepare(QStringLiteral("INSERT INTO preset(id, name, xml, device_spec_id) VALUES (?, ?, ?, ?);"));
    query.addBindValue(id);
    query.addBindValue(name);
    query.addBindValue(xml);
    // A default QVariant is bound as NULL, which is how a row without a specification id is made.
    query.addBindValue(specId);
    if (!query.exec())
        ADD_FAILURE() << query.lastError().text().toStdString();
}

QVariant scalarOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // A failed query and an empty result both return a text holding the SQL, so a string
    // comparison that fails shows which query it was.
    if (!query.exec(sql) || !query.next())
        return QVariant(QStringLiteral("<no row: %1>").arg(sql));
    return query.value(0);
}

} // namespace ScenarioDbTest
