#pragma once

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include <QList>
#include <QObject>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Tebik {
class AbstractRequest;
class Device;
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * Keeps a device's live preset and the device in step while the device is in
 * live mode. Edits of the preset are collected for a short window from the
 * first one and sent as groups of live commands; groups the device reports
 * are applied to the preset without being echoed back. Only the owner lifts
 * NotSynced, once it knows the preset and the device agree.
 */
class LiveSyncer : public QObject
{
    Q_OBJECT

public:
    enum State {
        NotSynced = 0, //!< edits are not streamed; the preset may differ from the device
        Synced = 1,    //!< every edit sent so far has been acknowledged
        Pending = 2,   //!< edits are queued or a group is on its way
    };
    Q_ENUM(State)

    enum Reason {
        Failed = 0,          //!< a group failed, or a command from the device could not be applied
        ResyncRequested = 1, //!< the device asks for a full preset resynchronisation
        Normal = 2,
    };
    Q_ENUM(Reason)

    //! Edits join the window that the first of them opened.
    static constexpr int CollectWindowMs = 120;
    //! A group of single-value commands is closed at this size.
    static constexpr int GroupSize = 10;

    //! Neither the preset nor the device is owned. Only a directly connected device reports groups.
    LiveSyncer(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent);
    ~LiveSyncer() override;

    State state() const { return mState; }
    //! Emits with reason Normal when the state changes.
    void setState(State state);
    //! Aborts the groups in flight, empties the queue and stops the window.
    void clear();

Q_SIGNALS:
    void syncStateChanged(Tebil::LiveSyncer::State state, Tebil::LiveSyncer::Reason reason);

private:
    struct QueueEntry
    {
        Tebik::TIAddr address;
        Tebik::ChangeType changeType = Tebik::Other;
        bool isStructureChange = false;
        Tebik::TIAddr relAddr;
    };

    void onValueChanged(const Tebik::TIAddr &address);
    void onStructureChanged(const Tebik::TIAddr &parent, Tebik::ChangeType changeType, const Tebik::TIAddr &relAddr);
    void onPresetAboutToChange();
    void sendQueued();
    void sendGroup(const Tebik::LiveCmdGroup &group);
    void onLiveCmdGroupReceived(const Tebik::LiveCmdGroup &group);
    void applyRemote(const Tebik::LiveCmd &command);
    //! Moves the queued edits of later siblings down when a child was removed.
    void correctQueueForRemoval(const Tebik::TIAddr &child);
    void changeState(State state, Reason reason);
    void loseSync(Reason reason);

    Tebik::DPreset *mPreset;
    Tebik::Device *mDevice;
    State mState = NotSynced;
    QList<QueueEntry> mQueue;
    QList<Tebik::AbstractRequest *> mInFlight;
    QTimer *mTimer;
    bool mApplyingRemote = false;
};

/*!
 * Whether every element below the first names its tag by a binary code: an
 * element without code would end the address on the wire and set another item.
 */
bool hasLiveAddressCodes(const Tebik::TIAddr &address);

} // namespace Tebil
