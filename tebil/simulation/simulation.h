#pragma once

#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"

#include "tebik/dsp/audiosystemexcited.h"
#include "tebik/preset/octavebandset.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Tebik {
struct ExcitationSpectrum;
} // namespace Tebik

namespace Tebil {

struct AudioChangeInfo;
class LoudspeakerSystemObject;
class ScenarioDbManager;

/*!
 * The simulation of one scenario, owned by its database manager. It keeps
 * the scenario's current simulated sound system and rebuilds it on the
 * global thread pool 5 ms after the last sound-relevant change: every change
 * cancels the build in flight, empties the current system and restarts the
 * debounce, so only the newest build is ever adopted. Views learn of a new
 * system through audioSystemChanged(). Inside a transition of the manager a
 * rebuild waits for its end. All members are used from the GUI thread only.
 */
class Simulation : public ScenarioSimulation
{
    Q_OBJECT

public:
    using ExtendedSystem = AudioSystemRoutingBuilder::ExtendedSystem;
    using InputLevels = AudioSystemRoutingBuilder::InputLevels;
    using SpeakerFutures = QHash<LoudspeakerSystemObject *, QFuture<Tebik::AudioSystem::Speaker>>;

    //! The number of points of the automatic EQs' frequency grid at 48 kHz.
    static constexpr int autoEqGridPoints = 8193;
    //! The quiet time after the last change before a build starts.
    static constexpr int debounceMs = 5;

    Simulation(ScenarioDbManager *manager, QObject *parent);
    ~Simulation() override;

    ScenarioDbManager *manager() const { return mManager; }

    //! Switching rebuilds (or, switched off, only empties) and tells the views the input changed.
    void setActive(bool on);
    bool isActive() const { return mActive; }

    //! The band set of sound-pressure maps; views ask for new maps, nothing is rebuilt.
    void setFrequencyBand(Tebik::OctaveBandSet band);
    const Tebik::OctaveBandSet &frequencyBand() const { return mFrequencyBand; }

    /*!
     * The excited part of a complete audio system: the current one when it
     * is ready, the next adopted one while a build is due or running, and a
     * separately built one while the simulation is off (which leaves the
     * current system, the build in flight and the signals alone).
     */
    QFuture<Tebik::AudioSystemExcited> orderAudioSystem();

    /*!
     * The latency in seconds of the chain feeding input 0 of the system's
     * speaker, computed once per audio system; none for a system the current
     * audio system lacks.
     */
    std::optional<double> latencyOf(const QObject *system);

    //! Cancels the build in flight, empties the current system and, when on, starts the debounce.
    void rebuildAudioSystem();
    /*!
     * Adopts the scenario's excitation spectrum when it is another object
     * than the held one, or always with force; then rebuilds and emits
     * inputSignalChanged(). Throws Tebil::UnknownExcitationId, changing
     * nothing, for an id the repository does not know.
     */
    void updateInputSignal(bool force);

    //! The excitation spectrum as last adopted; null before one was.
    std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal() const { return mInputSignal; }
    //! The current audio system; empty while a build is due or running.
    const ExtendedSystem &audioSystem() const { return mAudioSystem; }
    //! A build is due (debounce) or running.
    bool isBuilding() const { return mAudioSystemWatcher->isRunning(); }

    /*!
     * Starts the build of a complete audio system of the systems and returns
     * its future at once: the speaker models on the global thread pool, the
     * DSPs of the amplifiers, beam systems and (with input DSP) the virtual
     * matrix here, then the routing builder. A system, amplifier, beam system
     * or virtual matrix deleted while the models compute gives an empty
     * system. GUI thread only.
     */
    QFuture<ExtendedSystem> buildExcitedAudioSystem(const QList<LoudspeakerSystemObject *> &systems,
                                                    bool withInputDsp, const InputLevels &levels);
    /*!
     * Starts the speaker model of every system that is not effectively
     * muted, in list order, and appends each future to waitList.
     */
    static SpeakerFutures startSpeakerModels(const QList<LoudspeakerSystemObject *> &systems,
                                             QList<QFuture<void>> &waitList);

    /*!
     * The curves of the automatic EQ on the 48 kHz grid, computed on the
     * global thread pool. Until the automatic-EQ computation is built, no
     * listener object has a response: both curves hold the smallest positive
     * normal double at every point.
     */
    QFuture<Dad::AutoEqCurves> computeAutoEqCurves(AutoEqObject *autoEq) override;

    //! The systems the current audio system's build refused for a shared amplifier channel.
    QList<const LoudspeakerSystemObject *> conflictingSpeakers() const override;
    /*!
     * Until the level requests are built the levels are those of a
     * simulation that is off: the most negative finite double three times.
     */
    QFuture<Dad::BroadbandResponse> broadbandResponse(const QVector3D &position) override;

Q_SIGNALS:
    void frequencyBandChanged();
    void inputSignalChanged();

private:
    void onAudioRelevantChange(const AudioChangeInfo &info);
    void onTransitionFinished();
    void onAudioSystemFinished();
    //! The debounce ran out: starts the build that the watched future waits for.
    void startBuild();
    //! updateInputSignal for a handler: an unknown excitation id is logged, the held spectrum kept.
    void updateInputSignalOrKeep(bool force);

    ScenarioDbManager *const mManager;
    bool mRebuildPending = false;
    std::shared_ptr<const Tebik::ExcitationSpectrum> mInputSignal;
    QTimer *mDebounceTimer;
    QFutureWatcher<ExtendedSystem> *mAudioSystemWatcher;
    ExtendedSystem mAudioSystem;
    QHash<const QObject *, double> mLatencyCache;
    bool mActive = false;
    Tebik::OctaveBandSet mFrequencyBand;
    //! Completes the watched future once the debounce has run out; unset when none waits.
    struct DebouncedBuild;
    std::shared_ptr<DebouncedBuild> mDebouncedBuild;
};

//! Makes every scenario database manager create its signal filter and simulation from this library.
void registerSimulationLibrary();

} // namespace Tebil
