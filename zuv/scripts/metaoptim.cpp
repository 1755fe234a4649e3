#include "zuv/scripts/metaoptim.h"

#include "zuv/scripts/dadrunresults.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dad/qualitypresets.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/beamsteering/searchstages.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>
#include <random>
#include <utility>

namespace Zuv {

namespace {

Q_LOGGING_CATEGORY(lcMetaOptim, "zuv.scripts.metaoptim")

using Tebil::Mom::OptimizerParams;

const QString TypeUnknown = QStringLiteral("-- unknown --");
const char *const ZuvVersion = "1.2.1";

const QRegularExpression &folderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\w(?:[\\w+-.])*$"));
    return pattern;
}

OptimizerParams setB()
{
    OptimizerParams p;
    p.order = 5;
    p.inertia_weight = 2.0;
    p.gauss_x = true;
    p.use_2step_pre_optim = true;
    p.use_postoptim = false;
    p.n_freq_nodes = 20;
    p.go_population = 200;
    p.de_par_f = 0.7;
    p.de_init_bounds_factor = 0.5;
    p.freq_itp = 2;
    p.masterplan = 4;
    p.n_gens = 50;
    p.regularize_high_coeffs = false;
    p.proper_interpolation = true;
    p.reproduce_116 = false;
    return p;
}

OptimizerParams setBPrime(bool wider)
{
    OptimizerParams p = setB();
    p.use_postoptim = true;
    if (wider) {
        p.order = 6;
        p.spacing_angle = 10.0;
        p.force_symmetry = true;
    }
    return p;
}

OptimizerParams setC()
{
    OptimizerParams p = setB();
    p.n_freq_nodes = 3;
    return p;
}

OptimizerParams setD()
{
    OptimizerParams p;
    p.order = 6;
    p.inertia_weight = 1.0;
    p.gauss_x = true;
    p.use_2step_pre_optim = true;
    p.n_freq_nodes = 100;
    return p;
}

OptimizerParams setE()
{
    OptimizerParams p;
    p.n_beams = 2;
    p.order = 3;
    p.spacing = 0.05;
    p.gauss_x = true;
    p.use_2step_pre_optim = true;
    p.n_freq_nodes = 30;
    p.go_strategy = 1;
    p.go_reduced_ansatz = true;
    p.de_init_bounds_factor = 0.13;
    return p;
}

OptimizerParams setF()
{
    OptimizerParams p = setB();
    p.n_beams = 2;
    p.order = 3;
    p.spacing = 0.1;
    p.n_freq_nodes = OptimizerParams().n_freq_nodes;
    p.de_init_bounds_factor = 0.25;
    return p;
}

//! The project file's name without folders and without its last extension; empty without an extension.
QString baseNameOf(const QString &projectFile)
{
    const QString name = QFileInfo(projectFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

void writeResult(const QString &path, const QJsonObject &document)
{
    if (!writeIndentedJson(path, document))
        qCWarning(lcMetaOptim).noquote() << "Cannot write to" << QDir::toNativeSeparators(path);
}

//! The C-weighting magnitude without its normalising constant.
double cWeight(double f)
{
    const double f2 = f * f;
    return 148693636.0 * f2 / ((f2 + 148693636.0) * (f2 + 424.36));
}

} // namespace

MetaOptiM::MetaOptiM(Tebil::ScenarioConfiguration *configuration, Tebil::ScenarioDbManager *dbManager)
    : configuration(configuration)
    , dbManager(dbManager)
    , algo(new Tebil::BeamsteeringAlgoMom(this))
{
    algo->setOptimizerParams(OptimizerParams());
    // Repeated runs of one set are meant to differ; seeds come from each set's own sequence instead.
    Tebil::Mom::reseedEachRun = false;
}

MetaOptiM::~MetaOptiM() = default;

void MetaOptiM::setServices(Services services)
{
    mServices = std::move(services);
}

MetaOptiM::Job MetaOptiM::readJob(const Tebik::JsonObjectJP &json)
{
    Job job;
    job.dadFileName = json.getString(QStringLiteral("dad_fnam"));
    job.runsPerParam = json.getInt(QStringLiteral("n_runs_per_param"));
    job.scanType = json.getInt(QStringLiteral("scan_type"));
    job.p1List = json.arrayOrEmpty(QStringLiteral("p1_list")).array.toVariantList();
    job.p2List = json.arrayOrEmpty(QStringLiteral("p2_list")).array.toVariantList();
    const QJsonValue folder = json.object.value(QStringLiteral("folder_nam"));
    if (folder.isString())
        job.folderName = folder.toString();
    job.saveToPreset = json.boolOr(QStringLiteral("save_to_preset"), false);
    if (const std::optional<int> n = Tebik::jsonWholeInt(json.object.value(QStringLiteral("n_indep_rater_freqs"))))
        job.indepRaterFreqs = *n;

    // The folder lies inside "out": no separators, no leading dot or dash.
    if (!job.folderName.isEmpty() && !folderPattern().match(job.folderName).hasMatch())
        throw Tebik::ConfigurationError(job.folderName,
                                        QStringLiteral("folderNam not allowed (restrict to letters + numbers!)"));
    if (job.scanType == 446202 && job.p1List.isEmpty())
        throw Tebik::ConfigurationErrorJP(json.path.child(QStringLiteral("p1_list")),
                                          QStringLiteral("Scan type 446202 needs a first list element."));
    return job;
}

void MetaOptiM::runJobs(const Tebik::JsonArrayJP &jobs)
{
    QList<Job> read;
    for (const Tebik::JsonObjectJP &object : jobs.objects())
        read.append(readJob(object));
    for (const Job &job : read)
        run(job);
}

QList<OptimizerParams> MetaOptiM::paramSetsOf(const Job &job, bool *supported)
{
    QList<OptimizerParams> sets;
    if (supported)
        *supported = true;
    switch (job.scanType) {
    case 385600:
        for (bool legacy : {false, true}) {
            OptimizerParams p = setD();
            p.legacy_ref = legacy;
            sets.append(p);
        }
        break;
    case 385900:
        for (bool legacy : {false, true}) {
            for (bool relative : {false, true}) {
                OptimizerParams p = setE();
                p.legacy_ref = legacy;
                p.allow_relative_phase = relative;
                sets.append(p);
            }
        }
        break;
    case 429701:
        for (int population : {50, 100, 150, 200, 300}) {
            for (double factor : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}) {
                OptimizerParams p = setC();
                p.go_population = population;
                p.de_init_bounds_factor = factor;
                sets.append(p);
            }
        }
        break;
    case 446202:
        sets.append(Dad::qualityPresetParams(0, 0));
        sets.append(setB());
        sets.append(setBPrime(!job.p1List.isEmpty() && job.p1List.first().toBool()));
        break;
    case 446203:
        for (const QVariant &nodes : job.p1List) {
            OptimizerParams p = setF();
            p.n_freq_nodes = nodes.toInt();
            p.n_bins_preoptim = 40;
            sets.append(p);
        }
        break;
    case 446204:
        for (const QVariant &nodes : job.p1List) {
            for (const QVariant &bins : job.p2List) {
                OptimizerParams p = setF();
                p.n_freq_nodes = nodes.toInt();
                p.n_bins_preoptim = bins.toInt();
                sets.append(p);
            }
        }
        break;
    default:
        if (supported)
            *supported = false;
        break;
    }
    return sets;
}

void MetaOptiM::run(const Job &job)
{
    qCDebug(lcMetaOptim) << "Initializing scenario" << job.dadFileName << "...";
    bool supported = true;
    paramSets = paramSetsOf(job, &supported);
    if (!supported) {
        qCCritical(lcMetaOptim) << "scan_type" << job.scanType << "not supported by this version of MetaOptiM";
        // A scripted run ends with an error code, never by aborting the process.
        throw Tebik::Exception(QStringLiteral("Aborting"));
    }
    initScenario(job.dadFileName);
    qCDebug(lcMetaOptim) << "Running MetaOptiM with" << job.runsPerParam << "runs per param";

    QDir out(QStringLiteral("out"));
    if (!job.folderName.isEmpty()) {
        out.mkdir(job.folderName);
        out.setPath(out.filePath(job.folderName));
    }
    const QString base = baseNameOf(projectFile);
    for (int i = 0; i < paramSets.size(); ++i) {
        const QJsonObject document =
            runParamSet(paramSets.at(i), job.runsPerParam, job.indepRaterFreqs, job.saveToPreset, i);
        qCDebug(lcMetaOptim) << "Writing result #" << i;
        writeResult(out.filePath(QStringLiteral("%1_result_%2.json").arg(base).arg(i, 3, 10, QLatin1Char('0'))),
                    document);
    }
    if (job.saveToPreset) {
        dbManager->flushChanges();
        const QString path = out.filePath(QStringLiteral("%1_presets.dad").arg(base));
        if (!dbManager->writeProject(path))
            qCWarning(lcMetaOptim).noquote() << "Cannot write to" << QDir::toNativeSeparators(path);
    }
    qCDebug(lcMetaOptim) << "Done.";
}

Tebil::BeamLoudspeakerSystemObject *MetaOptiM::firstBeamSystem() const
{
    return dbManager->devicesModel()->beamLoudspeakerSystems().value(0);
}

Tebik::DPreset *MetaOptiM::beamPresetOf(Tebil::BeamLoudspeakerSystemObject *system) const
{
    if (!system)
        return nullptr;
    return mServices.beamPreset ? mServices.beamPreset(system) : system->dspPreset();
}

void MetaOptiM::initScenario(const QString &file)
{
    // Running on whatever the database held before would score the wrong project.
    if (!dbManager->loadFrom(file))
        throw Tebik::ConfigurationError(file, QStringLiteral(": the project file cannot be loaded"));
    projectFile = file;

    Tebil::BeamLoudspeakerSystemObject *system = firstBeamSystem();
    if (!system)
        throw Tebik::ConfigurationError(file, QStringLiteral(": the project has no beam-steered loudspeaker system"));
    const int mode = system->currentSetup().beamsteeringMode;
    QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> future =
        mServices.buildArray ? mServices.buildArray(system, dbManager)
                             : Tebil::Dad::beamsteeringArrayFor(system, dbManager, 0);
    if (!future.isFinished()) {
        QEventLoop wait;
        QFutureWatcher<std::shared_ptr<Tebil::BeamsteeringArray>> watcher;
        connect(&watcher, &QFutureWatcherBase::finished, &wait, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            wait.exec();
    }
    future.waitForFinished();
    try {
        array = future.isCanceled() ? nullptr : future.result();
    } catch (...) {
        array = nullptr;
    }
    if (!array)
        throw Tebik::ConfigurationError(file, QStringLiteral(": the beam system's array could not be built"));

    Tebil::ListenerObjectsModel *listeners = dbManager->listenerObjectsModel();
    Dad::AudienceInSightOfSpeakerModel inSight(listeners);
    Dad::BeamsteeringAreaModel areaModel(&inSight, listeners);
    inSight.setSpeaker(system);
    inSight.setInSightFilterEnabled(mode != 1);

    Tebik::DPreset *preset = beamPresetOf(system);
    const std::optional<Tebil::Mom::BeamBlob> blob =
        preset ? Tebil::Mom::BeamBlob::fromPreset(*preset) : std::optional<Tebil::Mom::BeamBlob>();
    if (!blob)
        throw Tebik::Exception(QStringLiteral("Failed to read BeamBlob in Project"));

    areaModel.setAreaSettings(blob->areas);
    AreaProjection projection;
    projection.system = system;
    projection.mode = mode;
    projection.soundAreas = areaModel.soundAreas();
    projection.silenceAreas = areaModel.silenceAreas();
    projection.blob = *blob;
    projection.algo = algo;
    const int virtualSegments =
        mServices.projectAreas ? mServices.projectAreas(projection) : projectAreas(projection);
    if (mode == 1)
        qCDebug(lcMetaOptim) << "We have" << projection.soundAreas.size() << "2D Sound Areas &"
                             << projection.silenceAreas.size() << "Silent Areas";
    else
        qCDebug(lcMetaOptim) << "We have" << projection.soundAreas.size() << "1D Sound Areas &"
                             << projection.silenceAreas.size() << "(+" << virtualSegments << "virtual) Silent Areas";
    algo->setArray(array->clone());
}

int MetaOptiM::projectAreas(const AreaProjection &p)
{
    // Every mode but the two-dimensional one projects along the aim line here.
    return *Tebil::projectListenerAreasOfMode(p.mode == 1 ? 1 : 0, p.system, p.soundAreas, p.silenceAreas, p.blob,
                                              *p.algo);
}

QList<double> MetaOptiM::independentGrid(int n)
{
    QList<double> grid;
    for (int k = 0; k < n; ++k)
        grid.append(20.0 * std::exp(double(k) / (double(n) * 0.14476482730108395)));
    return grid;
}

double MetaOptiM::bandMean(const std::vector<double> &values, const std::vector<double> &frequencies, Band band)
{
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size() && i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        bool inBand = true;
        switch (band) {
        case Band::All:
            break;
        case Band::Low:
            inBand = f < 1000.0;
            break;
        case Band::High:
            inBand = f > 1000.0;
            break;
        case Band::Mid:
            inBand = f > 500.0 && f < 5000.0;
            break;
        }
        if (inBand)
            sum += cWeight(f) * values[i];
    }
    return sum / double(values.size());
}

QJsonObject MetaOptiM::jobAndSetKeys(const OptimizerParams &p, int indepRaterFreqs) const
{
    QJsonObject o;
    o.insert(QStringLiteral("dad"), projectFile);
    o.insert(QStringLiteral("optimizer_params"), Tebil::Mom::optimizerParamsToString(p));
    o.insert(QStringLiteral("order"), p.order);
    o.insert(QStringLiteral("order_y"), p.order_y);
    o.insert(QStringLiteral("mixed_phase_terms"), true);
    o.insert(QStringLiteral("gauss_x"), p.gauss_x);
    o.insert(QStringLiteral("gauss_y"), p.gauss_y);
    o.insert(QStringLiteral("loudness_weighting"), p.loudness_weighting);
    o.insert(QStringLiteral("silence_weighting"), p.silence_weighting);
    o.insert(QStringLiteral("flow_weighting"), p.flow_weighting);
    o.insert(QStringLiteral("spacing"), p.spacing);
    o.insert(QStringLiteral("spacing_angle"), p.spacing_angle);
    o.insert(QStringLiteral("n_freq_nodes"), p.n_freq_nodes);
    o.insert(QStringLiteral("inertia_weight"), p.inertia_weight);
    o.insert(QStringLiteral("de_par_f"), p.de_par_f);
    o.insert(QStringLiteral("de_init_bounds_factor"), p.de_init_bounds_factor);
    o.insert(QStringLiteral("go_population"), p.go_population);
    o.insert(QStringLiteral("go_reduced_ansatz"), p.go_reduced_ansatz);
    o.insert(QStringLiteral("allow_relative_phase"), p.allow_relative_phase);
    o.insert(QStringLiteral("n_bins_preoptim"), p.n_bins_preoptim);
    o.insert(QStringLiteral("neighbour_dist"), OptimizerParams::NeighbourDist);
    o.insert(QStringLiteral("neighbour_weight"), OptimizerParams::NeighbourWeight);
    o.insert(QStringLiteral("use_postoptim"), p.use_postoptim);
    o.insert(QStringLiteral("use_2step_pre_optim"), true);
    o.insert(QStringLiteral("delta_1step_optim"), 3.0);
    o.insert(QStringLiteral("coeff_penalty"), 1.0);
    o.insert(QStringLiteral("use_coeff_penalty_max_norm"), false);
    o.insert(QStringLiteral("use_coeff_penalty_scale"), true);
    o.insert(QStringLiteral("n_connection_nodes"), 5);
    o.insert(QStringLiteral("avg_mode_sq_pre"), false);
    o.insert(QStringLiteral("avg_mode_sq_prog"), true);
    o.insert(QStringLiteral("avg_mode_sq_post"), false);
    o.insert(QStringLiteral("delay_diff_penalty_limit"), 1000.0);
    o.insert(QStringLiteral("rel_phase_inertia"), 0.5);
    o.insert(QStringLiteral("nm_ftol"), OptimizerParams::NmFTol);
    o.insert(QStringLiteral("nm_xtol"), OptimizerParams::NmXTol);
    o.insert(QStringLiteral("nm_delta0_abs"), OptimizerParams::NmDelta0Abs);
    o.insert(QStringLiteral("nm_delta0_rel"), OptimizerParams::NmDelta0Rel);
    o.insert(QStringLiteral("nm_use_rel_delta0"), false);
    o.insert(QStringLiteral("nm_ftol_post_run"), 0.0005);
    o.insert(QStringLiteral("nm_xtol_post_run"), 0.01);
    o.insert(QStringLiteral("nm_max_iter_post_run"), 500.0);
    o.insert(QStringLiteral("nm_max_fun_post_run"), 5000.0);
    QString typeId;
    QString typeName;
    int size = 0;
    if (Tebil::BeamLoudspeakerSystemObject *system = firstBeamSystem()) {
        const Tebil::SpeakerSystemDescription description = system->systemDescription();
        typeId = description.id();
        typeName = description.name();
        size = system->componentCount();
    }
    o.insert(QStringLiteral("bsa_type_id"), typeId);
    o.insert(QStringLiteral("bsa_type_name"), typeName.isEmpty() ? TypeUnknown : typeName);
    o.insert(QStringLiteral("bsa_size"), size);
    o.insert(QStringLiteral("base_seed"), int(SetSeed));
    o.insert(QStringLiteral("n_freq_samples_indepscore"), indepRaterFreqs);
    o.insert(QStringLiteral("zuv_version"), QString::fromLatin1(ZuvVersion));
    return o;
}

bool MetaOptiM::runOnce()
{
    QEventLoop wait;
    bool cancelled = false;
    const QMetaObject::Connection finished =
        connect(algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished, &wait, &QEventLoop::quit);
    const QMetaObject::Connection ended =
        connect(algo, &Tebil::AbstractBeamsteeringAlgo::computationCancelled, &wait, [&wait, &cancelled] {
            cancelled = true;
            wait.quit();
        });
    algo->runOptimizer();
    wait.exec();
    disconnect(finished);
    disconnect(ended);
    return !cancelled;
}

QJsonObject MetaOptiM::runParamSet(const OptimizerParams &params, int runsPerParam, int indepRaterFreqs,
                                   bool saveToPreset, int index)
{
    QJsonObject document = jobAndSetKeys(params, indepRaterFreqs);
    algo->setOptimizerParams(params);
    const QList<double> grid = independentGrid(indepRaterFreqs);
    const std::vector<double> gridFrequencies(grid.begin(), grid.end());

    // Each run's generator takes the next seed of the set's own sequence: the runs of a
    // set differ and a set repeats exactly, without touching any process-wide generator.
    auto seeds = std::make_shared<std::mt19937>(SetSeed);
    algo->setRunSeedSource([seeds] { return quint64((*seeds)()); });

    QJsonArray results;
    for (int r = 1; r <= runsPerParam; ++r) {
        qCDebug(lcMetaOptim) << "Starting run #" << r << "/" << runsPerParam << "...";
        QElapsedTimer timer;
        timer.start();
        const bool completed = runOnce();
        QJsonObject run;
        run.insert(QStringLiteral("time_optim"), double(timer.nsecsElapsed()) / 1e9);
        timer.restart();

        std::vector<double> nodeFrequencies;
        std::vector<double> loudness, uniformity, silence, flow, total;
        std::vector<double> indepLoudness, indepUniformity, indepSilence, indepTotal;
        const Tebil::AbstractBeamsteeringAlgo::OptimizerResult &result = algo->optimizerResult();
        if (completed) {
            for (const Tebil::Mom::NodeRecord &node : result.nodes) {
                nodeFrequencies.push_back(node.frequency);
                loudness.push_back(node.score.loudness);
                uniformity.push_back(node.score.uniformity);
                silence.push_back(node.score.silence);
                flow.push_back(node.score.flow);
                total.push_back(node.score.total);
            }
            if (algo->firResult().second) {
                for (const Tebik::BeamScore &score : algo->firResult().second(grid)) {
                    indepLoudness.push_back(score.loudness);
                    indepUniformity.push_back(score.uniformity);
                    indepSilence.push_back(score.silence);
                    indepTotal.push_back(score.total);
                }
            }
        }
        const auto mean = [](const std::vector<double> &v, const std::vector<double> &f, Band band) {
            return bandMean(v, f, band);
        };
        run.insert(QStringLiteral("go_score"), completed ? result.cost : 0.0);
        run.insert(QStringLiteral("l_orig"), mean(loudness, nodeFrequencies, Band::All));
        run.insert(QStringLiteral("r_orig"), mean(uniformity, nodeFrequencies, Band::All));
        run.insert(QStringLiteral("s_orig"), mean(silence, nodeFrequencies, Band::All));
        run.insert(QStringLiteral("f_orig"), mean(flow, nodeFrequencies, Band::All));
        run.insert(QStringLiteral("total_orig"), mean(total, nodeFrequencies, Band::All));
        run.insert(QStringLiteral("total_orig_lf"), mean(total, nodeFrequencies, Band::Low));
        run.insert(QStringLiteral("total_orig_hf"), mean(total, nodeFrequencies, Band::High));
        run.insert(QStringLiteral("l_indep"), mean(indepLoudness, gridFrequencies, Band::All));
        run.insert(QStringLiteral("r_indep"), mean(indepUniformity, gridFrequencies, Band::All));
        run.insert(QStringLiteral("s_indep"), mean(indepSilence, gridFrequencies, Band::All));
        run.insert(QStringLiteral("total_indep"), mean(indepTotal, gridFrequencies, Band::All));
        run.insert(QStringLiteral("total_indep_lf"), mean(indepTotal, gridFrequencies, Band::Low));
        run.insert(QStringLiteral("total_indep_hf"), mean(indepTotal, gridFrequencies, Band::High));
        run.insert(QStringLiteral("total_indep_500_5000"), mean(indepTotal, gridFrequencies, Band::Mid));
        run.insert(QStringLiteral("time_scoring"), double(timer.nsecsElapsed()) / 1e9);
        // A cancelled run leaves no result of its own: the driver still holds the previous one.
        run.insert(QStringLiteral("extra_info"),
                   completed ? result.stats : QJsonObject{{QStringLiteral("cancelled"), true}});
        results.append(run);

        if (saveToPreset && completed)
            saveRunToPreset(QStringLiteral("r%1-%2").arg(index, 3, 10, QLatin1Char('0')).arg(r - 1, 3, 10,
                                                                                               QLatin1Char('0')));
    }
    algo->setRunSeedSource({});
    document.insert(QStringLiteral("results"), results);
    return document;
}

void MetaOptiM::saveRunToPreset(const QString &runName)
{
    Tebil::BeamLoudspeakerSystemObject *system = firstBeamSystem();
    Tebik::DPreset *preset = beamPresetOf(system);
    std::optional<Tebil::Mom::BeamBlob> blob =
        preset ? Tebil::Mom::BeamBlob::fromPreset(*preset) : std::optional<Tebil::Mom::BeamBlob>();
    if (!blob || !array) {
        qCWarning(lcMetaOptim) << "No beam preset to save run" << runName << "into";
        return;
    }
    try {
        array->setFilterStacks(algo->firResult().first);
        array->transferFirsToPreset(preset);
    } catch (const std::exception &e) {
        qCWarning(lcMetaOptim).noquote() << "Run" << runName
                                         << "not saved to the preset:" << QString::fromLocal8Bit(e.what());
        return;
    }
    blob->optimizer_params = algo->optimizerParams();
    Tebil::Mom::BeamBlob::toPreset(*preset, *blob, Tebil::Mom::BeamBlob::AlgorithmIdOn);
    if (mServices.renamePreset) {
        mServices.renamePreset(system, runName);
    } else {
        static const Tebik::TIAddr name = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));
        if (preset->contains(name))
            preset->setValue(name, runName);
    }
}

} // namespace Zuv
