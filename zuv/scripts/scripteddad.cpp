/*
 * Dispatches a JSON script to its kind of work and carries out the speaker-group kind in full:
 * build a scenario, search for splay angles or take stored ones, compute the EQ, write the
 * results. run() and recompute() both lead to runSpeakerGroup(), which tells them apart by whether
 * stored results came along. Its steps share the working database rather than passing objects
 * around: each looks up the first system again, so the scenario must be built first, the angles
 * set before the EQ is computed, and both done before the result is reported. Errors leave as
 * exceptions.
 */
#include "zuv/scripts/scripteddad.h"

#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/scripts/deviceactionscript.h"
#include "zuv/scripts/metaoptim.h"
#include "zuv/scripts/scriptwait.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonArray>

#include <cmath>

namespace Zuv {

namespace {

QString unsupported(int type)
{
    return QStringLiteral("Unsupported scripttype:") + QString::number(type);
}

// Rounds to the nearest millisecond instead of cutting off: 1,600,000 ns gives 2, where
// QElapsedTimer::elapsed() would give 1.
int scriptRoundedMs(const QElapsedTimer &timer)
{
    return int(std::lround(double(timer.nsecsElapsed()) / 1e6));
}

//! "0.00°": what a joint's angle is called when the rigging gives it no name.
QString scriptAngleText(double angle)
{
    return QStringLiteral("%1°").arg(angle, 0, 'f', 2);
}

} // namespace

ScriptedDad::ScriptedDad(const Tebil::DCRUniversal *repository, QObject *parent)
    : QObject(parent)
    , mConfiguration(new Tebil::ScenarioConfiguration(repository, Tebik::appDataDir(),
                                                      QDir(QCoreApplication::applicationDirPath()), this))
    , mDbManager(Tebil::ScenarioDbManager::createWorkingDb(*mConfiguration))
{
}

// The order matters. The auto-splay object holds a pointer to the database and is a child of this
// object, so left to QObject's own clean-up it would be destroyed only after the database member
// was gone. Deleting it here first avoids that; when it was never created, the pointer is null and
// the delete does nothing. The configuration, also a child, outlives all three.
ScriptedDad::~ScriptedDad()
{
    mBeamArray.reset();
    delete mAutoSplay;
    mDbManager.reset();
}

int ScriptedDad::run(const Tebik::JsonObjectJP &script, const QHostAddress &interfaceAddress)
{
    const int type = script.getInt(QStringLiteral("scripttype"));
    const Tebik::JsonArrayJP parameterArray = script.getArray(QStringLiteral("parameters"));
    const QList<Tebik::JsonObjectJP> parameters = parameterArray.objects();
    int result = 0;
    switch (type) {
    case AutoSplayRuns: {
        ensureAutoSplay();
        QList<SpeakerGroupDef> defs;
        for (const Tebik::JsonObjectJP &object : parameters)
            defs << parseSpeakerGroupDef(object);
        // The empty list asks for a fresh search. The position i becomes part of the result file's
        // name, which recompute() later uses to find the file again.
        for (int i = 0; i < defs.size(); ++i)
            runSpeakerGroup(defs.at(i), i, {});
        break;
    }
    case PresetLibFromAreas: {
        QList<PresetLibDef> defs;
        for (const Tebik::JsonObjectJP &object : parameters)
            defs << parsePresetLibDef(object);
        for (int i = 0; i < defs.size(); ++i)
            runPresetLib(defs.at(i), i);
        break;
    }
    case InvertPresets: {
        QList<InvertDef> defs;
        for (const Tebik::JsonObjectJP &object : parameters)
            defs << parseInvertDef(object);
        for (const InvertDef &def : std::as_const(defs))
            runInvert(def);
        break;
    }
    case MetaOptiMJobs:
        // The array is handed over unparsed, because the job records are read by MetaOptiM and not
        // here.
        runMetaOptiM(parameterArray);
        break;
    case DeviceActions:
        result = runDeviceActions(parameters, interfaceAddress);
        break;
    default:
        throw Tebik::ConfigurationError(QStringLiteral("scripttype"), unsupported(type));
    }
    // A pending script is still working, so the message would be untrue for it.
    if (result != pending)
        qDebug() << "ScriptedDad run finished.";
    return result;
}

// The optimiser object lives for this call only and borrows the configuration and working
// database, so a job works on the same scenario data as the other script types.
void ScriptedDad::runMetaOptiM(const Tebik::JsonArrayJP &parameters)
{
    MetaOptiM meta(mConfiguration, mDbManager.get());
    meta.runJobs(parameters);
}

int ScriptedDad::runDeviceActions(const QList<Tebik::JsonObjectJP> &parameters, const QHostAddress &interfaceAddress)
{
    // Allocated as a child of this object and not as a local, since the script can go on after
    // this method has returned.
    auto *script = new DeviceActionScript(*mConfiguration, interfaceAddress, this);
    QList<DeviceActionScript::Parameters> sets;
    for (const Tebik::JsonObjectJP &object : parameters)
        sets << DeviceActionScript::parseParameters(object);
    // An empty list is refused as well, which is what makes constFirst() valid below.
    if (sets.size() != 1)
        throw Tebik::ConfigurationError(
            QStringLiteral("parameters"),
            QStringLiteral("DeviceActionScript with more than 1 set of parameters is not supported"));
    // Connected before start(), so that an end reported during start() itself is not missed.
    connect(script, &DeviceActionScript::finished, this, &ScriptedDad::finished);
    return script->start(sets.constFirst());
}

void ScriptedDad::recompute(const Tebik::JsonObjectJP &script, const QDir &directory)
{
    const int type = script.getInt(QStringLiteral("scripttype"));
    if (type != AutoSplayRuns)
        throw Tebik::Exception(unsupported(type));
    QList<SpeakerGroupDef> defs;
    for (const Tebik::JsonObjectJP &object : script.getArray(QStringLiteral("parameters")).objects())
        defs << parseSpeakerGroupDef(object);
    ensureAutoSplay();
    for (int i = 0; i < defs.size(); ++i) {
        // The file is found by the definition's name and its position, so the script must list its
        // definitions in the same order as in the run that stored the results. Each file is read
        // just before its own definition runs; an error in a later file therefore surfaces after
        // the earlier definitions are done.
        const Tebik::JsonObjectJP stored =
            Tebik::readJsonFile(directory.filePath(resultFileName(defs.at(i).name, i)));
        runSpeakerGroup(defs.at(i), i, stored.getArray(QStringLiteral("results")).objects());
    }
    qDebug() << "ScriptedDad run finished.";
}

// Creates the algorithm on first use and keeps it for later definitions. The public methods call
// this themselves, because they can be entered without going through run().
void ScriptedDad::ensureAutoSplay()
{
    if (!mAutoSplay)
        mAutoSplay = new Dad::AutoSplayAlgorithm(mDbManager.get(), this);
}

// Looked up on every call and never cached, because clearProject() empties the scenario between
// definitions. Callers must check for null, the answer for a scenario without systems.
Tebil::LoudspeakerSystemObject *ScriptedDad::firstSystem() const
{
    const QList<Tebil::LoudspeakerSystemObject *> systems = mDbManager->devicesModel()->loudspeakerSystems();
    return systems.isEmpty() ? nullptr : systems.first();
}

Tebil::ListenerAreaObject *ScriptedDad::firstArea() const
{
    const QList<Tebil::ListenerAreaObject *> areas = mDbManager->listenerObjectsModel()->listenerAreas();
    return areas.isEmpty() ? nullptr : areas.first();
}

void ScriptedDad::runSpeakerGroup(const SpeakerGroupDef &def, int index, const QList<Tebik::JsonObjectJP> &storedResults)
{
    const bool recomputing = !storedResults.isEmpty();
    if (recomputing)
        qDebug() << "Recompute EQs for #" << index << ":" << def.name;
    else
        qDebug() << "Run #" << index << ":" << def.name;
    // Three height offsets and two audiences make 6 combinations, so 5 stored results are refused,
    // while a seventh would simply go unread. The check stands before clearProject(), so a refusal
    // leaves the working scenario as it was.
    const int combinations = int(def.deltaZs.size() * def.audiences.size());
    // Each combination takes its own stored result: fewer would leave combinations without one.
    if (recomputing && storedResults.size() < combinations)
        throw Tebik::Exception(QStringLiteral("Definition %1 has %2 stored results for %3 combinations")
                                   .arg(def.name)
                                   .arg(storedResults.size())
                                   .arg(combinations));
    ensureAutoSplay();

    // Starting from an empty project makes the system and area added below the first ones, which
    // is how the other methods find them.
    mDbManager->clearProject();
    mDbManager->scenario()->setValue(QStringLiteral("air_absorption"), true);
    mDbManager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("ScriptedDad Project"));
    Tebil::ListenerObjectsModel *listeners = mDbManager->listenerObjectsModel();
    const int areaId = listeners->createObject(Tebil::ListenerObject::TrapeziumArea);
    mDbManager->devicesModel()->addSpeakerSystem(def.systemId, QStringLiteral("speaker"));
    Tebil::LoudspeakerSystemObject *system = firstSystem();
    Tebil::ListenerAreaObject *area = firstArea();
    // A system the library does not define is not added: there would be nothing to splay.
    if (!system)
        throw Tebik::Exception(
            QStringLiteral("Definition %1: speaker system %2 could not be added").arg(def.name, def.systemId));
    if (!area)
        throw Tebik::Exception(QStringLiteral("Definition %1: the listener area could not be added").arg(def.name));
    Tebil::AutoEqObject *autoEq = system->autoEqObject();
    if (!autoEq)
        throw Tebik::Exception(QStringLiteral("Definition %1: the speaker system has no automatic EQ").arg(def.name));

