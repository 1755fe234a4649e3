/*
 * Stores a user preset as a short chain of sub-requests: the constructor either uploads at once or
 * first reads the base preset, and subRequestFinished() takes the next step. mUploading tells that
 * method which of the two has ended, so upload() sets it before it issues its request.
 */
#include "tebil/devices/submituserpresetrequest.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include <QDebug>

namespace Tebil {

namespace {
constexpr quint8 UserSlotKind = 1;
constexpr quint8 AllComponentsOfFirstList = 254;
} // namespace

SubmitUserPresetRequest::SubmitUserPresetRequest(std::unique_ptr<Tebik::DPreset> preset,
                                                 Tebik::PresetListSyncer *syncer)
    : mPreset(std::move(preset))
    , mSyncer(syncer)
{
    if (mPreset->contains(UserPresetContext::basePresetAddr())) {
        // The upload is the only step here and takes the full weight; after a base read both steps
        // count 0.5.
        upload(1.0);
        return;
    }
    const Tebik::PresetInfoList::Index base = Pup::basePresetRef(*mPreset);
    addRequest(mSyncer->retrievePreset(base, AllComponentsOfFirstList), 0.5);
}

SubmitUserPresetRequest::~SubmitUserPresetRequest() = default;

void SubmitUserPresetRequest::upload(double weight)
{
    mUploading = 1;
    addRequest(mSyncer->submitPresetToFreeSlot(mPreset.get(), UserSlotKind, false), weight);
}

void SubmitUserPresetRequest::subRequestFinished(Tebik::AbstractRequest *request)
{
    if (mUploading == 1) {
        finishNow();
        return;
    }
    // A finished read may still bring no preset; the request then fails with Error and uploading()
    // stays 0.
    auto *read = qobject_cast<Tebik::RetrievePresetRequest *>(request);
    Tebik::DPreset *base = read ? read->preset() : nullptr;
    if (!base) {
        qDebug() << "The base preset read brought no preset";
        failNow(Error);
        return;
    }
    // Detached from its parent first, as the unique_ptr below becomes the sole owner.
    base->setParent(nullptr);
    auto context = std::make_shared<UserPresetContext>();
    context->setPreset(std::unique_ptr<Tebik::DPreset>(base));
    mPreset->setContext(context);
    try {
        upload(0.5);
    } catch (const Tebik::SchedulePresetIdxFailed &e) {
        // Inside a signal handler the exception has nobody to reach: the request fails instead.
        qDebug() << "No free user preset slot:" << e.what();
        failNow(Error);
    }
}

} // namespace Tebil
