/*
 * Compares the controllers the scenario assigns to an amplifier with those on its linked device,
 * and sends them there when asked. A submission first passes cusConSubmissionBlocker(), then
 * becomes a list of steps that CusConStepsRequest runs strictly in order: erase and definitions if
 * the definitions differ, then the values. The running request is remembered in mCusConSubmission,
 * which blocks a second one until the first has ended. On either outcome the manager is asked for
 * the device's list again, the state is updated and cusConSubmissionEnded() reports the result.
 */
#include "tebil/scenario/mapping/mappedamplifier2cuscheck.h"

#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/mapping/mappedamplifier2.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcusconvaluerequest.h"
#include "tebik/device/device.h"
#include "tebik/device/requests/sequentialrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QDebug>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <utility>

namespace Tebil {

// Stops at the first connected control that disagrees. With two connected controls, the first
// matching and the second differing in one position, the second makes the result false. With a
// null amplifier the loop skips each control, so the result is true once a manager and a model
// exist.
bool cusConValuesMatchDevice(const Cus::Manager *manager, const DabCusConModel *cusConModel, DeviceObject *amplifier,
                             const Tebik::Device *device)
{
    if (!manager)
        return false;
    // A missing model holds no control that could disagree. The manager is tested before it, so a
    // null manager gives false even when there is no model.
    if (!cusConModel)
        return true;
    for (DabCusConObject *cusCon : cusConModel->cusCons()) {
        if (!amplifier || !cusCon->devices().contains(amplifier))
            continue;
        // The reported state is checked before the values, so values are compared only for a
        // device the syncer calls InSync.
        const Cus::DeviceSyncer *syncer = manager->syncer(cusCon->cusConId());
        if (!syncer || syncer->valueStateOfDevice(device) != Cus::ValueState::InSync)
            return false;
        if (!Tebik::CusConValues::changedPositions(syncer->valuesOnDevice(device), cusCon->values()).isEmpty())
            return false;
    }
    return true;
}

bool MappedAmplifier2::cusConValuesInSync() const
{
    return cusConValuesMatchDevice(mCusConManager.data(), mCusConModel.data(), databaseAmp(), physicalDevice());
}

namespace {

//! Runs its steps one after another, each made and started only when the one before has finished.
class CusConStepsRequest : public Tebik::SequentialRequest
{
public:
    //! Makes the step's request and starts it; null when it cannot be made.
    using Step = std::function<Tebik::AbstractRequest *()>;

    //! The first step starts on the next pass of the event loop, after the caller connected.
    explicit CusConStepsRequest(QList<Step> steps)
        : mSteps(std::move(steps))
    {
        // Queuing also lets an empty step list finish, or a first step fail, only after the
        // constructor has returned. Having this object as context drops the call if the request is
        // destroyed before the event loop gets to it.
        QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
    }

protected:
    void subRequestFinished(Tebik::AbstractRequest *) override { startNext(); }

private:
    void startNext()
    {
        // A sub-request may still report after the sequence has ended; no further step may be made
        // then.
        if (isDone())
            return;
        if (mSteps.isEmpty()) {
            finishNow();
            return;
        }
        // The step leaves the list before it runs, so it runs at most once, and it is called only
        // now so that it sees the device as it is at this moment.
        Tebik::AbstractRequest *request = mSteps.takeFirst()();
        if (!request) {
            // No request is added on this path, so nothing calls startNext() again and the steps
            // left in the list stay unmade.
            failNow(Tebik::AbstractRequest::Aborted);
            return;
        }
        addRequest(request, 1.0);
    }

