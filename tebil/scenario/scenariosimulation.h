#pragma once

#include "tebik/config/frequencygrid.h"

#include <QFuture>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QVector3D>

#include <functional>

namespace Tebil {

class AutoEqObject;
class LoudspeakerSystemObject;
class ScenarioDbManager;

namespace Dad {

//! The result of one automatic-EQ computation, both curves on grid.
struct AutoEqCurves
{
    //! The response at the listener object relative to its mean between 750 and 1500 Hz.
    QList<double> relativeResponse;
    //! The correction the automatic EQ should realise.
    QList<double> modelCurve;
    Tebik::FrequencyGrid grid{48000.0};
};

} // namespace Dad

namespace Dad {

//! Levels in dB at one point: flat, A-weighted and C-weighted, in this order.
struct BroadbandResponse
{
    double total = 0.0;
    double aWeighted = 0.0;
    double cWeighted = 0.0;
};

} // namespace Dad

/*!
 * What the objects of a scenario ask of the scenario's simulation. The
 * simulation library implements it and registers the factory through which
 * every scenario database manager makes its simulation objects; the scenario
 * library itself never links the simulation.
 */
class ScenarioSimulation : public QObject
{
    Q_OBJECT

public:
    explicit ScenarioSimulation(QObject *parent = nullptr);
    ~ScenarioSimulation() override;

    //! The relative response and model curve of the automatic EQ, computed on the global thread pool.
    virtual QFuture<Dad::AutoEqCurves> computeAutoEqCurves(AutoEqObject *autoEq) = 0;

    // What loudspeaker systems and listener positions ask of the current audio system.
    /*!
     * The systems that get signal from a source already associated with
     * another subsystem; only a build refused for that reason has any.
     */
    virtual QList<const LoudspeakerSystemObject *> conflictingSpeakers() const = 0;
    //! The broadband levels at a point of the scenario, computed on the global thread pool.
    virtual QFuture<Dad::BroadbandResponse> broadbandResponse(const QVector3D &position) = 0;

Q_SIGNALS:
    //! A new audio system was taken into use: results asked for before are stale.
    void audioSystemChanged();
};

/*!
 * Makes a manager's signal filter and simulation, each a child of the
 * manager; the filter is made first, so that it sees the scenario's changes
 * before the simulation does. Either may give null.
 */
struct ScenarioSimulationFactory
{
    std::function<QObject *(ScenarioDbManager *manager)> createSignalFilter;
    std::function<ScenarioSimulation *(ScenarioDbManager *manager)> createSimulation;
};

//! Installs the factory for managers made from now on; an empty one makes neither object.
void setScenarioSimulationFactory(const ScenarioSimulationFactory &factory);
const ScenarioSimulationFactory &scenarioSimulationFactory();

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::Dad::AutoEqCurves)
Q_DECLARE_METATYPE(Tebil::Dad::BroadbandResponse)
