// Automatic splay: rating one candidate splay of a flown line of 12 piston
// boxes at about 1000 points and 241 frequencies (with one pool thread and
// with all), the geometric prefilter over 30 tilts and four angles at seven
// joints (491,520 options), and the rated prefilter over 10,000 options at
// the eight octave frequencies. Enumeration and decoding alone are timed by
// scenario_benchmarks.
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/dad/autosplay/splaygeometry.h"
#include "zuv/dad/autosplay/splayrating.h"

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
#include <QThreadPool>

#include <cstdlib>

namespace {

QJsonObject descriptor()
{
    BenchmarkSupport::LineArrayBox box;
    box.gravityCentre = QJsonArray{0.05, 0, -0.2};
    box.referencePoint = QJsonArray{0.3, 0, -0.2};
    box.filterSettings = QJsonArray{"flat"};
    box.boxAngles = QJsonArray{0, 2, 4, 6};
    // The frame offers the same four angles as the boxes, so each joint multiplies the options by
    // four: seven joints give 16,384 splays for one tilt.
    box.frameAngles = box.boxAngles;
    return BenchmarkSupport::lineArrayDescriptor(box);
}

//! The library, loaded once for all cases.
struct Library
{
    // Writes the archive into the temporary directory and then loads it, in that order; a failed
    // write aborts, since every case needs the library.
    Library()
    {
        const QString path = dir.filePath(QStringLiteral("bm.tvsd"));
        if (!BenchmarkSupport::writeDefinitionArchive(path, descriptor(),
                                                      {{QStringLiteral("spk/p.spk"), BenchmarkSupport::flatSpk()}}))
            std::abort();
        library.loadDescriptor(path);
    }

    //! The frame and the boxes, 10 m up.
    Tebil::Dad::SpeakerSystemData line(int boxes) const
    {
        Tebil::DeviceIdentity identity;
        identity.systemType = QStringLiteral("bm.line");
        identity.components.append({QStringLiteral("bm.fly"), 0.0});
        for (int i = 0; i < boxes; ++i)
            identity.components.append({QStringLiteral("bm.box"), 2.0});
        // The data is given the address of the library member, so a line must not outlive this
        // object. The one from library() is static and lasts through all cases.
        Tebil::Dad::SpeakerSystemData data(&library, identity);
        data.setPlacement(QVector3D(0.0f, 0.0f, 10.0f), 0.0, false);
        QList<Tebil::Dad::SpeakerSystemData::ComponentState> states;
        // One state for the frame and one for each box, hence the inclusive bound: 13 states for
        // 12 boxes.
        for (int i = 0; i <= boxes; ++i)
            states.append(Tebil::Dad::SpeakerSystemData::ComponentState());
        data.setComponentStates(states);
        return data;
    }

    QTemporaryDir dir;
    Tebil::SpeakerLibrary library{nullptr};
};

const Library &library()
{
    static Library l;
    return l;
}

//! Two stretches of audience on the aim, 5 to 25 m and 30 to 60 m, at floor level.
std::vector<Zuv::Dad::TargetSegment> audience()
{
    return {{{5.0, 0.0, 0.0}, {25.0, 0.0, 0.0}, 0.0, 6.0}, {{30.0, 0.0, 0.0}, {60.0, 0.0, 0.0}, -7.0, 4.0}};
}

// Times only the rating: both audio systems, the context and its reference are prepared before the
// loop. An argument of 0 leaves the pool at the size it was found with.
void rate(benchmark::State &state)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    if (state.range(0) > 0)
        pool->setMaxThreadCount(int(state.range(0)));
    Tebil::Dad::SpeakerSystemData data = library().line(12);
    // Built before setComponentValues() changes data, so the reference keeps the angles line()
    // gave it: 0 for the frame and 2 for each box.
    const Tebik::AudioSystem reference = Zuv::Dad::buildSingleSpeakerAudioSystem(data);
    // Thirteen values, the frame's first. The candidate has 4 there and 2 for all 12 boxes.
    std::vector<double> splay(13, 2.0);
    splay[0] = 4.0;
    data.setComponentValues(splay);
    const Tebik::AudioSystem candidate = Zuv::Dad::buildSingleSpeakerAudioSystem(data);
    // 0.04 m steps: 500 points on each stretch.
    Zuv::Dad::SplayRatingContext context(audience(), 10.0, 1.0, Zuv::Dad::ratingBandSet(0, 0), 0.04, 15.0);
    context.setReference(reference);
    for (auto _ : state)
        benchmark::DoNotOptimize(context.rate(candidate).scoreT);
    // The pool is global, so its size is put back for the cases that run afterwards.
    pool->setMaxThreadCount(threads);
    state.counters["points"] = double(context.points().size());
    state.counters["frequencies"] = double(context.bands().omegas.size());
}

