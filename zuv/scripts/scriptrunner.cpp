/*
 * Runs the batch modes and turns their outcome into the code that finished() carries. Most methods
 * follow one path: note the mode, let a helper do the work, clear the mode, emit. The scripted DAD
 * run and the scenario patch also translate Tebik exceptions into codes; an error that escapes a
 * method leaves mCurrentMode set, and reportEscapedError reads it from there. A scripted DAD run
 * may outlast its call, in which case its code is emitted later from a connected handler.
 */
#include "zuv/scripts/scriptrunner.h"

#include "zuv/scripts/batchfailure.h"
#include "zuv/scripts/dsdforge.h"
#include "zuv/scripts/paddgen.h"
#include "zuv/scripts/scenariopatcher.h"
#include "zuv/scripts/scripteddad.h"
#include "zuv/scripts/scripterror.h"
#include "zuv/scripts/speakerlibindex.h"
#include "zuv/scripts/standardoutput.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/identitystrings.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>

#include <memory>

namespace Zuv {

ScriptRunner::ScriptRunner(const Tebil::DCRUniversal *repository, QObject *parent)
    : QObject(parent)
    , mRepository(repository)
{
}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::reportEscapedError(const QString &what) const
{
    reportBatchFailure(mCurrentMode, QStringLiteral("stopped by an error: ") + userText(what));
}

void ScriptRunner::indexSpeakerLibrary(const QString &folder)
{
    enterMode(BatchMode::xovIdx);
    const QString dir = folder.isEmpty() ? Tebil::defaultBuiltInSpeakerLibPath() : folder;
    const int code = indexSpeakerLibraryFolder(dir, mRepository);
    // Left before the signal, so that a slot called directly by it no longer runs under this
    // mode's name.
    leaveMode();
    Q_EMIT finished(code);
}

void ScriptRunner::buildDsd(const QString &workingDir, bool skipValidation)
{
    enterMode(BatchMode::dsdgen);
    const int code = forgeDsd(workingDir, mRepository, skipValidation);
    leaveMode();
    Q_EMIT finished(code);
}

void ScriptRunner::generatePadd(const QString &folder)
{
    enterMode(BatchMode::paddgen);
    const int code = Zuv::generatePadd(folder, mRepository);
    leaveMode();
    Q_EMIT finished(code);
}

void ScriptRunner::runScriptedDad(const QString &scriptFile, const QString &recomputeDir,
                                  const QHostAddress &interfaceAddress)
{
    enterMode(BatchMode::scriptDad);
    int code = 0;
    // Lets the handler below tell a script that could not be read from a run that failed, as the
    // two are reported differently.
    bool readingScript = true;
    try {
        const Tebik::JsonObjectJP script = Tebik::readJsonFile(scriptFile);
        readingScript = false;
        // Owned by the runner rather than by this scope, because a pending run goes on after the
        // method has returned.
        auto *dad = new ScriptedDad(mRepository, this);
        // Recomputing finishes within the call and does not use the interface address; only run()
        // can return pending.
        if (!recomputeDir.isEmpty()) {
            dad->recompute(script, QDir(recomputeDir));
            code = 0;
        } else {
            code = dad->run(script, interfaceAddress);
            if (code == ScriptedDad::pending) {
                mPendingRun = true;
                connect(dad, &ScriptedDad::finished, this, [this](int rc, const QString &cause) {
                    qDebug().noquote() << "ScriptedDad run finished with RC" << QStringLiteral("0x%1").arg(rc, 0, 16);
                    // A run may report again after its first code (a late completion after a failure);
                    // the process ends with the first.
                    if (!mPendingRun)
                        return;
                    // Cleared before the report and the signal, so hasPendingRun() is already
                    // false for whoever receives the code.
                    mPendingRun = false;
                    if (rc != 0)
                        reportBatchFailure(BatchMode::scriptDad, cause);
                    Q_EMIT finished(rc);
                });
            }
        }
    } catch (const Scr::ScriptError &e) {
        // Caught ahead of its base class, which would otherwise take it and replace its own code
        // by 17.
        qCritical().noquote() << "Script error:" << e.message();
        reportBatchFailure(BatchMode::scriptDad, userText(e.message()));
        code = e.code();
    } catch (const Tebik::Exception &e) {
        qCritical().noquote() << "Caught exception:" << e.message();
        reportBatchFailure(BatchMode::scriptDad,
                           readingScript ? readFailure(scriptFile, e) : userText(e.message()));
        code = 17;
    }
    leaveMode();
    // The pending value is a marker, not an exit code: the handler connected above emits the real
    // one.
    if (code != ScriptedDad::pending)
        Q_EMIT finished(code);
}

QJsonObject fileSuffixTable()
{
    // QJsonObject keeps its keys sorted, so the table is printed from "cuscon-definition" to
    // "user-preset", not in the order written here.
    return QJsonObject{{QStringLiteral("speaker-definition"), Tebik::speakerDefinitionSuffix},
                       {QStringLiteral("user-preset"), Tebik::userPresetSuffix},
                       {QStringLiteral("device-definition"), Tebik::dspDefinitionSuffix},
                       {QStringLiteral("cuscon-definition"), Tebik::customControllerSuffix}};
}

void ScriptRunner::printSuffixes()
{
    writeStandardOutput(QJsonDocument(fileSuffixTable()).toJson(QJsonDocument::Indented));
    Q_EMIT finished(0);
}

void ScriptRunner::patchScenario(const QString &file)
{
    enterMode(BatchMode::patchScenario);
    int code = 0;
    try {
        const auto patcher = std::make_unique<ScenarioPatcher>(mRepository);
        patcher->patch(file);
    } catch (const Tebik::Exception &e) {
        qCritical().noquote() << "Caught exception:" << e.message();
        reportBatchFailure(BatchMode::patchScenario, userText(e.message()));
        code = 17;
    }
    leaveMode();
    Q_EMIT finished(code);
}

void dispatchBatchModes(ScriptRunner &runner, const BatchRequest &request)
{
    // The tests are independent, so one request can run several modes, each with its own
    // finished(). An option given with an empty value still counts as present.
    if (request.xovIdx)
        runner.indexSpeakerLibrary(*request.xovIdx);
    if (request.dsdgen)
        runner.buildDsd(*request.dsdgen, request.skipValidation);
    if (request.paddgen)
        runner.generatePadd(*request.paddgen);
    // A pending run returns at once, so the modes below run before it has ended.
    if (request.scriptDad)
        runner.runScriptedDad(*request.scriptDad, request.recompute, request.interfaceAddress);
    if (request.suffixes)
        runner.printSuffixes();
    if (request.patchScenario)
        runner.patchScenario(*request.patchScenario);
}

} // namespace Zuv
