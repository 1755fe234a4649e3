/*
 * Turns speakers and DSPs into a connected audio system, working in the main thread on tables
 * keyed by scenario objects. The constructor fills the system and sets a guard on every object;
 * prepareRouting() then connects self-powered systems and maps DSP inputs to subsystems, and
 * routeConnections() walks the routing table with that map. build() lets the event loop turn
 * between these two halves and must therefore test the guards before it goes on. All steps write
 * into the one shared result, where the first connection into an input wins. Conflicting systems
 * replace that result by an empty one that lists only them.
 */
#include "tebil/simulation/audiosystemroutingbuilder.h"

#include "tebil/simulation/beamsystemchannels.h"

#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/scenario/devices/amplifiergenericobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"

#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

using Input = Tebik::AudioSystem::Input;
using Output = Tebik::AudioSystem::Output;

constexpr double kTwoPi = 6.283185307179586;
// Device id by which routeConnections() recognises the virtual matrix as the source of a route.
constexpr int kVirtualMatrixId = 1;

LoudspeakerSystemObject *mutableSystem(const LoudspeakerSystemObject *system)
{
    // The tables key systems by const pointer; the objects themselves live in the main thread.
    return const_cast<LoudspeakerSystemObject *>(system);
}

QObject *mutableObject(const QObject *object)
{
    return const_cast<QObject *>(object);
}

//! Connects the sink unless an earlier connection reached it: the first one wins.
void connectOnce(Tebik::AudioSystem &system, const Input &sink, const Output &source)
{
    system.connections.emplace(sink, source);
}

} // namespace

AudioSystemRoutingBuilder::ExtendedSystem AudioSystemRoutingBuilder::emptySystem()
{
    return ExtendedSystem();
}

AudioSystemRoutingBuilder::AudioSystemRoutingBuilder(ScenarioDbManager *manager, SpeakerTable speakers, AmpDspTable dsps,
                                                     VirtualMatrixDsp virtualMatrixInputs)
    : mManager(manager)
    , mDsps(std::move(dsps))
    , mVirtualMatrixInputs(std::move(virtualMatrixInputs))
    , mResult(emptySystem())
{
    Tebik::AudioSystemExcited &system = mResult.system;
    // Without a scenario the system keeps the environment and threshold of an empty system.
    if (const Scenario *settings = mManager ? mManager->scenario() : nullptr) {
        // The stored threshold is scaled by 2 pi, so a setting of 0.25 is held as about 1.571.
        system.coherentThreshold = settings->value(QStringLiteral("coherent_threshold")).toDouble() * kTwoPi;
        system.environment->setTemperature(settings->value(QStringLiteral("temperature")).toDouble());
        system.environment->setHumidity(settings->value(QStringLiteral("humidity")).toDouble());
        system.environment->airAbsorption = settings->value(QStringLiteral("air_absorption")).toBool();
    }
    mResult.speakers = std::move(speakers);

    // A QPointer turns null when its object is deleted. The tables hold plain pointers and would
    // not notice, so each later stage asks guardsIntact() before it uses them.
    for (auto it = mDsps.cbegin(); it != mDsps.cend(); ++it)
        mGuards << QPointer<QObject>(mutableObject(it.key()));
    for (auto it = mResult.speakers.cbegin(); it != mResult.speakers.cend(); ++it)
        mGuards << QPointer<QObject>(mutableSystem(it.key()));

    // The audio system receives its own copy of each speaker. The table keeps the other, through
    // which the later steps name the speaker inputs they connect.
    for (auto it = mResult.speakers.cbegin(); it != mResult.speakers.cend(); ++it)
        system.addSpeaker(Tebik::AudioSystem::Speaker(it.value()));
    for (auto it = mDsps.cbegin(); it != mDsps.cend(); ++it)
        system.dsps.push_back(it.value().dsp);
}

