#pragma once

#include "tebil/scenario/scenariosimulation.h"

namespace Tebil {

class ScenarioDbManager;

//! The simulation of one scenario, owned by its database manager.
class Simulation : public ScenarioSimulation
{
    Q_OBJECT

public:
    //! The number of points of the automatic EQs' frequency grid at 48 kHz.
    static constexpr int autoEqGridPoints = 8193;

    Simulation(ScenarioDbManager *manager, QObject *parent);
    ~Simulation() override;

    ScenarioDbManager *manager() const { return mManager; }

    /*!
     * The curves of the automatic EQ on the 48 kHz grid, computed on the
     * global thread pool. Until the audio system of the scenario is built
     * here, no listener object has a response: both curves hold the smallest
     * positive normal double at every point.
     */
    QFuture<Dad::AutoEqCurves> computeAutoEqCurves(AutoEqObject *autoEq) override;

    //! No build has refused systems yet: empty.
    QList<const LoudspeakerSystemObject *> conflictingSpeakers() const override;
    /*!
     * Until an audio system is built here the simulation is off: the levels
     * are the most negative finite double three times.
     */
    QFuture<Dad::BroadbandResponse> broadbandResponse(const QVector3D &position) override;

private:
    ScenarioDbManager *const mManager;
};

//! Makes every scenario database manager create its signal filter and simulation from this library.
void registerSimulationLibrary();

} // namespace Tebil