    Tebik::AutoEqConfig eq;
    eq.lowCutOffFilterChar = 2;
    eq.lowCutOffFreq = def.autoEq.lfLimit;
    eq.lowCutOffOrder = def.autoEq.lfOrder;
    eq.highCutOffFilterChar = 2;
    eq.highCutOffFreq = def.autoEq.hfLimit;
    eq.highCutOffOrder = def.autoEq.hfOrder;
    eq.slopeDbOctave = 0.0;
    eq.logSmoothBWOctFraction = 10.0;
    eq.maxBoost_dB = 20.0;
    autoEq->setParameters(eq);
    // Ties the automatic EQ to the area just created, by the id that createObject() returned.
    autoEq->setValue(QStringLiteral("listener_object_id"), areaId);
    // The area's height of 1.0 is the reference for the height offsets: the loop below adds the
    // same 1.0 to the system's height. Change one and the other must follow.
    area->setValue(QStringLiteral("pos_z"), 1.0);
    area->setValue(QStringLiteral("geom.pos_y"), 1.0);

    // The configuration is edited as a local copy and takes effect only through setConfig(). The
    // components must be in place before the splay is reset, and stored angles are later checked
    // against their number.
    Tebil::RiggingSummary config = system->config();
    config.components = resolveComponents(def.componentIds, *mDbManager->speakerLibrary());
    system->setConfig(config);
    mAutoSplay->resetSplay(system);

