#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/scenariosignalfilter.h"
#include "tebil/simulation/simulation.h"

#include "tebik/config/dcruniversal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>

namespace {

class ScenarioSimulationTest : public ::testing::Test
{
protected:
    ScenarioSimulationTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository, QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    Tebil::DCRUniversal repository;
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

TEST_F(ScenarioSimulationTest, EveryManagerMakesItsFilterAndThenItsSimulationAsChildren)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_EQ(manager->readiness(), Tebil::ScenarioDbManager::Ready);
    auto *filter = qobject_cast<Tebil::ScenarioSignalFilter *>(manager->signalFilter());
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(filter);
    ASSERT_TRUE(simulation);
    EXPECT_EQ(filter->parent(), manager.get());
    EXPECT_EQ(simulation->parent(), manager.get());
    EXPECT_EQ(filter->manager(), manager.get());
    EXPECT_EQ(simulation->manager(), manager.get());
    const QObjectList children = manager->children();
    EXPECT_LT(children.indexOf(filter), children.indexOf(simulation));
    EXPECT_EQ(manager->autoEqsModel()->simulation(), simulation);

    const QString path = QDir(installation.path()).filePath(QStringLiteral("empty.tvp"));
    ASSERT_TRUE(manager->writeProject(path));
    Tebil::ScenarioDbManagerPtr probe = Tebil::ScenarioDbManager::openReadOnly(*manager, path);
    EXPECT_TRUE(qobject_cast<Tebil::Simulation *>(probe->simulation()));
    EXPECT_NE(probe->simulation(), simulation);
}

TEST_F(ScenarioSimulationTest, AutomaticEqCurvesWithoutAResponseHoldTheSmallestNormalDouble)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    QFuture<Tebil::Dad::AutoEqCurves> future = manager->simulation()->computeAutoEqCurves(nullptr);
    future.waitForFinished();
    ASSERT_EQ(future.resultCount(), 1);
    const Tebil::Dad::AutoEqCurves curves = future.result();
    EXPECT_EQ(curves.grid.sampleRate, 48000.0);
    EXPECT_EQ(curves.grid.points, 8193u);
    ASSERT_EQ(curves.relativeResponse.size(), 8193);
    ASSERT_EQ(curves.modelCurve.size(), 8193);
    const double smallest = 2.2250738585072014e-308;
    EXPECT_EQ(smallest, std::numeric_limits<double>::min());
    for (int i = 0; i < 8193; ++i) {
        ASSERT_EQ(curves.relativeResponse.at(i), smallest) << i;
        ASSERT_EQ(curves.modelCurve.at(i), smallest) << i;
    }
}

TEST_F(ScenarioSimulationTest, WithoutABuiltSystemNothingConflictsAndLevelsAreTheLowestDouble)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    Tebil::ScenarioSimulation *simulation = manager->simulation();
    EXPECT_TRUE(simulation->conflictingSpeakers().isEmpty());
    QFuture<Tebil::Dad::BroadbandResponse> future = simulation->broadbandResponse(QVector3D(1.0f, 2.0f, 1.6f));
    future.waitForFinished();
    ASSERT_EQ(future.resultCount(), 1);
    const Tebil::Dad::BroadbandResponse levels = future.result();
    const double lowest = -1.7976931348623157e308;
    EXPECT_EQ(levels.total, lowest);
    EXPECT_EQ(levels.aWeighted, lowest);
    EXPECT_EQ(levels.cWeighted, lowest);
}

} // namespace
