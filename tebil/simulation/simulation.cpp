/*
 * Turns changes of the scenario into newly adopted audio systems. A change signal ends in
 * rebuildAudioSystem(), which drops what is held and arms the debounce; startBuild() then feeds
 * the real build into a future that the watcher has followed since the change, and
 * onAudioSystemFinished() takes the result over and announces it. The latency cache and the band
 * kernel derive from the current system, so both places that replace the system clear them too.
 * orderAudioSystem() reads this state or waits for the next announcement, while
 * computeAutoEqCurves() runs a build of its own beside it.
 */
#include "tebil/simulation/simulation.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/autoeqcurves.h"
#include "tebil/simulation/scenariosignalfilter.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QDebug>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

// Holds the promise side of the watched future, so the watcher can follow a build that the
// debounce has not started yet.
struct Simulation::DebouncedBuild
{
    AF::Deferred<ExtendedSystem> deferred;
};

namespace {

//! What the views compute from: the audio system with its excitation.
Tebik::AudioSystemExcited excitedPart(const Simulation::ExtendedSystem &system)
{
    return system.system;
}

} // namespace

Simulation::Simulation(ScenarioDbManager *manager, QObject *parent)
    : ScenarioSimulation(parent)
    , mManager(manager)
    , mDebounceTimer(new QTimer(this))
    , mAudioSystemWatcher(new QFutureWatcher<ExtendedSystem>(this))
    , mAudioSystem(AudioSystemRoutingBuilder::emptySystem())
{
    mDebounceTimer->setInterval(debounceMs);
    mDebounceTimer->setSingleShot(true);
    if (auto *filter = qobject_cast<ScenarioSignalFilter *>(manager->signalFilter()))
        connect(filter, &ScenarioSignalFilter::audioRelevantChange, this, &Simulation::onAudioRelevantChange);
    // Needed beside the filter: a rebuild asked for by setActive() inside a transition is no
    // scenario change that the filter would report at its end.
    connect(manager, &ScenarioDbContext::transitionFinished, this, &Simulation::onTransitionFinished);
    connect(mAudioSystemWatcher, &QFutureWatcherBase::finished, this, &Simulation::onAudioSystemFinished);
    connect(mDebounceTimer, &QTimer::timeout, this, &Simulation::startBuild);
    // mActive is still false here, so the forced call stores the spectrum but starts no build.
    updateInputSignalOrKeep(true);
}

Simulation::~Simulation()
{
    // A build still waiting must not outlive its simulation unfinished.
    if (mDebouncedBuild)
        mDebouncedBuild->deferred.cancel();
    mBuildInFlight.cancel();
}

void Simulation::setActive(bool on)
{
    if (on == mActive)
        return;
    mActive = on;
    rebuildAudioSystem();
    Q_EMIT inputSignalChanged();
}

void Simulation::setFrequencyBand(Tebik::OctaveBandSet band)
{
    const int count = static_cast<int>(band.omegas.size());
    const double lowest = count > 0 ? band.omegas.front() / (2.0 * M_PI) : 0.0;
    const double highest = count > 0 ? band.omegas.back() / (2.0 * M_PI) : 0.0;
    qDebug().noquote() << "Setting"
                       << QStringLiteral("LFS(%1..%2 / %3 -> %4..%5)")
                              .arg(band.firstBandIndex)
                              .arg(band.firstBandIndex + count - 1)
                              .arg(band.bandsPerOctave)
                              .arg(lowest)
                              .arg(highest);
    mFrequencyBand = std::move(band);
    // The kernel was made for the old band. The audio system itself does not depend on the band
    // and stays.
    mBandKernel.reset();
    Q_EMIT frequencyBandChanged();
}

QFuture<Tebik::AudioSystemExcited> Simulation::orderAudioSystem()
{
    if (!mActive) {
        const QFuture<ExtendedSystem> build =
            buildExcitedAudioSystem(mManager->devicesModel()->loudspeakerSystems(), true, InputLevels());
        return AF::then(build, AF::mainThreadContext(),
                        [](const ExtendedSystem &system) { return excitedPart(system); });
    }
    // Inside a transition the held system can predate changes whose signals are still held back,
    // so a finished build alone is not enough.
    const bool inTransition = mManager->transitionDepth() > 0;
    const bool building = isBuilding();
    if (!inTransition && !building)
        return AF::completed(excitedPart(mAudioSystem));

    qDebug() << "orderAudioSystem called while active, but not ready ::" << inTransition << building;
    AF::Deferred<Tebik::AudioSystemExcited> ordered;
    // Shared with the lambda so that it can disconnect itself: the order is answered once, by the
    // first system adopted after it. Superseded builds in between emit nothing and are waited
    // through.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ScenarioSimulation::audioSystemChanged, this, [this, ordered, connection]() mutable {
        disconnect(*connection);
        ordered.complete(excitedPart(mAudioSystem));
    });
    return ordered.future();
}