    Dad::AutoSplayParams params;
    params.loudnessWeight = def.loudnessWeight;
    params.spacingDist = def.soundAreaSpacingDist;
    params.spacingAngle = 15.0;
    params.splDistribution = 0;
    params.bandType = 0;
    params.prefilterRated = def.prefilterOctaves ? 2 : 0;
    params.prefilterRatedThreshold = 0.5;
    params.thetaMin = def.thetaMin;
    params.thetaMax = def.thetaMax;
    params.thetaStep = 0.2;
    params.thetaSelection = def.fixToPinpoints ? 2 : 1;
    params.prefilterGeomHack = def.prefilterGeom;
    params.prefilterGeomThreshold = def.pfGeomThreshold;
    params.prefilterGeomMin = def.pfGeomNScoresMin;
    params.prefilterGeomMax = def.pfGeomNScoresMax;
    // The parameters depend on the definition alone, so they are set once, ahead of the loops over
    // offsets and audiences.
    mAutoSplay->setParams(params);

    QJsonArray results;
    // Counts through both loops with the audience running fastest: given two audiences, the second
    // offset starts at k = 2. The same number selects the stored result and names the EQ file, so
    // changing the loop order would pair stored results with the wrong combinations.
    int k = 0;
    for (double dz : def.deltaZs) {
        for (const QPair<double, double> &audience : def.audiences) {
            const double a = audience.first;
            const double b = audience.second;
            qDebug().nospace() << "dz = " << dz << " , aud = std::pair(" << a << ", " << b << ")";
            system->setValue(QStringLiteral("ls.pos_z"), dz + 1.0);
            // An audience is a start and an end, while the area takes a start and a length: (5,
            // 25) gives position 5 and length 20. The last value is half the end distance, capped
            // at 10: an end of 25 gives 10, an end of 16 gives 8.
            area->setValue(QStringLiteral("pos_x"), a);
            area->setValue(QStringLiteral("geom.pos_x"), b - a);
            area->setValue(QStringLiteral("geom2.pos_y"), std::min(b / 2.0, 10.0));
            // Either branch leaves its angles on the system, which the EQ computation below relies
            // on.
            const OptimStats stats = recomputing ? applyResult(storedResults.at(k)) : runAutoSplay();
            // Only the EQ sees the shortened area; the splay above used the full one. The start
            // moves by 2 and the length shrinks by 2, so the far end stays put: 5 to 25 becomes 7
            // to 25.
            if (def.autoEq.shortenArea) {
                area->setValue(QStringLiteral("pos_x"), a + 2.0);
                area->setValue(QStringLiteral("geom.pos_x"), b - a - 2.0);
                qDebug() << "Shortening listener area to:" << area->outline();
            }
            const EqResult eqResult = computeAutoEq(def.autoEq);
            // The full area must be back before resultJson(), which reads the audience from the
            // area and would otherwise report the shortened one.
            if (def.autoEq.shortenArea) {
                area->setValue(QStringLiteral("pos_x"), a);
                area->setValue(QStringLiteral("geom.pos_x"), b - a);
            }
            results.append(resultJson(stats, eqResult));
            // Called after every combination with all results so far, so that an exception in a
            // later combination does not cost the finished ones.
            writeResultFile(def.name, results, index);
            writeEqSpk(eqResult, QDir(scriptOutputDir()).filePath(eqSpkFileName(index, k)));
            ++k;
        }
    }
}

