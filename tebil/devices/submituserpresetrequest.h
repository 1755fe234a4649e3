#pragma once

#include "tebik/device/requests/sequentialrequest.h"

#include <memory>

namespace Tebik {
class DPreset;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

/*!
 * Stores a user preset in a free user slot. A user preset is only complete
 * with the stored base preset it derives from; when it comes without that
 * context, the base preset is read from the device first and attached.
 */
class SubmitUserPresetRequest : public Tebik::SequentialRequest
{
    Q_OBJECT

public:
    //! Starts at once. Throws SchedulePresetIdxFailed when a preset with context finds no free slot.
    SubmitUserPresetRequest(std::unique_ptr<Tebik::DPreset> preset, Tebik::PresetListSyncer *syncer);
    ~SubmitUserPresetRequest() override;

    //! 0 while the base preset is read, 1 once the upload was issued: tells which step failed.
    int uploading() const { return mUploading; }
    const Tebik::DPreset *preset() const { return mPreset.get(); }

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    void upload(double weight);

    int mUploading = 0;
    std::unique_ptr<Tebik::DPreset> mPreset;
    Tebik::PresetListSyncer *mSyncer;
};

} // namespace Tebil
