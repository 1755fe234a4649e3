// The simulated sound system of a large scenario: 32 line arrays of a frame
// and 12 piston boxes each, driven by 8 amplifiers of 48 limited outputs from
// a virtual matrix of 4 subsystems. Speaker models are assembled in the
// calling thread from their radiators, built once; the headroom of every system is computed over
// a flat input signal; the arrival time of every system at one listener, as
// delay alignment asks for it, on all pool threads.
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "tebil/simulation/amplifierfilterchains.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/simulationkernels.h"
#include "tebil/simulation/speakermodel.h"

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include "definitionarchive.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVector3D>
#include <QtConcurrent>

#include <cstdlib>

namespace {

constexpr int kSystems = 32;
constexpr int kBoxes = 12;
constexpr int kAmplifiers = 8;
constexpr int kSubsystems = 4;
// The division is exact, so four systems of 12 boxes take the 48 outputs of one amplifier. With
// counts that do not divide, the remainder would be dropped and the last systems would never be
// wired.
constexpr int kSystemsPerAmplifier = kSystems / kAmplifiers;

using Speaker = Tebik::AudioSystem::Speaker;

QJsonObject descriptor()
{
    BenchmarkSupport::LineArrayBox box;
    box.gravityCentre = QJsonArray{0.05, 0, -0.2};
    box.referencePoint = QJsonArray{0.3, 0, -0.2};
    box.filterSettings = QJsonArray{"flat"};
    box.boxAngles = QJsonArray{0, 2, 4};
    box.frameAngles = QJsonArray{0, 2};
    return BenchmarkSupport::lineArrayDescriptor(box);
}

bool writeArchive(const QString &path)
{
    return BenchmarkSupport::writeDefinitionArchive(path, descriptor(),
                                                    {{QStringLiteral("spk/p.spk"), BenchmarkSupport::flatSpk()}});
}

//! The library and the systems, made once.
struct Scenario
{
    // The archive has to exist on disk before loadDescriptor reads it, and the library has to be
    // loaded before the systems are made from its type and component names. A failed write aborts,
    // as no case could run without the definitions.
    Scenario()
    {
        const QString path = dir.filePath(QStringLiteral("bm.tvsd"));
        if (!writeArchive(path))
            std::abort();
        library.loadDescriptor(path);
        for (int s = 0; s < kSystems; ++s) {
            Tebil::DeviceIdentity identity;
            identity.systemType = QStringLiteral("bm.line");
            // The frame comes first and the boxes follow from top to bottom of the list, 13
            // components in all. The values 0.0 and 2.0 are among the frame and box angles that
            // descriptor() offers.
            identity.components.append({QStringLiteral("bm.fly"), 0.0});
            for (int i = 0; i < kBoxes; ++i)
                identity.components.append({QStringLiteral("bm.box"), 2.0});
            Tebil::Dad::SpeakerSystemData data(&library, identity);
            // The systems hang in a grid of eight along x and four along y, all at height 10.
            // System 13, for example, has column 5 and row 1 and so stands at x = 20, y = 6.
            data.setPlacement(QVector3D(float(s % 8) * 4.0f, float(s / 8) * 6.0f, 10.0f), 0.0, false);
            QList<Tebil::Dad::SpeakerSystemData::ComponentState> states;
            // The bound is inclusive because the frame needs a state as well: 13 states for 13
            // components.
            for (int i = 0; i <= kBoxes; ++i)
                states.append(Tebil::Dad::SpeakerSystemData::ComponentState());
            data.setComponentStates(states);
            systems.push_back(std::move(data));
        }
    }

    // The order of the members matters. They are destroyed in reverse, so the systems, which were
    // given the library's address, go before the library, and the directory with the archive goes
    // last.
    QTemporaryDir dir;
    Tebil::SpeakerLibrary library{nullptr};
    std::vector<Tebil::Dad::SpeakerSystemData> systems;
};

Scenario &scenario()
{
    // Built on the first call, which comes from a running benchmark and so after main() has
    // created the application object. A namespace-scope object would be built before main().
    static Scenario s;
    return s;
}

// All models are requested before the first is waited for, so their work can overlap. The results
// are collected in the order of the systems, and wiredSystem() relies on that when it indexes
// them.
std::vector<Speaker> buildSpeakers()
{
    std::vector<QFuture<Speaker>> futures;
    for (const Tebil::Dad::SpeakerSystemData &data : scenario().systems)
        futures.push_back(Tebil::Dad::speakerModel(data));
    std::vector<Speaker> speakers;
    for (QFuture<Speaker> &future : futures) {
        // The radiators hand over to the assemblies in this thread: keep its events flowing, and
        // sleep in between as the application's event loop does rather than spin.
        if (!future.isFinished()) {
            QEventLoop loop;
            QFutureWatcher<Speaker> watcher;
            // Connected before setFuture(), so the finished signal cannot be missed. The watcher
            // delivers it through this thread's events, so a future that ends after the second
            // check still quits the loop once it runs.
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            watcher.setFuture(future);
            if (!future.isFinished())
                loop.exec();
        }
        // A cancelled future also counts as finished but holds no result, and result() must not be
        // called on it.
        if (future.resultCount() == 0)
            std::abort();
        speakers.push_back(future.result());
    }
    return speakers;
}

void speakerModels(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<Speaker> speakers = buildSpeakers();
        benchmark::DoNotOptimize(speakers.data());
    }
    // The counter is multiplied by the iterations and divided by the measured time: 32 systems at
    // 16 ms an iteration show as 2000 per second.
    state.counters["systems_per_s"] = benchmark::Counter(kSystems, benchmark::Counter::kIsIterationInvariantRate);
}

