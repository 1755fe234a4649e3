#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/sequentialrequest.h"

#include <QPointer>
#include <QString>

namespace Tebik {

class Device;

/*!
 * Renames a stored preset: reads its image, patches the name and writes it
 * back. When the renamed preset is the one the device is running, it is
 * recalled silently afterwards so that the device shows the new name.
 * Needs the device's binary converter and preset list syncer.
 */
class RenamePresetRequest : public SequentialRequest
{
    Q_OBJECT

public:
    enum State {
        ReceivingPreset = 0,
        SendingPreset = 1,
        SilentRecalling = 2,
        Finished = 3,
        Failed = 4,
    };
    Q_ENUM(State)

    //! Starts at once.
    RenamePresetRequest(Device *device, const QString &newName, PresetInfoList::Index index);
    ~RenamePresetRequest() override;

    State state() const { return mState; }

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    void sendPatched(AbstractRequest *retrieval);

    PresetInfoList::Index mIndex;
    QString mNewName;
    QPointer<Device> mDevice;
    bool mSilentRecall = false;
    State mState = ReceivingPreset;
};

} // namespace Tebik