QFuture<AudioSystemRoutingBuilder::ExtendedSystem>
AudioSystemRoutingBuilder::build(ScenarioDbManager *manager, SpeakerTable speakers, AmpDspTable dsps,
                                 VirtualMatrixDsp virtualMatrixInputs,
                                 std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal,
                                 const InputLevels &inputLevels)
{
    // Shared ownership, because the timer callback and the normalization chain run after this
    // function has returned.
    auto builder = std::make_shared<AudioSystemRoutingBuilder>(manager, std::move(speakers), std::move(dsps),
                                                               std::move(virtualMatrixInputs));
    const bool routable = builder->prepareRouting(std::move(inputSignal));
    // These cases need no pause: a refused build skips the routing table, and one without speakers
    // still connects its DSPs. afterRouting() then returns a finished future for both.
    if (!routable || builder->mResult.speakers.isEmpty()) {
        if (routable)
            builder->routeConnections(builder->mSubsystems);
        return afterRouting(builder, inputLevels);
    }
    // The connections of a large venue take as long again as everything
    // before them: the event loop turns in between.
    AF::Deferred<ExtendedSystem> result;
    QTimer::singleShot(0, AF::mainThreadContext(), [builder, result, inputLevels]() mutable {
        // The caller may have cancelled while the callback was waiting in the event loop; the
        // routing work is then saved.
        if (result.future().isCanceled()) {
            result.cancel();
            return;
        }
        // A device deleted meanwhile would leave the routing pointing at nothing.
        if (!builder->guardsIntact()) {
            result.complete(emptySystem());
            return;
        }
        try {
            builder->routeConnections(builder->mSubsystems);
            result.complete(afterRouting(builder, inputLevels));
        } catch (const QException &e) {
            // QException derives from std::exception, so it has to be caught first. In the other
            // order it would be wrapped as well and lose its own type.
            result.reportException(e);
        } catch (const std::exception &e) {
            result.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
        }
    });
    return result.future();
}

QFuture<AudioSystemRoutingBuilder::ExtendedSystem>
AudioSystemRoutingBuilder::afterRouting(const std::shared_ptr<AudioSystemRoutingBuilder> &builder,
                                        const InputLevels &inputLevels)
{
    const ExtendedSystem &result = builder->result();
    // Normalization needs both a signal and speakers to measure; otherwise the routed system is
    // already the final result.
    if (!result.conflictingSpeakers.isEmpty() || !builder->hasInputSignal() || result.speakers.isEmpty())
        return AF::completed(result);
    return AF::then(startNormalization(builder, inputLevels), AF::mainThreadContext(),
                    [builder](const NormalizationInfo &info) { return builder->finish(info); });
}

// Runs both halves in one go without returning to the event loop, so no guard test is needed
// between them.
void AudioSystemRoutingBuilder::route(std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal)
{
    if (prepareRouting(std::move(inputSignal)))
        routeConnections(mSubsystems);
}

bool AudioSystemRoutingBuilder::prepareRouting(std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal)
{
    // Must come before the pointer is moved away. The flag later decides whether afterRouting()
    // normalizes and whether routeConnections() warns about a virtual matrix without a DSP.
    mHasInputSignal = inputSignal != nullptr;
    if (inputSignal)
        mResult.system.setExcitation(std::move(inputSignal));

    // This joins the DSP outputs of self-powered systems to their speakers. What feeds those DSPs
    // is settled later by the routing table.
    connectOwnDspSystems();

    QList<const LoudspeakerSystemObject *> conflicts;
    mSubsystems = assignSubsystems(conflicts);
    if (!conflicts.isEmpty()) {
        // The conflicts sit in a local list, so they survive the reset and can be stored in the
        // fresh result.
        mResult = emptySystem();
        mResult.conflictingSpeakers = conflicts;
        qDebug() << "Refusing to build AudioSystem due to conflicting speakers";
        return false;
    }
    return true;
}

void AudioSystemRoutingBuilder::connectOwnDspSystems()
{
    for (auto it = mResult.speakers.cbegin(); it != mResult.speakers.cend(); ++it) {
        LoudspeakerSystemObject *system = mutableSystem(it.key());
        if (!system->hasOwnDsp())
            continue;
        const auto entry = mDsps.constFind(system);
        if (entry == mDsps.cend()) {
            // Connections from a DSP outside the audio system would break every evaluation of it.
            qDebug() << "No DSP for" << system->name();
            continue;
        }
        connectSystemDsp(mResult.system, entry->dsp, it.value(), system);
    }
}

