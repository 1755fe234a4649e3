#pragma once

#include <QObject>

namespace Tebil {

class ScenarioDbManager;

/*!
 * Reduces a scenario's change signals to the changes that matter to the
 * simulation. Made by the scenario database manager, as its child, before
 * the simulation.
 */
class ScenarioSignalFilter : public QObject
{
    Q_OBJECT

public:
    explicit ScenarioSignalFilter(ScenarioDbManager *manager);
    ~ScenarioSignalFilter() override;

    ScenarioDbManager *manager() const { return mManager; }

private:
    ScenarioDbManager *const mManager;
};

} // namespace Tebil
