// The simulated sound system of a large scenario: 32 line arrays of a frame
// and 12 piston boxes each, driven by 8 amplifiers of 48 limited outputs from
// a virtual matrix of 4 subsystems. Speaker models are built with one pool
// thread and with all of them; the headroom of every system is computed over
// a flat input signal.
#include "tebil/simulation/amplifierfilterchains.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/speakermodel.h"

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/dsp/bypassfilter.h"
#include "tebik/dsp/excitationspectrum.h"
#include "tebik/dsp/gaindelayphasefilter.h"
#include "tebik/dsp/serialfilter.h"

#include "definitionarchive.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdlib>

namespace {

constexpr int kSystems = 32;
constexpr int kBoxes = 12;
constexpr int kAmplifiers = 8;
constexpr int kSubsystems = 4;
constexpr int kSystemsPerAmplifier = kSystems / kAmplifiers;

using Speaker = Tebik::AudioSystem::Speaker;

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

QJsonObject descriptor()
{
    const QString cabinet = QStringLiteral("geo/c.geom");
    const QJsonObject piston{{"type", "piston"},        {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.05},
                             {"filter", QJsonArray{"bypass"}}, {"max_power_aes", 500},         {"impedance", 8}};
    const QJsonObject box{{"component_id", "~.box"},
                          {"name", "Box"},
                          {"weight", 20.0},
                          {"cabinet", cabinet},
                          {"next_pivot", vec(0, 0, -0.4)},
                          {"gravity_centre", vec(0.05, 0, -0.2)},
                          {"reference_point", vec(0.3, 0, -0.2)},
                          {"filter_settings", QJsonArray{"flat"}},
                          {"is_sub", false},
                          {"type", "single_radiator"},
                          {"element", piston},
                          {"connections", QJsonArray{QJsonObject{{"to", "~.box"}, {"allowed_angles", QJsonArray{0, 2, 4}}}}}};
    const QJsonObject frame{{"component_id", "~.fly"},
                            {"frame_category", 0},
                            {"name", "Fly"},
                            {"weight", 10.0},
                            {"cabinet", cabinet},
                            {"next_pivot", vec(0, 0, -0.1)},
                            {"pin_points", QJsonArray{vec(0.2, 0, 0.1)}},
                            {"connections", QJsonArray{QJsonObject{{"to", "~.box"}, {"allowed_angles", QJsonArray{0, 2}}}}}};
    const QJsonObject line{{"speaker_system_id", "~.line"},
                           {"name", "Line"},
                           {"manufacturer", "Maker"},
                           {"system_category", 0},
                           {"n_max_components", 24},
                           {"frame_ids", QJsonArray{"~.fly"}},
                           {"component_ids", QJsonArray{"~.box"}}};
    return QJsonObject{{"format_version", 4},      {"dsd_id", "bm"},           {"name", "Benchmark"},
                       {"version", 1},             {"vendor_id", 4},           {"filters", QJsonArray()},
                       {"measurements", QJsonArray()}, {"speaker_components", QJsonArray{box}},
                       {"frames", QJsonArray{frame}},  {"speaker_systems", QJsonArray{line}}};
}

bool writeArchive(const QString &path)
{
    return BenchmarkSupport::writeDefinitionArchive(path, descriptor(),
                                                    {{QStringLiteral("spk/p.spk"), BenchmarkSupport::flatSpk()}});
}

//! The library and the systems, made once.
struct Scenario
{
    Scenario()
    {
        const QString path = dir.filePath(QStringLiteral("bm.tvsd"));
        if (!writeArchive(path))
            std::abort();
        library.loadDescriptor(path);
        for (int s = 0; s < kSystems; ++s) {
            Tebil::DeviceIdentity identity;
            identity.systemType = QStringLiteral("bm.line");
            identity.components.append({QStringLiteral("bm.fly"), 0.0});
            for (int i = 0; i < kBoxes; ++i)
                identity.components.append({QStringLiteral("bm.box"), 2.0});
            Tebil::Dad::SpeakerSystemData data(&library, identity);
            data.setPlacement(QVector3D(float(s % 8) * 4.0f, float(s / 8) * 6.0f, 10.0f), 0.0, false);
            QList<Tebil::Dad::SpeakerSystemData::ComponentState> states;
            for (int i = 0; i <= kBoxes; ++i)
                states.append(Tebil::Dad::SpeakerSystemData::ComponentState());
            data.setComponentStates(states);
            systems.push_back(std::move(data));
        }
    }

    QTemporaryDir dir;
    Tebil::SpeakerLibrary library{nullptr};
    std::vector<Tebil::Dad::SpeakerSystemData> systems;
};

Scenario &scenario()
{
    static Scenario s;
    return s;
}

std::vector<Speaker> buildSpeakers()
{
    std::vector<QFuture<Speaker>> futures;
    for (const Tebil::Dad::SpeakerSystemData &data : scenario().systems)
        futures.push_back(Tebil::Dad::speakerModel(data));
    std::vector<Speaker> speakers;
    for (QFuture<Speaker> &future : futures) {
        // The assembly runs in this thread: keep its events flowing.
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (future.resultCount() == 0)
            std::abort();
        speakers.push_back(future.result());
    }
    return speakers;
}

void speakerModels(benchmark::State &state)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int previous = pool->maxThreadCount();
    pool->setMaxThreadCount(state.range(0) == 0 ? QThread::idealThreadCount() : int(state.range(0)));
    for (auto _ : state) {
        std::vector<Speaker> speakers = buildSpeakers();
        benchmark::DoNotOptimize(speakers.data());
    }
    state.counters["threads"] = pool->maxThreadCount();
    state.counters["systems_per_s"] = benchmark::Counter(kSystems, benchmark::Counter::kIsIterationInvariantRate);
    pool->setMaxThreadCount(previous);
}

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
            const int s = a * kSystemsPerAmplifier + j;
            const Speaker &speaker = speakers[std::size_t(s)];
            for (int c = 0; c < kBoxes; ++c)
                wired.system.connections[speaker.input(std::size_t(c))] = amp.output(std::size_t(j * kBoxes + c));
            wired.system.addSpeaker(Speaker(speaker));
            wired.records << Tebil::AudioSystemRoutingBuilder::SpeakerRecord{speaker, a % kSubsystems, nullptr};
        }
    }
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

} // namespace

BENCHMARK(speakerModels)->ArgName("poolThreads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(headroom)->Unit(benchmark::kMillisecond);

// Rigging blocks of the speaker library hold pixmaps, and speaker models are assembled in the main thread.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