ScriptedDad::OptimStats ScriptedDad::runAutoSplay()
{
    Tebil::LoudspeakerSystemObject *system = firstSystem();
    Tebil::ListenerAreaObject *area = firstArea();
    if (!system || !area)
        throw Tebik::Exception(QStringLiteral("No speaker system or listener area to splay"));
    ensureAutoSplay();
    // Lets queued events be handled before waitForFinished() blocks this thread for the whole
    // search.
    QCoreApplication::processEvents();
    QFuture<Dad::AutoSplayResult> run = mAutoSplay->run(system, {area}, 1);
    // A failed run holds its text: it leaves here as the script's error.
    run.waitForFinished();
    const Dad::AutoSplayResult result = run.result();
    // The run yields a pair: the winning configuration, which has to be put on the system here to
    // have any effect on the EQ and the report, and the figures about the search.
    system->setConfig(result.first);
    return result.second;
}

// Works in two timed stages: the simulation delivers the model curve, then biquads are fitted to
// it. Cut-offs come from the parameters already stored in the EQ object, whereas the number of
// biquads and the lowest fit frequency come from the settings passed in, so both should stem from
// the same definition.
ScriptedDad::EqResult ScriptedDad::computeAutoEq(const SpeakerGroupAutoEq &settings)
{
    Tebil::LoudspeakerSystemObject *system = firstSystem();
    Tebil::AutoEqObject *autoEq = system ? system->autoEqObject() : nullptr;
    if (!autoEq)
        throw Tebik::Exception(QStringLiteral("No automatic EQ to compute"));
    EqResult eq;
    QElapsedTimer timer;
    timer.start();
    const Tebil::Dad::AutoEqCurves curves =
        awaitScriptFuture(mDbManager->simulation()->computeAutoEqCurves(autoEq), QStringLiteral("The EQ curves"));
    eq.curveDurationMs = scriptRoundedMs(timer);
    // Restarted before the weights are built, so their cost counts towards the biquad duration and
    // not the curve duration.
    timer.restart();

    const Tebik::TargetResponse target(autoEq->parameters(), scriptEqGrid());
    QList<double> weight;
    weight.reserve(curves.modelCurve.size());
    // One weight per point of the model curve, taken at that point's angular frequency.
    // std::norm() is the squared magnitude, so a target response of magnitude 0.5 weighs 0.25
    // against 1 for an unattenuated point.
    for (int n = 0; n < curves.modelCurve.size(); ++n)
        weight << std::norm(target.response(n * curves.grid.angularStep));
    Tebik::BiquadFitRequest request;
    request.magnitude = curves.modelCurve;
    request.weight = weight;
    request.sampling = Tebik::SamplingMetaData(curves.grid.sampleRate, curves.grid.points);
    request.numberOfEqs = settings.nBiquads;
    request.biquadTypeChoice = 3;
    // The fit may reach 10 below the low cut-off: a limit of 60 gives 50.
    request.lowestFrequency = settings.lfLimit - 10.0;
    eq.biquads = awaitScriptFuture(Tebik::startBiquadFit(request), QStringLiteral("The biquad fit"));
    eq.biquadDurationMs = scriptRoundedMs(timer);
    return eq;
}