AudioSystemRoutingBuilder::PortMap AudioSystemRoutingBuilder::assignSubsystems(
    QList<const LoudspeakerSystemObject *> &conflicts)
{
    QList<QPair<int, const LoudspeakerSystemObject *>> ordered;
    for (auto it = mResult.speakers.cbegin(); it != mResult.speakers.cend(); ++it)
        ordered << qMakePair(mutableSystem(it.key())->autoEqRow(), it.key());
    // The tables are hashes without a useful order. Sorting by row lets the lowest row claim an
    // amplifier input first, so which systems are reported does not depend on hashing. Systems
    // with equal rows cannot conflict with each other.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    // Every system asks for the routes into each of its ports: look them up once for all.
    const RouteIndex routes(routingModelOfDevices());
    PortMap subsystems;
    for (const auto &[subsystem, key] : qAsConst(ordered)) {
        LoudspeakerSystemObject *system = mutableSystem(key);
        // A self-powered system has one DSP input to map, input 0, and shares it with no other
        // system, so it needs no conflict test.
        if (system->hasOwnDsp()) {
            const auto entry = mDsps.constFind(system);
            if (entry != mDsps.cend())
                subsystems[entry->dsp.input(0)] = subsystem;
            continue;
        }
        const QMultiHash<AmplifierGenericObject *, int> feeds = feedingInputTypes(system, routes);
        bool conflicting = false;
        for (auto feed = feeds.cbegin(); feed != feeds.cend() && !conflicting; ++feed) {
            // Inputs of an amplifier that got no DSP cannot be told apart, so they take no part.
            const auto entry = mDsps.constFind(feed.key());
            if (entry == mDsps.cend())
                continue;
            const QList<int> channels = dspChannelsOfInputType(feed.value(), feed.key(), feed.key()->dspPreset());
            for (int k : channels) {
                // The first system to reach an input claims it for its subsystem, and others of
                // the same subsystem may share it. If row 0 has claimed an input and a system of
                // row 2 is fed by it too, the latter is a conflict. Leaving both loops at that
                // point lists each system only once.
                const Input port = entry->dsp.input(std::size_t(k));
                const auto mapped = subsystems.find(port);
                if (mapped == subsystems.end()) {
                    subsystems.emplace(port, subsystem);
                } else if (mapped->second != subsystem) {
                    conflicts << key;
                    conflicting = true;
                    break;
                }
            }
        }
    }
    return subsystems;
}

