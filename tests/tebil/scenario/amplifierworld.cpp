#include "amplifierworld.h"


#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/userpresetdescription.h"

#include "tebik/binpreset/binpresetregistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

namespace AmplifierWorld {

const Tebil::DCRUniversal &World::repository()
{
    static Tebil::DCRUniversal *repo = [] {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDeveloperPresetDescriptions();
        Tebil::registerUserPresetDescription();
        // The binary mappers are looked up when converting, so the registrations stay.
        return new Tebil::DCRUniversal();
    }();
    return *repo;
}

World::World()
{
    QStandardPaths::setTestModeEnabled(true);
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library", "speaker_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    configuration = std::make_unique<Tebil::ScenarioConfiguration>(
        &repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
        QDir(installation.path()).filePath(QStringLiteral("speaker_library")));
    manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    devices = manager->devicesModel();
}

World::~World() = default;

int World::insertDevice(int category, const QString &name, const QVariantMap &dsp)
{
    QSqlQuery query(manager->database());
    QVariant dspId;
    if (!dsp.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < dsp.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("INSERT INTO dsp (%1) VALUES (%2);")
                          .arg(dsp.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QVariant &value : dsp)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        dspId = query.lastInsertId();
    }
    query.prepare(QStringLiteral("INSERT INTO device (category, name, dsp_id) VALUES (?, ?, ?);"));
    query.addBindValue(category);
    query.addBindValue(name);
    query.addBindValue(dspId);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return query.lastInsertId().toInt();
}

Tebil::DeviceObject *World::addDevice(int category, const QString &name, const QVariantMap &dsp)
{
    const int id = insertDevice(category, name, dsp);
    devices->reload();
    return devices->deviceObjectAt(devices->rowOfId(id));
}

QSqlRecord World::deviceRecord(int id) const
{
    QSqlQuery query(manager->database());
    query.prepare(QStringLiteral("SELECT id, category, name, dsp_id, device_dab_id FROM device WHERE id=?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QSqlRecord();
    return query.record();
}

QVariant World::scalar(const QString &sql) const
{
    QSqlQuery query(manager->database());
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("<no row: %1>").arg(sql);
    return query.value(0);
}

bool World::waitForWrite(const std::function<bool()> &written)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (written())
            return true;
        QThread::msleep(5);
    }
    return written();
}

} // namespace AmplifierWorld
