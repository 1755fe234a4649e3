#pragma once

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMetaType>
#include <QObject>

namespace Tebil {
namespace Amp2 {

/*!
 * How a DA channel is muted: by its own "mute", or through the outputs routed
 * from it. The lists hold one entry per routed output in the order of
 * channelOutputMap().
 */
class MuteStates
{
    Q_GADGET
    Q_PROPERTY(bool isChanPartiallyMuted READ isChanPartiallyMuted WRITE setChanPartiallyMuted)
    Q_PROPERTY(bool isChanExplicitlyMuted READ isChanExplicitlyMuted WRITE setChanExplicitlyMuted)
    Q_PROPERTY(bool areAllOutputsMuted READ areAllOutputsMuted)

public:
    static MuteStates fromPreset(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);

    bool isChanPartiallyMuted() const { return mIsChanPartiallyMuted; }
    void setChanPartiallyMuted(bool on)
    {
        if (mIsChanPartiallyMuted != on)
            mIsChanPartiallyMuted = on;
    }
    bool isChanExplicitlyMuted() const { return mIsChanExplicitlyMuted; }
    void setChanExplicitlyMuted(bool on)
    {
        if (mIsChanExplicitlyMuted != on)
            mIsChanExplicitlyMuted = on;
    }
    const QList<bool> &channelMutes() const { return mChannelMutes; }
    const QList<bool> &outputMutes() const { return mOutputMutes; }

    //! True also when no output is routed.
    bool areAllOutputsMuted() const;
    //! True also when no output is routed.
    bool areNoOutputsMuted() const;

    bool operator==(const MuteStates &o) const
    {
        return mIsChanPartiallyMuted == o.mIsChanPartiallyMuted && mChannelMutes == o.mChannelMutes
               && mIsChanExplicitlyMuted == o.mIsChanExplicitlyMuted && mOutputMutes == o.mOutputMutes;
    }
    bool operator!=(const MuteStates &o) const { return !(*this == o); }

private:
    bool mIsChanPartiallyMuted = false;
    QList<bool> mChannelMutes;
    bool mIsChanExplicitlyMuted = false;
    QList<bool> mOutputMutes;
};

/*!
 * What the mute button of one routed output, named \a name, does now: the
 * output is \a muted itself, silent while its channel is muted
 * (\a silentWithChannel), or plays. The line controller's output buttons and
 * the array designer's say it alike.
 */
QString outputMuteToolTip(const QString &name, bool muted, bool silentWithChannel);

//! Mutes or unmutes every output routed from the channel; the channel's own mute stays.
void setChannelOutputsMute(Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool mute);

} // namespace Amp2
} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::Amp2::MuteStates)
