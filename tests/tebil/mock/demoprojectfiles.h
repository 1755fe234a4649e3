#pragma once
// Developer project files for simulated demo devices, written by the project
// database itself and changed afterwards with plain SQL where a test needs a
// file the application would not write (old versions, broken presets).

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace DemoProjectFiles {

struct Project
{
    int deviceType = 140;
    QString demoName = QStringLiteral("DEMO");
    bool hasAnalog2 = true;
    bool hasAes = false;
    bool hasDante = true;
    QStringList presets{QStringLiteral("First"), QStringLiteral("Second")};
    QString modelName = QStringLiteral("Box");
    int modelId = 7;
};

inline bool execOn(const QString &path, const QString &sql)
{
    static int counter = 0;
    const QString name = QStringLiteral("demo-project-fixture-%1").arg(++counter);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok)
                ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

/*!
 * Writes the project to path through a working project in the same folder.
 * The presets are default presets of the project's own description.
 */
inline void writeProject(const Tebik::DeviceConfigRepo *repository, const QString &path, const Project &project)
{
    const QString working = path + QStringLiteral(".working");
    {
        auto db = Tebil::DbManager::createWorkingProject(repository, nullptr, working);
        ASSERT_TRUE(db);
        db->setDeviceTypeId(project.deviceType);
        db->projectSettings()->setValue(QStringLiteral("model_name"), project.modelName);
        db->projectSettings()->setValue(QStringLiteral("model_id"), project.modelId);
        db->demoDevices()->setDemoDevice(project.demoName, project.hasAnalog2, project.hasAes, project.hasDante);
        for (const QString &name : project.presets) {
            ASSERT_NE(db->presetDescription(), nullptr);
            Tebik::DPreset preset(db->presetDescription());
            preset.setConfigTypeId(Tebil::userPresetConfigTypeForDeviceType(project.deviceType));
            ASSERT_TRUE(db->presetModel()->addPreset(name, preset)) << name.toStdString();
        }
        ASSERT_TRUE(db->save(path));
    }
    QFile::remove(working);
}

inline void setFileVersion(const QString &path, int version)
{
    execOn(path, QStringLiteral("UPDATE project_settings SET file_version = %1").arg(version));
}

inline void breakPresets(const QString &path)
{
    execOn(path, QStringLiteral("UPDATE presets SET xml = 'not a preset'"));
}

} // namespace DemoProjectFiles