void geometricPrefilter(benchmark::State &state)
{
    Tebil::Dad::SpeakerSystemData data = library().line(7);
    QList<double> thetas;
    // Tilts from -4.0 to 1.8 in steps of 0.2, each computed from the index so that rounding does
    // not add up. With 16,384 splays per tilt they make up the full option count.
    for (int i = 0; i < 30; ++i)
        thetas << -4.0 + 0.2 * i;
    // The candidates have to be set before splayOptions() enumerates, as they are part of what it
    // combines.
    data.setTopAngleCandidates(thetas);
    const std::vector<quint64> options = data.splayOptions();
    Tebil::Dad::SplayCandidates decoder = Tebil::Dad::splayCandidates(data);
    const std::vector<double> guess{5.0, 7.0, 9.5, 12.0, 15.0, 19.0, 24.0};
    // Declared outside the loop so that the counter can report it afterwards. The input is the
    // same in each iteration, so the last count stands for all.
    std::size_t left = 0;
    for (auto _ : state) {
        std::vector<double> scores;
        scores.reserve(options.size());
        // Options are stored as 64-bit codes and decoded one by one inside the timed loop, so
        // decoding and the growth of the score list are part of the measured time.
        for (quint64 option : options)
            scores.push_back(Zuv::Dad::geometricScore(decoder.optionAngles(option), guess, 8, 7));
        const Zuv::Dad::GeometricPrefilterResult kept = Zuv::Dad::geometricPrefilter(scores, 10, 10000, 20.0);
        left = std::size_t(std::count(kept.passes.begin(), kept.passes.end(), true));
        benchmark::DoNotOptimize(left);
    }
    state.counters["options"] = double(options.size());
    state.counters["kept"] = double(left);
}

void ratedPrefilter(benchmark::State &state)
{
    Tebil::Dad::SpeakerSystemData data = library().line(7);
    QList<double> thetas;
    for (int i = 0; i < 30; ++i)
        thetas << -4.0 + 0.2 * i;
    data.setTopAngleCandidates(thetas);
    std::vector<Zuv::Dad::SplayingOption> options = Zuv::Dad::splayingOptions(data.splayOptions());
    // Keeps the first 10,000 of the 491,520 options, in the order of enumeration.
    options.resize(10000);
    const std::vector<double> reference = data.componentAngles();
    for (auto _ : state) {
        // A new context for each iteration, so its construction is timed too and nothing carries
        // over from an earlier rating.
        Zuv::Dad::SplayRatingContext context(audience(), 10.0, 1.0, Zuv::Dad::ratedPrefilterBandSet(2), 0.15, 15.0);
        const Zuv::Dad::SplayOptionResult rated = Zuv::Dad::rateSplayingOptions(context, options, data, reference);
        benchmark::DoNotOptimize(rated.bestScore.scoreT);
    }
    state.counters["options"] = double(options.size());
}

} // namespace

// The argument is the pool size, with 0 for the pool as it stands. Wall-clock time is needed
// because the pool's threads do not count towards the calling thread's processor time.
BENCHMARK(rate)->ArgName("poolThreads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(geometricPrefilter)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the library does not repeat the 10,000 ratings to settle its timing.
BENCHMARK(ratedPrefilter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The speaker library's rigging blocks hold pixmaps, and speakers are assembled through the event loop.
int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    // Must precede the application object, which picks its platform plugin on construction; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
