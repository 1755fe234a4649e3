// Arrival times of the built-in loudspeakers at listeners in front of them,
// from a working scenario over the built-in speaker definitions and its
// simulation: the sound of a box arrives when its distance says.
#include "tebik/config/dcruniversal.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/startup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVector3D>

#include "waituntil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class BuiltInArrivalTime : public ::testing::Test
{
protected:
    BuiltInArrivalTime()
    {
        Zuv::registerLinkedLibraries();
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository, QDir(appData.path()),
                                                                       QDir(installation.path()));
        manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    }

    Tebil::LoudspeakerSystemObject *add(const QString &systemId, double height)
    {
        Tebil::DevicesModel *devices = manager->devicesModel();
        if (devices->addSpeakerSystem(systemId, systemId) <= 0)
            return nullptr;
        Tebil::LoudspeakerSystemObject *system = devices->loudspeakerSystems().last();
        system->setValue(QStringLiteral("ls.pos_z"), height);
        return system;
    }

    //! The arrival time in seconds, once the simulation has built the scenario's audio system.
    double arrivalTime(Tebil::Simulation *simulation, Tebil::LoudspeakerSystemObject *system, const QVector3D &at)
    {
        double seconds = -1.0;
        ZuvTest::waitUntil(
            [&] {
                QFuture<double> future = simulation->arrivalTime(at, system);
                future.waitForFinished();
                if (future.isCanceled() || future.resultCount() == 0)
                    return false;
                seconds = future.result();
                return true;
            },
            20000);
        return seconds;
    }

    Tebil::DCRUniversal repository;
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
};

TEST_F(BuiltInArrivalTime, TheSubwooferArrivesWithTheLineArrayAsTheirDistancesSay)
{
    // The delay-alignment case: a line array flown at 4 m and a subwoofer on the floor below it.
    Tebil::LoudspeakerSystemObject *sub = add(QStringLiteral("zuv.sub18.single"), 0.0);
    Tebil::LoudspeakerSystemObject *line = add(QStringLiteral("zuv.la8.array"), 4.0);
    ASSERT_TRUE(sub && line);
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    simulation->setActive(true);
    const double c = 331.3 * std::sqrt(1.0 + 20.0 / 273.15);
    // Six elements of 0.23 m below a frame of 0.06 m.
    const QVector3D lineBottom = line->position() - QVector3D(0.0f, 0.0f, 0.06f + 6 * 0.23f);
    for (const float x : {8.0f, 16.0f}) {
        SCOPED_TRACE(x);
        const QVector3D listener(x, 0.0f, 1.2f);
        const double subArrival = arrivalTime(simulation, sub, listener);
        EXPECT_NEAR(subArrival, (sub->position() - listener).length() / c, 0.0005);
        // The line's sound comes from its elements, between the frame and the bottom element.
        const double lineArrival = arrivalTime(simulation, line, listener);
        EXPECT_GE(lineArrival, (lineBottom - listener).length() / c - 0.0005);
        EXPECT_LE(lineArrival, (line->position() - listener).length() / c + 0.0005);
    }
}

} // namespace