// Builds a DSP whose outputs each draw on one input, dealt out in turn: with two inputs, output 3
// would take input 1. At least one input is required, since the routing takes the remainder by
// that count.
Tebik::AudioSystem::DSP bypassDsp(std::size_t inputs, std::size_t outputs, bool limited)
{
    auto internal = std::make_shared<Tebik::AudioSystem::DSP::Internal>();
    for (std::size_t i = 0; i < inputs; ++i)
        internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
    for (std::size_t k = 0; k < outputs; ++k) {
        internal->outputFilters.push_back(
            std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0, 20.0));
        internal->routing.push_back({k % inputs});
        std::vector<Tebik::AudioSystem::LimitEntry> limits;
        if (limited)
            limits.push_back({1, 800.0, std::make_shared<Tebik::SerialFilter>(Tebik::standardGrid())});
        // An unlimited output still gets its empty list, so that filters, routing and limits stay
        // aligned by output index.
        internal->outputLimits.push_back(std::move(limits));
    }
    if (limited)
        internal->inputLimits.assign(inputs, 20.0);
    return Tebik::AudioSystem::DSP(std::move(internal));
}

//! Every system's speaker fed through its amplifier from the matrix output of its subsystem.
struct Wired
{
    Tebik::AudioSystemExcited system;
    QList<Tebil::AudioSystemRoutingBuilder::SpeakerRecord> records;
};

// Wires from the matrix to the amplifiers to the boxes. Connections are keyed by the receiving
// input, so an input has one source while an output may feed several: matrix output 0 drives
// amplifiers 0 and 4.
Wired wiredSystem()
{
    Wired wired;
    const std::vector<Speaker> speakers = buildSpeakers();
    const Tebik::AudioSystem::DSP matrix = bypassDsp(1, kSubsystems, false);
    wired.system.dsps.push_back(matrix);
    for (int a = 0; a < kAmplifiers; ++a) {
        const Tebik::AudioSystem::DSP amp = bypassDsp(1, kSystemsPerAmplifier * kBoxes, true);
        wired.system.dsps.push_back(amp);
        wired.system.connections[amp.input(0)] = matrix.output(std::size_t(a % kSubsystems));
        for (int j = 0; j < kSystemsPerAmplifier; ++j) {
            // Amplifier 5 with j = 2 gives system 22, whose 12 boxes take the amplifier's outputs
            // 24 to 35.
            const int s = a * kSystemsPerAmplifier + j;
            const Speaker &speaker = speakers[std::size_t(s)];
            for (int c = 0; c < kBoxes; ++c)
                wired.system.connections[speaker.input(std::size_t(c))] = amp.output(std::size_t(j * kBoxes + c));
            wired.system.addSpeaker(Speaker(speaker));
            wired.records << Tebil::AudioSystemRoutingBuilder::SpeakerRecord{speaker, a % kSubsystems, nullptr};
        }
    }
    // One value of 1 with zero phase for each of the 8193 bins of the standard grid; the length
    // has to match that grid.
    wired.system.setExcitation(std::make_shared<const Tebik::ExcitationSpectrum>(
        std::vector<std::complex<float>>(8193, {1.0f, 0.0f}), Tebik::standardGrid()));
    return wired;
}

void headroom(benchmark::State &state)
{
    const Wired wired = wiredSystem();
    for (auto _ : state) {
        const auto tables =
            Tebil::AudioSystemRoutingBuilder::computeHeadroom(wired.system, wired.records, kSubsystems);
        benchmark::DoNotOptimize(tables.data());
    }
    state.counters["systems_per_s"] = benchmark::Counter(kSystems, benchmark::Counter::kIsIterationInvariantRate);
}

//! The delay-alignment jobs of every system at one listener, one task per system on all pool threads.
void arrivalTimes(benchmark::State &state)
{
    const Wired wired = wiredSystem();
    const std::vector<Speaker> &speakers = wired.system.speakers;
    const QVector3D listener(25.0f, 3.0f, 1.2f);
    // The tasks share the wired system by reference and only read it. That holds because
    // blockingMapped() returns after the last task has ended, while wired is still in scope.
    const std::function<std::optional<double>(const Speaker &)> arrival = [&](const Speaker &speaker) {
        return Tebil::arrivalTimeAt(wired.system, speaker, listener, 0.0);
    };
    for (auto _ : state) {
        QList<std::optional<double>> times =
            QtConcurrent::blockingMapped<QList<std::optional<double>>>(speakers.cbegin(), speakers.cend(), arrival);
        benchmark::DoNotOptimize(times);
    }
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    state.counters["sources_per_s"] = benchmark::Counter(kSystems, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Wall-clock time is used because much of the work is done on other threads, whose processor time
// the default measurement of the calling thread leaves out.
BENCHMARK(arrivalTimes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(speakerModels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(headroom)->Unit(benchmark::kMillisecond);

// Rigging blocks of the speaker library hold pixmaps, and speaker models are assembled in the main thread.
int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    // The platform plugin is chosen in the QGuiApplication constructor, so the variable must be
    // set before it. A value from the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has already taken its own options out of argv, and this call takes out the benchmark's.
    // Whatever is left is reported as unrecognised and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
