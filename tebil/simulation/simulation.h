#pragma once

#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/simulationkernels.h"

#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/preset/signal/octavebandset.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>

#include <complex>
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
    //! How long one slice of a build's preparation keeps the GUI thread before the event loop turns.
    static constexpr int defaultPreparationSliceMs = 8;
    //! For this simulation's builds from now on; 0 lets the event loop turn after each step.
    void setPreparationSliceMs(int ms) { mPreparationSliceMs = ms; }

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
    //! Volts at the system input of a virtual-matrix channel under the excitation; none without a level.
    std::optional<double> systemInputVoltage(int channel) const;
    //! dBFS of the digital input of a virtual-matrix channel; none without a level.
    std::optional<double> digitalSignalLevel(int channel) const;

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
    //! A build is due (debounce) or running, or has finished and its system is not yet adopted: the watcher
    //! hands it over a turn of the event loop after its future finished, and until then the system is empty.
    bool isBuilding() const { return mAudioSystemWatcher->isRunning() || mDebouncedBuild != nullptr; }

    /*!
     * Starts the build of a complete audio system of the systems and returns
     * its future at once: the speaker models on the global thread pool, the
     * DSPs of the amplifiers, beam systems and (with input DSP) the virtual
     * matrix here, in slices between turns of the event loop, then the
     * routing builder. A system, amplifier, beam system or virtual matrix
     * deleted while the build runs gives an empty system. Cancelling the
     * future stops the slices. GUI thread only.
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
     * The curves of the automatic EQ on the 48 kHz grid: its systems' audio
     * system is built without input DSP and the curves are computed on the
     * global thread pool. A target that is gone or has no points gets both
     * curves at the smallest normal double at every point.
     */
    QFuture<Dad::AutoEqCurves> computeAutoEqCurves(AutoEqObject *autoEq) override;

    //! The systems the current audio system's build refused for a shared amplifier channel.
    QList<const LoudspeakerSystemObject *> conflictingSpeakers() const override;
    // Requests for numbers of the current audio system. Each copies what it
    // needs here, in the GUI thread, and computes on the global thread pool.
    // While a build is running they give futures that are already cancelled;
    // while the simulation is off, the fallbacks each one names.

    //! Levels at the frequencies in Hz, without excitation weighting; off: empty.
    QFuture<QList<QPointF>> spectrumAt(const QVector3D &position, const QList<double> &frequencies);
    //! Band levels of a band type with their centre frequencies; off: empty.
    QFuture<QList<QPointF>> bandSpectrum(const QVector3D &position, int bandType);
    //! The weighted sum of the positions' levels in dB at the frequencies; off or no positions: empty.
    QFuture<QList<QPointF>> averageSpectrum(const QList<Dad::WeightedPosition> &positions,
                                            const QList<double> &frequencies);
    //! The weighted sum of the positions' band levels in dB; off or no positions: empty.
    QFuture<QList<QPointF>> averageBandSpectrum(const QList<Dad::WeightedPosition> &positions, int bandType);
    //! The level in frequencyBand(), one result per position in order; off: 0.0 for each.
    QFuture<double> splAtPositions(const QVector<QVector3D> &positions);
    //! The level of one system alone in frequencyBand(), without excitation weighting; off: cancelled.
    QFuture<double> systemSplAt(const QVector3D &position, const LoudspeakerSystemObject *system);
    //! Broadband levels; off: the most negative finite double three times.
    QFuture<Dad::BroadbandResponse> broadbandResponse(const QVector3D &position) override;
    /*!
     * When the system's sound arrives at the position, in seconds, including
     * the chain latency and the travel time. Cancelled while building, for a
     * system without speaker in the current audio system, and for a silent one.
     */
    QFuture<double> arrivalTime(const QVector3D &position, LoudspeakerSystemObject *system);
    //! The system's complex pressure at the grid's points; empty for a system without speaker.
    std::vector<std::complex<double>> systemResponseAt(const QVector3D &position,
                                                       const LoudspeakerSystemObject *system,
                                                       const Tebik::FrequencyGrid &grid) const;
    //! The linear gain of a subsystem's analogue input level, when it has one.
    std::optional<double> analogInputGain(int subsystem) const;
    /*!
     * The band levels of the band type at each position, one result per
     * position in order, from the excited audio system orderAudioSystem()
     * gives. Throws std::invalid_argument for a band type outside 0 to 6.
     */
    QFuture<QList<double>> audienceDistribution(const QList<QVector3D> &positions, int bandType);
    //! The array model of a beam system under the settings; see startBeamsteeringArray.
    static QFuture<std::shared_ptr<BeamsteeringArray>> beamsteeringArray(BeamLoudspeakerSystemObject *system,
                                                                         const Tebik::SqlSingeltonTable *settings,
                                                                         bool withInputDsp);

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
    int mPreparationSliceMs = defaultPreparationSliceMs;
    bool mRebuildPending = false;
    std::shared_ptr<const Tebik::ExcitationSpectrum> mInputSignal;
    QTimer *mDebounceTimer;
    QFutureWatcher<ExtendedSystem> *mAudioSystemWatcher;
    ExtendedSystem mAudioSystem;
    QHash<const QObject *, double> mLatencyCache;
    bool mActive = false;
    Tebik::OctaveBandSet mFrequencyBand;
    //! The band's distribution kernel on the audio system, shared by every map
    //! until the system or the band changes; null until a map asks for it.
    std::shared_ptr<const DistributionKernelSource> mBandKernel;
    //! Completes the watched future once the debounce has run out; unset when none waits.
    struct DebouncedBuild;
    std::shared_ptr<DebouncedBuild> mDebouncedBuild;
    //! The build the debounced one waits for; cancelled when superseded.
    QFuture<ExtendedSystem> mBuildInFlight;
};

//! Adds (spectrum, weight) to a running weighted sum of levels, one pair at a time.
struct WeightedAveragingReducer
{
    void operator()(QList<QPointF> &sum, const Dad::WeightedSpectrum &spectrum) const;
};

//! Makes every scenario database manager create its signal filter and simulation from this library.
void registerSimulationLibrary();

} // namespace Tebil
