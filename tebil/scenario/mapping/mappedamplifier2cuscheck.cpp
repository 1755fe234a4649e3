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

#include <QDebug>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <utility>

namespace Tebil {

bool cusConValuesMatchDevice(const Cus::Manager *manager, const DabCusConModel *cusConModel, DeviceObject *amplifier,
                             const Tebik::Device *device)
{
    if (!manager)
        return false;
    if (!cusConModel)
        return true;
    for (DabCusConObject *cusCon : cusConModel->cusCons()) {
        if (!amplifier || !cusCon->devices().contains(amplifier))
            continue;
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
        QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
    }

protected:
    void subRequestFinished(Tebik::AbstractRequest *) override { startNext(); }

private:
    void startNext()
    {
        if (isDone())
            return;
        if (mSteps.isEmpty()) {
            finishNow();
            return;
        }
        Tebik::AbstractRequest *request = mSteps.takeFirst()();
        if (!request) {
            failNow(Tebik::AbstractRequest::Aborted);
            return;
        }
        addRequest(request, 1.0);
    }

    QList<Step> mSteps;
};

} // namespace

bool MappedAmplifier2::cusConsDiffer() const
{
    return !cusConDefinitionsInSync() || !cusConValuesInSync();
}

bool MappedAmplifier2::isCusConSubmissionRunning() const
{
    return !mCusConSubmission.isNull();
}

bool MappedAmplifier2::submitCusCons()
{
    Tebik::Device *device = physicalDevice();
    const QList<DabCusConObject *> assigned = connectedCusCons();
    if (!device || !mManager || !mCusConManager || assigned.isEmpty() || isCusConSubmissionRunning()
        || isPresetLibUploadRunning())
        return false;
    // Building a definition may give the controller its identifier, which decides what the device must carry.
    QList<std::pair<std::shared_ptr<Tebik::CusConDefinition>, Tebik::CusConValues>> controllers;
    for (DabCusConObject *cusCon : assigned)
        controllers.append({std::make_shared<Tebik::CusConDefinition>(*cusCon->definition()), cusCon->values()});
    const bool install = !cusConDefinitionsInSync();

    QPointer<Tebik::Device> target(device);
    QList<CusConStepsRequest::Step> steps;
    if (install) {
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
    mCusConSubmission = request;
    setState(Dad::Syncing);
    mManager->trackRequest(request, CusConSubmissionWeight);
    const auto ended = [this, target](bool succeeded) {
        mCusConSubmission.clear();
        // The manager learns what the device now carries from its list; the watcher then decides the state.
        if (target && mCusConManager)
            mCusConManager->requestList(target.data());
        updateState();
        Q_EMIT cusConSubmissionEnded(succeeded);
    };
    connect(request, &Tebik::AbstractRequest::finished, this, [ended] { ended(true); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, ended](Tebik::AbstractRequest::FailureReason reason) {
                qWarning().noquote() << "Custom controls of" << displayName() << "not submitted:"
                                     << Tebik::AbstractRequest::failureReasonText(reason);
                ended(false);
            });
    return true;
}

} // namespace Tebil