std::optional<double> Simulation::systemInputVoltage(int channel) const
{
    const auto &levels = mAudioSystem.analogInputLevels;
    if (channel < 0 || size_t(channel) >= levels.size() || !levels[size_t(channel)])
        return std::nullopt;
    // Decibels to a linear amplitude: a level of 20 gives 10.0, 0 gives 1.0 and -20 gives 0.1.
    return std::pow(10.0, *levels[size_t(channel)] / 20.0);
}

std::optional<double> Simulation::digitalSignalLevel(int channel) const
{
    const auto &levels = mAudioSystem.digitalInputLevels;
    if (channel < 0 || size_t(channel) >= levels.size())
        return std::nullopt;
    return levels[size_t(channel)];
}

std::optional<double> Simulation::latencyOf(const QObject *system)
{
    // Compared as addresses only: the system may be gone, and a key is never dereferenced.
    const Tebik::AudioSystem::Speaker *speaker = nullptr;
    for (auto it = mAudioSystem.speakers.cbegin(); it != mAudioSystem.speakers.cend(); ++it) {
        if (static_cast<const QObject *>(it.key()) == system) {
            speaker = &it.value();
            break;
        }
    }
    if (!speaker)
        return std::nullopt;
    // An address is a valid key only while its audio system is current. The cache is emptied with
    // the system, so an object made later at the same address does not inherit a latency.
    auto cached = mLatencyCache.constFind(system);
    if (cached == mLatencyCache.cend()) {
        const Tebik::AudioSystem::Speaker copy = *speaker;
        const double latency = mAudioSystem.system.signalChain(copy.input(0))->latency();
        cached = mLatencyCache.insert(system, latency);
    }
    return *cached;
}

void Simulation::rebuildAudioSystem()
{
    if (mAudioSystemWatcher->isRunning())
        mAudioSystemWatcher->future().cancel();
    if (mDebouncedBuild) {
        // Finishes the superseded future at once, whatever its build still does.
        mDebouncedBuild->deferred.cancel();
        mDebouncedBuild.reset();
    }
    // A build still preparing stops at its next slice.
    mBuildInFlight.cancel();
    mBuildInFlight = QFuture<ExtendedSystem>();
    mDebounceTimer->stop();
    // Emptied before the checks below, so that switching off and waiting for a transition leave no
    // outdated system behind either.
    mAudioSystem = AudioSystemRoutingBuilder::emptySystem();
    mLatencyCache.clear();
    mBandKernel.reset();
    if (!mActive)
        return;
    // No debounce is armed here; the flag makes onTransitionFinished() call this method again.
    if (mManager->transitionDepth() > 0) {
        mRebuildPending = true;
        return;
    }
    mRebuildPending = false;
    // The timer cannot fire before the event loop runs again, so startBuild() finds the new
    // deferred although it is made after this start.
    mDebounceTimer->start();
    mDebouncedBuild = std::make_shared<DebouncedBuild>();
    mAudioSystemWatcher->setFuture(mDebouncedBuild->deferred.future());
}

void Simulation::updateInputSignal(bool force)
{
    // Throws for an unknown id before any member is touched, which updateInputSignalOrKeep()
    // relies on to keep the held spectrum.
    std::shared_ptr<const Tebik::ExcitationSpectrum> spectrum = mManager->scenario()->excitationSpectrum();
    if (spectrum == mInputSignal && !force)
        return;
    mInputSignal = std::move(spectrum);
    // Rebuilding first means that receivers of the signal no longer find a system made with the
    // old spectrum.
    rebuildAudioSystem();
    Q_EMIT inputSignalChanged();
}

void Simulation::updateInputSignalOrKeep(bool force)
{
    try {
        updateInputSignal(force);
    } catch (const UnknownExcitationId &e) {
        // A project may name a spectrum this installation lacks: simulate on
        // with the spectrum held, and still take the change in when forced.
        qCritical().noquote() << e.message();
        if (force)
            rebuildAudioSystem();
    }
}

