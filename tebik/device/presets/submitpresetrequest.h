#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/basicrequest.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

namespace Tebik {

class Device;

/*!
 * Writes a preset, one image per component, to one index. Image n goes to
 * component n through every command factory of the device; image n + 1 is
 * built and sent only after every factory answered image n.
 */
class SubmitPresetRequest : public BasicRequest
{
    Q_OBJECT

public:
    //! Sends through the device's communicator. Not started here.
    SubmitPresetRequest(Device *device, QList<QByteArray> images, PresetInfoList::Index index);
    ~SubmitPresetRequest() override;

    //! Sent as byte 1 of every command; set before start().
    void setFlagByte(quint8 flagByte) { mFlagByte = flagByte; }
    quint8 flagByte() const { return mFlagByte; }
    PresetInfoList::Index index() const { return mIndex; }

    void start() override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;
    double mapProgress(double progress) const override;

private:
    //! False when nothing could be sent.
    bool sendPart();

    QPointer<Device> mDevice;
    PresetInfoList::Index mIndex;
    quint8 mFlagByte = 0;
    QList<QByteArray> mImages;
    int mPartsDone = 0;
    int mMembersLeft = -1;
};

} // namespace Tebik
