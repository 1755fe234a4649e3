#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Tebil {

class LoudspeakerSystemObject;
class ScenarioDbManager;

/*!
 * What a change of the scenario means to the simulation. All flags false and
 * no system: a general change, after which the whole audio system is rebuilt.
 */
struct AudioChangeInfo
{
    //! The excitation spectrum or the system input voltage changed.
    bool inputSignal = false;
    //! The propagation environment changed, or every model was reloaded.
    bool environment = false;
    //! The receiver re-reads the input signal even when it looks unchanged.
    bool forceInputSignal = false;
    //! The loudspeaker system whose row changed; null when the change is not one system's.
    LoudspeakerSystemObject *system = nullptr;
};

bool operator==(const AudioChangeInfo &a, const AudioChangeInfo &b);

/*!
 * Reduces a scenario's fine-grained change signals to the changes that can
 * alter what the loudspeakers radiate. While the manager is inside a
 * transition or reloads its models the changes are held back as one pending
 * flag, and the end of the transition emits a single general change. Made by
 * the scenario database manager, as its child, before the simulation, so
 * its handler of the transition's end runs before the simulation's.
 */
class ScenarioSignalFilter : public QObject
{
    Q_OBJECT

public:
    explicit ScenarioSignalFilter(ScenarioDbManager *manager);
    ~ScenarioSignalFilter() override;

    ScenarioDbManager *manager() const { return mManager; }

Q_SIGNALS:
    void audioRelevantChange(Tebil::AudioChangeInfo info);

private:
    void onDeviceChanged(int row, const QString &field);
    void onScenarioValueChanged(const QString &column);
    void onTransitionFinished();
    void onModelsReloaded();
    void notifyGeneralChange();
    //! Follows the virtual-matrix preset of the presets model as it is now; its EQs shape every system's input.
    void watchVirtualMatrix();
    //! Emits unless a transition or a reload is open, then only remembers that something changed.
    void emitGuarded(const AudioChangeInfo &info);

    ScenarioDbManager *const mManager;
    bool mPending = false;
    QList<QMetaObject::Connection> mMatrixConnections;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::AudioChangeInfo)