// Only the two input flags steer the choice: any other change, even one system's, rebuilds
// everything. An unforced input change that yields the same spectrum object rebuilds nothing.
void Simulation::onAudioRelevantChange(const AudioChangeInfo &info)
{
    if (info.inputSignal)
        updateInputSignalOrKeep(info.forceInputSignal);
    else
        rebuildAudioSystem();
}

void Simulation::onTransitionFinished()
{
    // The flag is already down when the filter's general change has caused the rebuild at this
    // transition's end, so the work is not started twice.
    if (mRebuildPending)
        rebuildAudioSystem();
}

void Simulation::startBuild()
{
    // An own reference keeps the deferred alive to the end of this method, even if mDebouncedBuild
    // is reset meanwhile.
    std::shared_ptr<DebouncedBuild> build = mDebouncedBuild;
    if (!build || build->deferred.isFinished())
        return;
    qDebug() << "Building AudioSystem...";
    try {
        mBuildInFlight = buildExcitedAudioSystem(mManager->devicesModel()->loudspeakerSystems(), true, InputLevels());
        build->deferred.complete(mBuildInFlight, this);
    } catch (const QException &e) {
        // What is thrown while starting goes into the future, so the watcher still finishes and
        // isBuilding() can turn false. QException derives from std::exception and must be caught
        // first to be passed on as it is; others are wrapped because the future carries
        // QExceptions.
        build->deferred.reportException(e);
    } catch (const std::exception &e) {
        build->deferred.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
    }
}

void Simulation::onAudioSystemFinished()
{
    QFuture<ExtendedSystem> future = mAudioSystemWatcher->future();
    // Done before the failure check, so a failed build ends isBuilding() too. The test spares a
    // newer build that still waits.
    if (mDebouncedBuild && mDebouncedBuild->deferred.isFinished())
        mDebouncedBuild.reset();
    bool failed = future.isCanceled();
    if (!failed) {
        // A future that stores an exception must be waited for before its result is read.
        try {
            future.waitForFinished();
        } catch (...) {
            failed = true;
        }
    }
    // The current system stays the empty one that rebuildAudioSystem() left, and no signal is
    // emitted.
    if (failed || future.resultCount() == 0) {
        qDebug() << "Audio system is cancelled... toss it!";
        return;
    }
    mAudioSystem = future.result();
    mLatencyCache.clear();
    mBandKernel.reset();
    Q_EMIT audioSystemChanged();
}

QFuture<Dad::AutoEqCurves> Simulation::computeAutoEqCurves(AutoEqObject *autoEq)
{
    AutoEqRequest request;
    QPointer<ListenerObject> target;
    if (autoEq) {
        request.parameters = autoEq->parameters();
        target = autoEq->listenerObject();
    }
    // A ListenerPosition counts as a position by its type; other targets must yield at least one
    // weighted point. A null autoEq leaves the target null and takes the fallback as well.
    const bool hasPositions =
        target && (qobject_cast<ListenerPosition *>(target.data()) || !target->weightedPoints(1.0).isEmpty());
    if (!hasPositions) {
        const Tebik::FrequencyGrid grid = request.grid;
        return QtConcurrent::run([grid]() { return fallbackAutoEqCurves(grid); });
    }
    return autoEqCurvesFrom(target, request, buildExcitedAudioSystem(autoEq->loudspeakerSystems(), false, InputLevels()));
}

QList<const LoudspeakerSystemObject *> Simulation::conflictingSpeakers() const
{
    return mAudioSystem.conflictingSpeakers;
}

void registerSimulationLibrary()
{
    // Lets the argument of audioRelevantChange travel through queued connections, under the
    // qualified name its signature uses.
    qRegisterMetaType<AudioChangeInfo>("Tebil::AudioChangeInfo");
    ScenarioSimulationFactory factory;
    factory.createSignalFilter = [](ScenarioDbManager *manager) { return new ScenarioSignalFilter(manager); };
    // The manager is passed twice: as the data source and as the QObject parent that deletes the
    // simulation.
    factory.createSimulation = [](ScenarioDbManager *manager) { return new Simulation(manager, manager); };
    setScenarioSimulationFactory(factory);
}

} // namespace Tebil
