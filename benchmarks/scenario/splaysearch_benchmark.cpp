// The brute-force splay search space: an array of a frame and six boxes whose
// joints allow eight angles each, 8^6 = 262,144 options, with the top angle
// fixed or balanced from the frame's one pin point.
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "definitionarchive.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Raised by the replaced global operator new below. The cases read it before and after a call and
// take the difference, so allocations made elsewhere in the process in that interval count too.
std::atomic<long long> allocations{0};

//! Boxes for rigging only, with eight angles to choose from.
QJsonObject descriptor()
{
    BenchmarkSupport::LineArrayBox box;
    box.pivotZ = -0.5;
    box.gravityCentre = QJsonArray{0.05, 0, -0.25};
    box.referencePoint = QJsonArray{0, 0, 0};
    // Six boxes have only five joints between them. The sixth factor of eight in 8^6 comes from
    // the frame's joint to the first box, so the frame gets the same list.
    box.boxAngles = QJsonArray{0, 1, 2, 3, 4, 5, 6, 7};
    box.frameAngles = box.boxAngles;
    box.piston = false;
    return BenchmarkSupport::lineArrayDescriptor(box);
}

bool writeArchive(const QString &path)
{
    return BenchmarkSupport::writeDefinitionArchive(path, descriptor());
}

//! The library and the array, loaded once for all cases.
struct Array
{
    Array()
    {
        const QString path = dir.filePath(QStringLiteral("bm.tvsd"));
        // Without the archive there is nothing to measure, so the run ends here instead of timing
        // an empty array.
        if (!writeArchive(path))
            std::abort();
        library.loadDescriptor(path);
        Tebil::DeviceIdentity identity;
        identity.systemType = QStringLiteral("bm.line");
        identity.components.append({QStringLiteral("bm.fly"), 0.0});
        for (int i = 0; i < 6; ++i)
            identity.components.append({QStringLiteral("bm.box"), 1.0});
        data = Tebil::Dad::SpeakerSystemData(&library, identity);
    }

    // Members are destroyed in reverse order: the data, which was built with a pointer to the
    // library, goes first, then the library, and the temporary directory with its archive last.
    QTemporaryDir dir;
    Tebil::SpeakerLibrary library{nullptr};
    Tebil::Dad::SpeakerSystemData data;
};

// Hands out a copy, so that setting the top angle's mode for one case leaves the shared array as
// it was loaded.
Tebil::Dad::SpeakerSystemData arrayData(bool balanceTop)
{
    // Built on the first call, which comes from a running benchmark, when main has already created
    // the QGuiApplication that the library needs.
    static Array array;
    Tebil::Dad::SpeakerSystemData data = array.data;
    data.setBalanceTop(balanceTop);
    return data;
}

void splayOptions(benchmark::State &state)
{
    const Tebil::Dad::SpeakerSystemData data = arrayData(state.range(0) != 0);
    size_t count = 0;
    long long allocated = 0;
    for (auto _ : state) {
        // The two reads enclose only the call under test, leaving the benchmark's own bookkeeping
        // out of the count.
        const long long before = allocations.load();
        std::vector<quint64> options = data.splayOptions();
        allocated += allocations.load() - before;
        count = options.size();
        benchmark::DoNotOptimize(options.data());
    }
    state.counters["options"] = static_cast<double>(count);
    // Divided by the iterations: 30 allocations over 10 iterations show as 3 per call.
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    // The count is for one iteration and the library scales it: 262,144 options at 0.5 s per
    // iteration show as 524,288 per second.
    state.counters["options_per_s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

void optionAngles(benchmark::State &state)
{
    const Tebil::Dad::SpeakerSystemData data = arrayData(state.range(0) != 0);
    const std::vector<quint64> options = data.splayOptions();
    Tebil::Dad::SplayCandidates candidates = Tebil::Dad::splayCandidates(data);
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load();
        // One iteration decodes the whole option list, so the reported time is for a full pass,
        // not for one option.
        for (quint64 option : options) {
            std::vector<double> angles = candidates.optionAngles(option);
            benchmark::DoNotOptimize(angles.data());
        }
        allocated += allocations.load() - before;
    }
    state.counters["options"] = static_cast<double>(options.size());
    // Divided by the options here and by the iterations in the counter, which leaves the
    // allocations of a single optionAngles call.
    state.counters["allocs_per_option"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(options.size()), benchmark::Counter::kAvgIterations);
    state.counters["options_per_s"] =
        benchmark::Counter(static_cast<double>(options.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Counts every allocation, so the counters show what one call allocates.
void *operator new(std::size_t size)
{
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a valid pointer even for size 0.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    // Has to be free, to match the malloc in operator new.
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK(splayOptions)->ArgName("balanceTop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(optionAngles)->ArgName("balanceTop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The speaker library's rigging blocks hold pixmaps: they need a GUI application.
int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    // Qt picks its platform plugin when the application object is constructed, so the default must
    // be set before that. A platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
