#include "tebil/simulation/speakermodel.h"

#include "tebil/scenario/loudspeakers/componentplacements.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/preset/util/asyncfuture.h"

#include <QDebug>
#include <QException>
#include <QFutureInterface>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Tebil::Dad {

namespace AF = Tebik::AsyncFuture;

namespace {

using Speaker = Tebik::AudioSystem::Speaker;

constexpr double kDegreesToRadians = 0.017453292519943295;

//! A future that is finished and holds nothing: the system cannot be modelled.
QFuture<Speaker> withoutResult()
{
    QFutureInterface<Speaker> promise;
    promise.reportStarted();
    promise.reportFinished();
    return promise.future();
}

//! Hands on a QException as it is; anything else arrives as an unhandled exception.
[[noreturn]] void rethrowAsQException()
{
    try {
        throw;
    } catch (const QException &) {
        throw;
    } catch (...) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        throw QUnhandledException(std::current_exception());
#else
        throw QUnhandledException();
#endif
    }
}

//! A future failed with the exception being handled; call it in a catch block only.
QFuture<Speaker> failedWithCurrentException()
{
    AF::Deferred<Speaker> failed;
    try {
        rethrowAsQException();
    } catch (const QException &e) {
        failed.reportException(e);
    }
    return failed.future();
}

//! The radiator of a finished build; rethrows what a failed build stored.
Tebik::CompositeRadiator finishedRadiator(const QFuture<Tebik::CompositeRadiator> &future)
{
    QFuture<Tebik::CompositeRadiator> copy = future;
    // waitForFinished rethrows the stored exception; the future has finished, so nothing waits here.
    copy.waitForFinished();
    if (!AF::hasResult(copy))
        throw std::runtime_error("Radiator build was cancelled");
    return copy.result();
}

std::shared_ptr<Tebik::CompositeRadiator> placedRadiator(const Tebik::Placement &placement, double gainDb)
{
    auto radiator = std::make_shared<Tebik::CompositeRadiator>();
    radiator->setPlacement(placement);
    radiator->setGainDb(gainDb);
    return radiator;
}

} // namespace

Speaker assembleSpeaker(const SpeakerAssembly &assembly)
{
    const SpeakerSystemData &data = assembly.systemData;
    std::vector<std::shared_ptr<Tebik::Radiator>> radiators;
    for (const ComponentModel &model : assembly.components) {
        Tebik::CompositeRadiator r = finishedRadiator(model.radiator);
        if (assembly.ownDsp) {
            std::vector<std::unique_ptr<Tebik::Radiator>> elements = r.takeRadiators();
            for (std::size_t e = 0; e < elements.size(); ++e) {
                auto single = placedRadiator(model.placement, 0.0);
                single->addRadiator(std::move(elements[e]));
                // A muted element keeps its slot so that the DSP channels after it keep their inputs.
                if (data.isElementMuted(model.componentIndex, int(e)))
                    single->mute();
                radiators.push_back(std::move(single));
            }
        } else if (!model.inputGroups.isEmpty()) {
            std::vector<std::unique_ptr<Tebik::Radiator>> elements = r.takeRadiators();
            for (const QList<int> &group : model.inputGroups) {
                auto input = placedRadiator(model.placement, model.gainDb);
                for (int index : group) {
                    std::unique_ptr<Tebik::Radiator> &element = elements.at(std::size_t(index));
                    if (!element)
                        throw std::out_of_range("Element named by two input groups");
                    input->addRadiator(std::move(element));
                }
                radiators.push_back(std::move(input));
            }
        } else {
            auto whole = std::make_shared<Tebik::CompositeRadiator>(std::move(r));
            whole->setPlacement(model.placement);
            whole->setGainDb(model.gainDb);
            radiators.push_back(std::move(whole));
        }
    }

    Speaker speaker;
    speaker.radiators = std::move(radiators);
    const QVector3D &position = data.position();
    speaker.setPosition(double(position.x()), double(position.y()), double(position.z()));
    speaker.setAzimuth(data.dirPhi() * kDegreesToRadians);
    speaker.setGainDb(data.gainDb());
    return speaker;
}

QFuture<Speaker> assembleWhenReady(const QFuture<void> &allRadiators, SpeakerAssembly assembly)
{
    // An assembly takes tens of microseconds, less than waking a pool thread: it runs here when
    // the radiators are ready (built once per filter setting, they mostly are), else in the main
    // thread as they finish, and never waits in a queue of the pool.
    if (allRadiators.isFinished()) {
        if (allRadiators.isCanceled()) {
            AF::Deferred<Speaker> failed;
            failed.failLike(allRadiators);
            return failed.future();
        }
        try {
            return AF::completed(assembleSpeaker(assembly));
        } catch (...) {
            return failedWithCurrentException();
        }
    }
    auto shared = std::make_shared<const SpeakerAssembly>(std::move(assembly));
    return AF::then(allRadiators, AF::mainThreadContext(), [shared]() -> Speaker {
        try {
            return assembleSpeaker(*shared);
        } catch (...) {
            rethrowAsQException();
        }
    });
}

QFuture<Speaker> speakerModel(const SpeakerSystemData &systemData)
{
    const QList<Tebik::Placement> placements = elementPlacements(systemData);
    if (placements.size() < systemData.componentCount()) {
        // A setup that cannot be evaluated: there is nothing to place the components at.
        qWarning() << "No placement for every component of" << systemData.systemId();
        return withoutResult();
    }

    SpeakerAssembly assembly;
    assembly.ownDsp = systemData.description().hasOwnDsp();
    assembly.systemData = systemData;
    QList<QFuture<Tebik::CompositeRadiator>> radiators;
    try {
        for (int i = 0; i < systemData.componentCount(); ++i) {
            const SpeakerComponentDescription description = systemData.componentDescription(i);
            if (description.id().isEmpty())
                continue;
            const int k = systemData.filterSettingIndex(i);
            if (k < 0 || k >= description.filterSettings().size()) {
                qWarning() << "Reference to non-existant filterSetting" << k << "encountered";
                return withoutResult();
            }
            ComponentModel model;
            model.componentIndex = i;
            model.inputGroups = description.inputs();
            model.gainDb = systemData.componentGainDb(i);
            model.placement = placements.at(i);
            model.radiator = description.radiator(k);
            radiators << model.radiator;
            assembly.components << std::move(model);
        }
    } catch (...) {
        return failedWithCurrentException();
    }
    return assembleWhenReady(AF::combine(radiators), std::move(assembly));
}

QFuture<Speaker> speakerModel(LoudspeakerSystemObject *system)
{
    return speakerModel(system->systemData());
}

} // namespace Tebil::Dad
