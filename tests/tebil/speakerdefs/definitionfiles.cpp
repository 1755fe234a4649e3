/*
 * Produces a definition file by building a throwaway project database, filling it with SQL and
 * exporting it. Settings and presets go in behind the manager's back, so its settings cache is
 * cleared and its models are reloaded before the export. With tamper, the exported file is then
 * opened as a plain SQLite database and one setting is changed.
 */
#include "definitionfiles.h"

#include "archivefixture.h"

#include "tebil/db/brandmapsource.h"
#include "tebik/config/dcruniversal.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace DefinitionFiles {

namespace {

class NoBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return {}; }
};

} // namespace

// A failed ASSERT returns from this function only; the calling test runs on and may find no file
// at path.
void writeDefinition(const QString &path, const Definition &definition, bool tamper)
{
    QTemporaryDir dir;
    NoBrands brands;
    {
        // The inner block ends the query and the manager before the brand source and the folder
        // they depend on.
        auto manager =
            Tebil::DbManager::createWorkingProject(&ArchiveFixture::repository(), &brands, dir.filePath("project"));
        QSqlQuery q(manager->connection());
        q.prepare(QStringLiteral("UPDATE project_settings SET device_type_id=?, vendor_id=?, model_id=?, "
                                 "model_name=?, revision=?, is_standalone=?"));
        q.addBindValue(definition.deviceType);
        q.addBindValue(definition.vendorId);
        q.addBindValue(definition.modelId);
        // The column may not be NULL, which a null text would bind as.
        q.addBindValue(definition.modelName.isNull() ? QStringLiteral("") : definition.modelName);
        q.addBindValue(definition.revision);
        q.addBindValue(definition.standalone ? 1 : 0);
        ASSERT_TRUE(q.exec());
        if (definition.fullUserSelectionMode) {
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE project_settings SET is_full_user_selection_mode=1")));
        }
        manager->projectSettings()->clearCache();
        int pos = 0;
        for (const QString &name : definition.presets) {
            q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)"));
            q.addBindValue(name);
            // The preset's own name makes every preset's tree different.
            const QByteArray xml = pos < definition.presetXml.size() ? definition.presetXml.at(pos)
                                                                     : ArchiveFixture::modulePresetXml(name);
            q.addBindValue(QString::fromUtf8(xml));
            // pos is both the index into presetXml and the stored position, so it advances last.
            // With two names and one XML, the second name gets the module preset.
            q.addBindValue(pos++);
            ASSERT_TRUE(q.exec());
        }
        manager->reloadModels();
        ASSERT_EQ(manager->exportDdd(path, false, true, false), 0);
    }
    if (tamper) {
        const QString connection = QStringLiteral("tamper-definition");
        {
            // The handle must go out of scope before removeDatabase, or Qt warns that the
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            // A revision of 1 becomes 11 while the rest of the file stays as exported.
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE project_settings SET revision = revision + 10")));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

} // namespace DefinitionFiles
