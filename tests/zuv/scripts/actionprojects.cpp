#include "actionprojects.h"

#include "archivefixture.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace ActionProjects {

namespace {

//! The second-generation amplifier preset that encoder libraries hold.
std::unique_ptr<Tebik::DPreset> libraryPreset(const QString &name)
{
    std::unique_ptr<Tebik::DPreset> preset =
        Tebil::createDefaultPresetForType(&ArchiveFixture::repository(), amplifierType());
    preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), name, false);
    return preset;
}

void exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
    for (const QVariant &value : values)
        query.addBindValue(value);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

} // namespace

Tebik::DeviceSpecMini amplifierType()
{
    return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1});
}

Tebik::DeviceSpecMini librarySpec()
{
    return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(273), {2});
}

ScenarioContext::ScenarioContext()
    : configuration(std::make_unique<Tebil::ScenarioConfiguration>(&ArchiveFixture::repository(),
                                                                   QDir(appData.path()), QDir(installation.path())))
{
}

ScenarioContext::~ScenarioContext() = default;

void writeLibraryProject(const QString &path, const QString &description, const QStringList &presetNames)
{
    ScenarioContext context;
    Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::createWorkingDb(*context.configuration);
    exec(db->database(), QStringLiteral("UPDATE scenario SET description = ?"), {description});
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::Amplifier2;
    identity.vendorId = librarySpec().vendorId;
    identity.deviceTypeId = int(librarySpec().deviceTypeId);
    identity.modelId = librarySpec().modelIds.constFirst();
    for (const QString &name : presetNames)
        ASSERT_GT(db->presetsModel()->insertPreset(libraryPreset(name).get(), identity), 1) << name.toStdString();
    ASSERT_TRUE(db->writeProject(path));
}

void writeInitProject(const QString &path, int amplifiers)
{
    ScenarioContext context;
    Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::createWorkingDb(*context.configuration);
    for (int i = 0; i < amplifiers; ++i)
        ASSERT_GT(db->devicesModel()->addAmplifier2(176, 0x1000 + i, 1, 4, QStringLiteral("Amp %1").arg(i),
                                                    Tebik::PresetInfoList::Index()),
                  0);
    db->devicesModel()->reload();
    ASSERT_EQ(db->devicesModel()->devicesWithDsp().size(), amplifiers);
    ASSERT_TRUE(db->writeProject(path));
}

void makeTooNew(const QString &path)
{
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        exec(db, QStringLiteral("UPDATE scenario SET file_version = 9999, bw_compat_version = 9999"));
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace ActionProjects