void AudioSystemRoutingBuilder::routeConnections(const PortMap &subsystems)
{
    RoutingModel *routing = routingModelOfDevices();
    // Without a routing model only the connections inside self-powered systems remain.
    if (!routing)
        return;
    const std::size_t n = mVirtualMatrixInputs.analogGain.size();
    // Each route names its devices by id: resolve them without a search of all devices per route.
    const RouteIndex devices(routing);
    // A system is the sink of one route per port: its ports and its auto-EQ
    // row are looked up once (each lookup walks its components or the
    // auto-EQs, which made the routing of a large venue quadratic).
    QHash<LoudspeakerSystemObject *, QStringList> portsOfSystem;
    QHash<LoudspeakerSystemObject *, int> autoEqRowOfSystem;
    // Returns a reference into the hash, which the next insertion may invalidate. Callers have to
    // use it at once or copy it, as autoEqRowOf does through its plain return type.
    const auto once = [](auto &known, LoudspeakerSystemObject *system, auto lookUp) -> const auto & {
        auto it = known.find(system);
        if (it == known.end())
            it = known.insert(system, lookUp(system));
        return it.value();
    };
    const auto portsOf = [&](LoudspeakerSystemObject *system) -> const QStringList & {
        return once(portsOfSystem, system, [](LoudspeakerSystemObject *s) { return s->inPortIds(); });
    };
    const auto autoEqRowOf = [&](LoudspeakerSystemObject *system) {
        return once(autoEqRowOfSystem, system, [](LoudspeakerSystemObject *s) { return s->autoEqRow(); });
    };
    const int rows = routing->rowCount();
    for (int row = 0; row < rows; ++row) {
        RoutingObject *route = routing->routeAt(row);
        if (!route)
            continue;
        DeviceObject *sinkDevice = devices.inDevice(route);
        auto *sinkSystem = qobject_cast<LoudspeakerSystemObject *>(sinkDevice);

        QList<int> channels;
        int inputClass = int(InputClass::Analog);
        const Tebik::AudioSystem::DSP *sinkDsp = nullptr;
        const Tebik::AudioSystem::Speaker *sinkSpeaker = nullptr;
        const auto sinkEntry = mDsps.constFind(sinkDevice);
        // The DSP case comes first, so a self-powered system is fed at its DSP input 0 and not at
        // its speaker. Only a system without a DSP in this build is connected at the speaker
        // itself.
        if (sinkDevice && sinkEntry != mDsps.cend()) {
            sinkDsp = &sinkEntry->dsp;
            if (sinkSystem) {
                channels = {0};
            } else {
                // One hardware port can stand for several DSP channels, and the route then feeds
                // each of them.
                const HardwareInputPort port = parseHardwareInputPort(
                    route->inPortId(), qobject_cast<AmplifierGenericObject *>(sinkDevice), sinkEntry->preset.get());
                channels = port.channels;
                inputClass = port.inputClass;
            }
        } else if (sinkSystem && mResult.speakers.contains(sinkSystem)) {
            // The position of the port in the system's port list is the speaker input, so the
            // third port leads to input 2.
            const int index = int(portsOf(sinkSystem).indexOf(route->inPortId()));
            if (index < 0) {
                qDebug() << "Connection into a port" << route->inPortId() << "that" << sinkSystem->name() << "lacks";
                continue;
            }
            sinkSpeaker = &mResult.speakers[sinkSystem];
            channels = {index};
            inputClass = int(InputClass::Component);
        } else {
            continue;
        }
        // An unsupported port id or an amplifier without a preset ends here, as neither yields a
        // channel.
        if (channels.isEmpty())
            continue;

        DeviceObject *sourceDevice = devices.outDevice(route);
        const auto sourceEntry = mDsps.constFind(sourceDevice);
        const bool fromVirtualMatrix = sourceDevice && sourceDevice->id() == kVirtualMatrixId;
        if (!sourceDevice || sourceEntry == mDsps.cend()) {
            // A virtual matrix without a DSP is passed over silently when the build has no input
            // signal. Any other source without a DSP is worth a warning.
            if (mHasInputSignal || !fromVirtualMatrix)
                qWarning() << "Connection refers to non-existing output device"
                           << (sourceDevice ? sourceDevice->name() : QStringLiteral("null"));
            continue;
        }
        const Tebik::AudioSystem::DSP &sourceDsp = sourceEntry->dsp;
        const std::size_t sourceOutputs = sourceDsp.internal->outputFilters.size();

        for (int j : qAsConst(channels)) {
            const Input sink = sinkDsp ? sinkDsp->input(std::size_t(j)) : sinkSpeaker->input(std::size_t(j));
            // Earlier rows of the routing table take precedence: a later route into the same input
            // is dropped.
            if (mResult.system.connections.count(sink) != 0)
                continue;
            int g = -1;
            // For the virtual matrix the output port named in the route is ignored. The output
            // follows from the subsystem of the sink, either directly from the system's row or
            // through the map for an amplifier input.
            if (fromVirtualMatrix) {
                if (sinkSystem) {
                    g = autoEqRowOf(sinkSystem);
                } else {
                    const auto mapped = subsystems.find(sink);
                    // An amplifier input that drives no loudspeaker system gets nothing from the matrix.
                    if (mapped == subsystems.end())
                        continue;
                    g = mapped->second;
                }
                // Digital outputs follow the n analog ones: with n = 4, subsystem 1 uses output 1
                // for analog and 5 for digital. The test for g >= 0 matters, since a row of -1
                // would otherwise become output 3, which belongs to another subsystem.
                if (g >= 0 && inputClass == int(InputClass::Digital))
                    g += int(n);
            } else {
                g = route->outPortIndex();
            }
            if (g < 0 || std::size_t(g) >= sourceOutputs) {
                // No such output: a port the device lacks, or a system outside every subsystem.
                qDebug() << "No output" << g << "of" << sourceDevice->name() << "for row" << row;
                continue;
            }
            connectOnce(mResult.system, sink, sourceDsp.output(std::size_t(g)));
        }
    }
}

RoutingModel *AudioSystemRoutingBuilder::routingModelOfDevices() const
{
    // The routes over the devices of this build: the scenario's own, unless its devices live in another model.
    const QObject *device = nullptr;
    // One device stands for all of them here, which assumes that the devices of a build live in
    // the same model.
    if (!mResult.speakers.isEmpty())
        device = mResult.speakers.cbegin().key();
    else if (!mDsps.isEmpty())
        device = mDsps.cbegin().key();
    if (const auto *object = qobject_cast<const AbstractPersistentObject *>(device)) {
        if (RoutingModel *routing = routingModelOf(object))
            return routing;
    }
    return mManager ? mManager->routingModel() : nullptr;
}

bool AudioSystemRoutingBuilder::guardsIntact() const
{
    // One deleted object is enough to fail the test; a build without any objects passes it.
    return std::all_of(mGuards.cbegin(), mGuards.cend(), [](const QPointer<QObject> &guard) { return !guard.isNull(); });
}