    // The steps not yet started, in running order; it shrinks from the front.
    QList<Step> mSteps;
};

} // namespace

bool MappedAmplifier2::cusConsDiffer() const
{
    // The definitions are asked first; the values are compared only when the definitions agree.
    return !cusConDefinitionsInSync() || !cusConValuesInSync();
}

bool MappedAmplifier2::isCusConSubmissionRunning() const
{
    return !mCusConSubmission.isNull();
}

// Returns the first reason that applies, and an empty string when a submission may start. The
// order matters: the device is tested for null before it is used.
QString MappedAmplifier2::cusConSubmissionBlocker() const
{
    const Tebik::Device *device = physicalDevice();
    if (!mManager || !device || syncState() == Dad::Unmapped)
        return tr("The amplifier is not linked to a device.");
    // One component being offline is enough to block, even if the sync state is not Offline.
    if (syncState() == Dad::Offline || !device->allComponentsOnline())
        return tr("The device is offline.");
    if (!mCusConManager)
        return tr("The Custom Controls on the device are not known.");
    if (isCusConSubmissionRunning())
        return tr("A submission of Custom Controls is still running.");
    if (isPresetLibUploadRunning())
        return tr("The preset library is still being uploaded.");
    // Unmapped and Offline have returned above. Remaining states without a case of their own, such
    // as Inconsistent, reach the default text.
    switch (syncState()) {
    case Dad::ReadyToSync:
    case Dad::InSync:
        break;
    case Dad::Syncing:
        return tr("A sync with the device is still running.");
    case Dad::Communicating:
        return tr("The state of the device is still being read.");
    case Dad::SyncLost:
        return tr("The state of the device could not be read.");
    default:
        return tr("The device does not fit the amplifier.");
    }
    if (connectedCusCons().isEmpty())
        return tr("The scenario assigns no Custom Controls to this amplifier.");
    return QString();
}

// submitCusCons() takes its install path on this same answer. When the definitions agree, nothing
// is erased and only values are sent.
bool MappedAmplifier2::cusConSubmissionErases() const
{
    return !cusConDefinitionsInSync();
}

// False means blocked, with nothing changed. True means only that the request was set up; its
// outcome arrives later through cusConSubmissionEnded().
bool MappedAmplifier2::submitCusCons()
{
    if (!cusConSubmissionBlocker().isEmpty())
        return false;
    Tebik::Device *device = physicalDevice();
    // Building a definition may give the controller its identifier, which decides what the device must carry.
    QList<std::pair<std::shared_ptr<Tebik::CusConDefinition>, Tebik::CusConValues>> controllers;
    // Definitions and values are copied here because the steps run later from the event loop;
    // scenario edits made meanwhile do not reach a running submission.
    for (DabCusConObject *cusCon : connectedCusCons())
        controllers.append({std::make_shared<Tebik::CusConDefinition>(*cusCon->definition()), cusCon->values()});
    // Has to stay below the loop, because the definitions built there can change the answer.
    const bool install = cusConSubmissionErases();

    // The device may be destroyed between two steps. Each step then finds a null pointer and
    // returns null, which ends the sequence as Aborted.
    QPointer<Tebik::Device> target(device);
    QList<CusConStepsRequest::Step> steps;
    if (install) {
        // The erase must come first; after the definitions it would remove what they had just
        // installed.
        steps << [target]() -> Tebik::AbstractRequest * {
            return target ? target->createEraseRequest(Tebik::Device::CusCons | Tebik::Device::UserSettings)
                          : nullptr;
        };
        for (const auto &controller : qAsConst(controllers)) {
            const std::shared_ptr<Tebik::CusConDefinition> definition = controller.first;
            steps << [target, definition]() -> Tebik::AbstractRequest * {
                if (!target)
                    return nullptr;
                auto *request = new Tebik::SubmitCusConDefinitionRequest(target.data(), definition);
                request->start();
                return request;
            };
        }
    }
    // Values follow all definitions. Two controllers give five steps with an install (one erase,
    // two definitions, two values) and two steps without.
    for (const auto &controller : qAsConst(controllers)) {
        const QByteArray record = controller.first->toListRecord();
        const Tebik::CusConValues values = controller.second;
        steps << [target, record, values]() -> Tebik::AbstractRequest * {
            if (!target)
                return nullptr;
            auto *request = new Tebik::SubmitCusConValueRequest(target.data(), record, values);
            request->start();
            return request;
        };
    }
    qDebug().noquote() << (install ? "Installing" : "Sending values of") << controllers.size()
                       << "scenario CusCon(s) on" << device->identityString();

    auto *request = new CusConStepsRequest(steps);
    // Set before the state changes, so code reacting to Syncing already finds a submission
    // running.
    mCusConSubmission = request;
    setState(Dad::Syncing);
    mManager->trackRequest(request, CusConSubmissionWeight);
    // The common end of success and failure; an empty text stands for success. The pointer is
    // cleared first, so updateState() and receivers of the signal no longer see a running
    // submission.
    const auto ended = [this, target](const QString &failure) {
        mCusConSubmission.clear();
        // The manager learns what the device now carries from its list; the watcher then decides the state.
        if (target && mCusConManager)
            mCusConManager->requestList(target.data());
        updateState();
        Q_EMIT cusConSubmissionEnded(failure.isEmpty(), failure);
    };
    // Connecting this late loses no signal, as the first step waits for the event loop.
    connect(request, &Tebik::AbstractRequest::finished, this, [ended] { ended(QString()); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, ended, request](Tebik::AbstractRequest::FailureReason reason) {
                QString failure = Tebik::AbstractRequest::failureReasonText(reason);
                const Tebik::DeviceErrorCode status = request->errorCode();
                // The device's status is added only to a rejection that carries an error code;
                // other reasons keep their plain text.
                if (reason == Tebik::AbstractRequest::Rejected && status.code() != Tebik::DeviceErrorCode::NoErrorCode)
                    failure += QLatin1Char(' ') + tr("Status: %1.").arg(Tebik::deviceErrorCodeText(status));
                qWarning().noquote() << "Custom controls of" << displayName() << "not submitted:" << failure;
                ended(failure);
            });
    return true;
}

} // namespace Tebil
