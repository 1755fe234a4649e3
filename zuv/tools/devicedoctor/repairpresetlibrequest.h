#pragma once

#include "inconsistencymodels.h"

#include "tebik/device/requests/sequentialrequest.h"

#include <QList>

namespace Tebik {
class PresetListSyncer;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * Removes presets from a device, on the components that hold them, then
 * reads the preset list once. Every sub-request is made (and so started) by
 * the constructor, the erases in removal order before the list read, so the
 * request runs without a start call and deletes itself when it ends.
 */
class RepairPresetLibRequest : public Tebik::SequentialRequest
{
    Q_OBJECT

public:
    RepairPresetLibRequest(Tebik::PresetListSyncer *syncer, const QList<PresetRemoval> &removals);
    ~RepairPresetLibRequest() override;

    //! Finishes the request once every sub-request has finished.
    void start();

    const QList<PresetRemoval> &removals() const { return mRemovals; }
    int subRequestCount() const { return mSubRequestCount; }

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    QList<PresetRemoval> mRemovals;
    int mSubRequestCount = 0;
};

} // namespace Zuv::Sui