void connectSystemDsp(Tebik::AudioSystem &system, const Tebik::AudioSystem::DSP &dsp,
                      const Tebik::AudioSystem::Speaker &speaker, LoudspeakerSystemObject *loudspeakerSystem)
{
    const QList<LoudspeakerComponentObject *> components = loudspeakerSystem->components();
    QList<SpeakerComponentDescription> descriptions;
    QList<std::size_t> firstInputs;
    std::size_t first = 0;
    // The inputs of a speaker run through its components in list order, so each component starts
    // where the elements of the previous ones end. Element counts of 3, 2 and 3 give the first
    // inputs 0, 3 and 5.
    for (LoudspeakerComponentObject *component : components) {
        descriptions << component->componentDescription();
        firstInputs << first;
        first += std::size_t(descriptions.last().elementCount());
    }
    QList<int> order;
    for (int c = 0; c < components.size(); ++c)
        order << c;
    // Only the order in which DSP outputs are handed out is reversed; the first inputs still
    // follow the list. With two components of two channels each, outputs 0 and 1 then go to
    // component 1, and 2 and 3 to component 0.
    if (isRoutedFromBottom(loudspeakerSystem))
        std::reverse(order.begin(), order.end());

    std::size_t k = 0;
    for (int c : qAsConst(order)) {
        for (const DspDefinition &entry : descriptions.at(c).dsps()) {
            for (const auto &channel : entry.channels) {
                // The output number runs on across entries and components. It also advances when
                // the input was already connected, so the channels after it keep their outputs.
                connectOnce(system, speaker.input(firstInputs.at(c) + std::size_t(channel.route)), dsp.output(k));
                ++k;
            }
        }
    }
}

Tebik::AudioSystem singleSystemAudioSystem(LoudspeakerSystemObject *loudspeakerSystem,
                                           const Tebik::AudioSystem::Speaker &speaker,
                                           const Tebik::AudioSystem::DSP &dsp, double temperature, double humidity,
                                           bool airAbsorption)
{
    // No routing table and no excitation are involved: the only connections lead from the DSP
    // outputs to the speaker, and the DSP inputs stay open.
    Tebik::AudioSystem system;
    system.dsps.push_back(dsp);
    system.addSpeaker(Tebik::AudioSystem::Speaker(speaker));
    system.environment->setTemperature(temperature);
    system.environment->setHumidity(humidity);
    system.environment->airAbsorption = airAbsorption;
    connectSystemDsp(system, dsp, speaker, loudspeakerSystem);
    return system;
}

HardwareInputPort parseHardwareInputPort(const QString &portId, AmplifierGenericObject *amplifier,
                                         const Tebik::DPreset *preset)
{
    HardwareInputPort port;
    const QStringList parts = portId.split(QLatin1Char('.'));
    bool ok = false;
    const int n = parts.size() == 2 && parts.at(0) == QLatin1String("hwi") ? parts.at(1).toInt(&ok, 10) : -1;
    // toInt() also accepts a sign, so the digits are tested separately: "hwi.12" gives 12, while
    // "hwi.+5" is refused although it converts. "hwi.40" fails the range test.
    const bool digitsOnly = ok && std::all_of(parts.at(1).cbegin(), parts.at(1).cend(),
                                              [](QChar c) { return c.isDigit(); });
    if (!digitsOnly || n < 0 || n > 39) {
        qDebug() << "Unsupported port id:" << portId;
        return port;
    }
    // A valid port can still end up without channels, namely when no input of the preset resolves
    // to its type.
    port.channels = dspChannelsOfInputType(n, amplifier, preset);
    port.inputClass = int(inputClassOfType(n));
    return port;
}

QList<int> dspChannelsOfInputType(int t, AmplifierGenericObject *amplifier, const Tebik::DPreset *preset)
{
    QList<int> channels;
    if (!preset)
        return channels;
    // Without an amplifier the types are resolved as for user input 1.
    const int userInput = amplifier ? amplifier->userInput() : 1;
    const QList<int> types = childEnumValues(*preset, Tebik::inputTypePattern);
    // The position in the preset is the DSP channel. If the types resolve to 4, 7 and 4, asking
    // for 4 gives channels 0 and 2, in ascending order.
    for (int i = 0; i < types.size(); ++i) {
        if (userInputTypeFor(types.at(i), userInput) == t)
            channels << i;
    }
    return channels;
}

} // namespace Tebil
