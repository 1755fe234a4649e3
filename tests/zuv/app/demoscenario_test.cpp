// The array designer's demo scenario the build writes into the demo folder:
// it opens over the built-in speaker definitions with a line array, a beam
// column and audience areas, and its simulation gives levels in the audience.
#include "tebik/config/dcruniversal.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVector3D>

#include "waituntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class DemoScenario : public ::testing::Test
{
protected:
    DemoScenario()
    {
        // As the program does at start: the simulation among the libraries' services.
        Zuv::registerLinkedLibraries();
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        // The built-in speaker definitions compiled into the program.
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository, QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    const QDir folder{QStringLiteral(ZUV_DEMO_PROJECTS)};
    Tebil::DCRUniversal repository;
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

TEST_F(DemoScenario, OpensWithALineArrayABeamColumnAndAudienceAreasAndSimulates)
{
    const QString path = folder.filePath(QStringLiteral("demo-hall.tvp"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_EQ(manager->readiness(), Tebil::ScenarioDbManager::Ready);
    ASSERT_TRUE(manager->loadFrom(path));
    EXPECT_FALSE(manager->devicesModel()->hasMissingSpeakerDefinitions());
    EXPECT_FALSE(manager->devicesModel()->hasMissingDspDefinitions());

    QStringList systems;
    int beams = 0;
    Tebil::DevicesModel *devices = manager->devicesModel();
    for (int row = 0; row < devices->rowCount(); ++row) {
        Tebil::DeviceObject *device = devices->deviceObjectAt(row);
        ASSERT_TRUE(device) << row;
        // The virtual matrix is no speaker system.
        const QString system = device->value(QStringLiteral("ls.system_type")).toString();
        if (!system.isEmpty())
            systems << system;
        if (qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
            ++beams;
    }
    systems.sort();
    EXPECT_EQ(systems, (QStringList{"zuv.bc16.column", "zuv.la8.array"}));
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(manager->listenerObjectsModel()->rowCount(), 2);

    // In the stalls, in front of the main array, the simulation gives a real level once it has built the
    // audio system of the scenario.
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    // As the window's "Simulation" switch does.
    simulation->setActive(true);
    Tebil::Dad::BroadbandResponse levels;
    levels.total = std::numeric_limits<double>::lowest();
    ZuvTest::waitUntil(
        [&] {
            QFuture<Tebil::Dad::BroadbandResponse> future =
                manager->simulation()->broadbandResponse(QVector3D(8.0f, 0.0f, 1.2f));
            future.waitForFinished();
            if (future.resultCount() == 1)
                levels = future.result();
            return levels.total > std::numeric_limits<double>::lowest();
        },
        20000);
    EXPECT_TRUE(std::isfinite(levels.total));
    EXPECT_GT(levels.total, 40.0);
    EXPECT_LT(levels.total, 160.0);
}

TEST_F(DemoScenario, TheFirstLoadStartsInTheDemoFolder)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    QSettings().remove(QStringLiteral("system"));
    const Tebil::SystemProjectManager projects(manager.get(), folder);
    EXPECT_EQ(projects.recentlyUsedPath().absolutePath(), folder.absolutePath());
    const Tebil::SystemProjectManager missing(manager.get(), QDir(appData.filePath(QStringLiteral("none"))));
    EXPECT_NE(missing.recentlyUsedPath().absolutePath(), QDir(appData.filePath(QStringLiteral("none"))).absolutePath());
}

} // namespace