QJsonObject ScriptedDad::resultJson(const OptimStats &stats, const EqResult &eq)
{
    Tebil::LoudspeakerSystemObject *system = firstSystem();
    Tebil::ListenerAreaObject *area = firstArea();
    if (!system || !area)
        throw Tebik::Exception(QStringLiteral("No speaker system or listener area to report"));
    const Tebil::RiggingSummary config = system->config();
    const Tebil::ComponentHeader frame = system->frameInfo();
    const QVector3D areaPosition(area->value(QStringLiteral("pos_x")).toFloat(),
                                 area->value(QStringLiteral("pos_y")).toFloat(),
                                 area->value(QStringLiteral("pos_z")).toFloat());
    const double length = double(area->value(QStringLiteral("geom.pos_x")).toFloat());

    QJsonObject result;
    result.insert(QStringLiteral("datetime"), QDateTime::currentDateTime().toString(Qt::ISODate));
    result.insert(QStringLiteral("optim_duration_ms"), stats.durationMs);
    result.insert(QStringLiteral("optim_duration_prefilter_ms"), stats.durationPrefilterMs);
    result.insert(QStringLiteral("optim_options"), stats.options);
    result.insert(QStringLiteral("optim_optionsPrefiltered"), stats.optionsPrefiltered);
    result.insert(QStringLiteral("optim_topSolPreFiltDev"), stats.topSolPreFiltDev);
    result.insert(QStringLiteral("optim_thetaHitsLimit"), stats.thetaHitsLimit);
    result.insert(QStringLiteral("optim_geomScoreBest"), stats.geomScoreBest);
    result.insert(QStringLiteral("optim_geomScoreWorst"), stats.geomScoreWorst);
    result.insert(QStringLiteral("optim_scoreL"), stats.scoreL);
    result.insert(QStringLiteral("optim_scoreD"), stats.scoreD);
    result.insert(QStringLiteral("optim_scoreT"), stats.scoreT);
    result.insert(QStringLiteral("autoeq_duration_crv_ms"), eq.curveDurationMs);
    result.insert(QStringLiteral("autoeq_duration_bq_ms"), eq.biquadDurationMs);
    // Both heights carry the common reference of 1.0, so the difference gives back the offset from
    // the definition: 5.0 - 1.0 = 4.0.
    result.insert(QStringLiteral("delta_z"), double(system->position().z()) - double(areaPosition.z()));
    result.insert(QStringLiteral("audience"),
                  QJsonArray{double(areaPosition.x()), double(areaPosition.x()) + length});

    QJsonArray angles;
    QJsonArray names;
    // Fills two parallel arrays with one entry per component. applyResult() reads the numeric one
    // back and needs exactly that count; the names are for the reader of the file.
    for (int i = 0; i < config.components.size(); ++i) {
        const double angle = config.components.at(i).mountAngle;
        angles.append(angle);
        QString name = scriptAngleText(angle);
        // A name belongs to the joint between a component and the one before it, so the first
        // component keeps the numeric text.
        if (i > 0) {
            const Tebil::RiggingGeometry::Connection joint = Tebil::RiggingGeometry::lookup(
                config.components.at(i - 1).partInfo(), config.components.at(i).partInfo(), frame);
            // The lookup compares doubles exactly. With allowed angles 0, 1 and 2, an angle of 2
            // takes the third name, while 2.5 gives -1 and stays "2.50°". The bound on the name
            // list covers a joint with fewer names than angles.
            const int at = joint.allowed_angles.indexOf(angle);
            if (at >= 0 && at < joint.allowed_angle_names.size())
                name = joint.allowed_angle_names.at(at);
        }
        names.append(name);
    }
    result.insert(QStringLiteral("angles"), angles);
    result.insert(QStringLiteral("nominal_angles"), names);
    result.insert(QStringLiteral("pinpoint"), system->pinpoint());
    result.insert(QStringLiteral("eqs"), eqsToJson(eq.biquads));
    return result;
}

