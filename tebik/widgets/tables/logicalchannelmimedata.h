#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QMimeData>

#include <memory>

namespace Tebik {

class DPreset;

/*!
 * Clipboard payload of one channel: a whole preset and the channel's
 * address in it. The preset travels as the object, so only this process
 * can paste it; other programs see the plain-text summary.
 */
class LogicalChannelMimeData : public QMimeData
{
    Q_OBJECT

public:
    //! Keeps a copy of the preset.
    LogicalChannelMimeData(const DPreset &preset, TIAddr channelAddr);
    LogicalChannelMimeData(std::unique_ptr<DPreset> preset, TIAddr channelAddr);
    ~LogicalChannelMimeData() override;

    const DPreset *preset() const { return mPreset.get(); }
    TIAddr channelAddr() const { return mChannelAddr; }

private:
    std::unique_ptr<DPreset> mPreset;
    TIAddr mChannelAddr;
};

} // namespace Tebik