ScriptedDad::OptimStats ScriptedDad::applyResult(const Tebik::JsonObjectJP &result)
{
    Tebil::LoudspeakerSystemObject *system = firstSystem();
    if (!system)
        throw Tebik::Exception(QStringLiteral("No speaker system to apply a result to"));
    Tebil::RiggingSummary config = system->config();
    const QList<double> angles = result.getDoubleList(QStringLiteral("angles"));
    if (angles.size() != config.components.size())
        throw Tebik::Exception(QStringLiteral("Unexpected nAngles in result: %1 (expected %2)")
                                   .arg(angles.size())
                                   .arg(config.components.size()));
    // Angles are matched to components by position, in the order resultJson() wrote them.
    for (int i = 0; i < angles.size(); ++i)
        config.components[i].mountAngle = angles.at(i);
    system->setConfig(config);

    // These figures are passed on to resultJson() unchanged, so a recomputed file still tells how
    // long the original search took and how it scored, next to a new date and new EQ durations.
    // The keys must therefore stay the same in both methods.
    OptimStats stats;
    stats.durationMs = result.getInt(QStringLiteral("optim_duration_ms"));
    stats.durationPrefilterMs = result.getInt(QStringLiteral("optim_duration_prefilter_ms"));
    stats.options = result.getInt(QStringLiteral("optim_options"));
    stats.optionsPrefiltered = result.getInt(QStringLiteral("optim_optionsPrefiltered"));
    stats.topSolPreFiltDev = result.getDouble(QStringLiteral("optim_topSolPreFiltDev"));
    stats.thetaHitsLimit = result.getBool(QStringLiteral("optim_thetaHitsLimit"));
    stats.geomScoreBest = result.getDouble(QStringLiteral("optim_geomScoreBest"));
    stats.geomScoreWorst = result.getDouble(QStringLiteral("optim_geomScoreWorst"));
    stats.scoreL = result.getDouble(QStringLiteral("optim_scoreL"));
    stats.scoreD = result.getDouble(QStringLiteral("optim_scoreD"));
    stats.scoreT = result.getDouble(QStringLiteral("optim_scoreT"));
    return stats;
}

} // namespace Zuv
