/*
 * Keeps a preset and a device in step while either is edited. Local value changes are queued and
 * sent together when a timer ends; a structure change goes out at once, ahead of the queue. Each
 * group is tracked in mInFlight until it ends, and the last one to finish turns Pending into
 * Synced. Groups received from the device are applied to the preset with mApplyingRemote set, so
 * they are not sent back. An edit that cannot be carried over leads to NotSynced, where further
 * edits from both sides are ignored until setState() ends it.
 */
#include "tebil/devices/livesyncer.h"

#include "tebik/binpreset/livecommandcodes.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/requests/livecmdrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebil/devconfig/livecommands.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace Tebil {

namespace {

const QString kEq = QStringLiteral("eq");

enum SpecialValue {
    RemoveChild = 0,
    AddChild = 1,
    RequestResync = 2,
};

} // namespace

// The first element is skipped because it is the device item itself, which is not part of a live
// address. A tag for which the name table gives 0 has no code, so the address cannot be sent.
bool hasLiveAddressCodes(const Tebik::TIAddr &address)
{
    for (int i = 1; i < address.size(); ++i) {
        if (Tebik::lookupNameTable(address.at(i).tag) == 0)
            return false;
    }
    return true;
}

LiveSyncer::LiveSyncer(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent)
    : QObject(parent)
    , mPreset(preset)
    , mDevice(device)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(CollectWindowMs);
    // Direct connections matter here: the handlers must run while mApplyingRemote is still set and
    // while the addresses fit the preset as it stands. A queued call would come after the flag is
    // cleared and send a remote edit back.
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &LiveSyncer::onValueChanged, Qt::DirectConnection);
    connect(mPreset, &Tebik::DPreset::structureChanged, this, &LiveSyncer::onStructureChanged, Qt::DirectConnection);
    connect(mPreset, &Tebik::DPreset::presetAboutToChange, this, &LiveSyncer::onPresetAboutToChange,
            Qt::DirectConnection);
    connect(mTimer, &QTimer::timeout, this, &LiveSyncer::sendQueued);
    // Other kinds of device get the outgoing direction only.
    if (auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(mDevice))
        connect(direct, &Tebik::DirectlyConnectedDevice::liveCmdGroupReceived, this,
                &LiveSyncer::onLiveCmdGroupReceived, Qt::DirectConnection);
}

LiveSyncer::~LiveSyncer()
{
    // Groups still in flight must not call back into a syncer that is gone.
    for (Tebik::AbstractRequest *request : qAsConst(mInFlight))
        disconnect(request, nullptr, this, nullptr);
}

void LiveSyncer::setState(State state)
{
    changeState(state, Normal);
}

// The state is stored before the signal, so a slot that calls back sees the new one. Setting the
// same state again emits nothing, and the reason of that second call is not reported.
void LiveSyncer::changeState(State state, Reason reason)
{
    if (state == mState)
        return;
    mState = state;
    Q_EMIT syncStateChanged(state, reason);
}

void LiveSyncer::clear()
{
    // Aborting re-enters the failed handler, which edits mInFlight.
    const QList<Tebik::AbstractRequest *> inFlight = mInFlight;
    for (Tebik::AbstractRequest *request : inFlight)
        request->abort();
    mQueue.clear();
    mTimer->stop();
}

void LiveSyncer::loseSync(Reason reason)
{
    clear();
    changeState(NotSynced, reason);
}

void LiveSyncer::onValueChanged(const Tebik::TIAddr &address)
{
    if (mState == NotSynced || mApplyingRemote)
        return;
    const bool canHandle =
        canStreamValueChange(address, mDevice->deviceData()) && hasLiveAddressCodes(address);
    qDebug().noquote() << address.toString() << "changed, canHandle:" << canHandle;
    if (!canHandle) {
        changeState(NotSynced, Normal);
        return;
    }
    // A queue entry holds the address, not the value, which is read from the preset when the
    // command is built. One entry per address is therefore enough: ten changes within the window
    // send one command with the last value.
    const bool queued = std::any_of(mQueue.cbegin(), mQueue.cend(), [&](const QueueEntry &entry) {
        return !entry.isStructureChange && entry.relAddr.isEmpty() && entry.address == address;
    });
    if (!queued)
        mQueue.append({address, Tebik::Other, false, Tebik::TIAddr()});
    changeState(Pending, Normal);
    // A running timer is not restarted, so the window counts from the first change and a steady
    // stream of edits cannot put off sending forever.
    if (!mTimer->isActive())
        mTimer->start();
}

void LiveSyncer::onStructureChanged(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                                    const Tebik::TIAddr &relAddr)
{
    if (mState == NotSynced || mApplyingRemote)
        return;
    const bool canHandle = canStreamStructureChange(parent, changeType, relAddr, mDevice->deviceData())
                           && hasLiveAddressCodes(parent + relAddr);
    qDebug().noquote() << parent.toString() << "structureChanged:" << changeType << relAddr.toString()
                       << ", canHandle:" << canHandle;
    if (!canHandle) {
        changeState(NotSynced, Normal);
        return;
    }
    // The preset has already lost the child, so the waiting addresses must be adjusted before
    // sendQueued() reads their values from it.
    if (changeType == Tebik::Remove)
        correctQueueForRemoval(parent + relAddr);
    // Goes to the front because the waiting addresses describe the tree after this change; the
    // device has to make the change before it gets those values.
    mQueue.prepend({parent, changeType, true, relAddr});
    mTimer->stop();
    sendQueued();
}

// Drops the waiting values of the removed child and moves its later siblings down by one. After
// the removal of index 1, an entry for index 3 becomes 2 and one for index 0 stays.
void LiveSyncer::correctQueueForRemoval(const Tebik::TIAddr &child)
{
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                                [&](const QueueEntry &entry) {
                                    return !entry.isStructureChange && entry.address.startsWith(child);
                                }),
                 mQueue.end());
    const QString tag = child.last().tag;
    const int removed = child.last().index;
    const Tebik::TIAddr siblingsParent = child.parent();
    for (QueueEntry &entry : mQueue) {
        if (!entry.address.startsWith(siblingsParent))
            continue;
        const int index = entry.address.tagIndex(tag);
        if (removed < index)
            entry.address = entry.address.withTagIndex(tag, index - 1);
    }
}

void LiveSyncer::onPresetAboutToChange()
{
    changeState(NotSynced, Normal);
}

// Empties the queue in order, collecting plain values into shared groups. Structure changes and
// values whose commands are marked as grouped travel in a group of their own, and whatever was
// collected before them is flushed first to keep the order.
void LiveSyncer::sendQueued()
{
    Tebik::LiveCmdGroup group;
    const auto flush = [&] {
        if (!group.isEmpty()) {
            sendGroup(group);
            group = Tebik::LiveCmdGroup();
        }
    };
    while (!mQueue.isEmpty()) {
        const QueueEntry entry = mQueue.takeFirst();
        // Checked between entries and not between commands, so the commands of one value are never
        // split over two groups.
        if (group.size() >= GroupSize)
            flush();
        try {
            if (entry.isStructureChange) {
                qDebug().noquote() << "Preparing cmd for" << entry.address.toString() << entry.changeType
                                   << entry.relAddr.toString();
                flush();
                sendGroup(Tebik::LiveCmdGroup(
                    liveCommandsForEqStructureChange(entry.address, entry.changeType, entry.relAddr, *mPreset)));
                continue;
            }
            const Tebik::TIAddr parent = entry.address.parent();
            // True while a later queue entry lies under the same eq item. With three values of one
            // band waiting, the first two are built with true and the last with false.
            const bool delayRecompute =
                !parent.isEmpty() && parent.last().tag == kEq
                && std::any_of(mQueue.cbegin(), mQueue.cend(),
                               [&](const QueueEntry &next) { return next.address.startsWith(parent); });
            qDebug().noquote() << "Preparing cmd for" << entry.address.toString() << "delayRecompute="
                               << delayRecompute << "...";
            const LiveCommandList commands = liveCommandsForValue(entry.address, *mPreset, delayRecompute);
            if (commands.grouped) {
                flush();
                sendGroup(Tebik::LiveCmdGroup(commands.commands));
            } else {
                for (const Tebik::LiveCmd &command : commands.commands)
                    group.append(command);
            }
        } catch (const Tebik::Exception &e) {
            // The device does not get this edit, so it differs from the preset now.
            qWarning().noquote() << "Cannot build live cmd for" << entry.address.toString() << ":" << e.message();
            changeState(NotSynced, Normal);
        }
    }
    flush();
}

void LiveSyncer::sendGroup(const Tebik::LiveCmdGroup &group)
{
    if (group.isEmpty())
        return;
    qDebug().noquote() << "Sending group of" << group.size() << "cmds";
    // A group never lifts NotSynced: the device may still differ by an edit that was not sent.
    if (mState == Synced)
        changeState(Pending, Normal);
    Tebik::SimpleCommandRequest *request = Tebik::createLiveCmdRequest(mDevice, group);
    // Recorded and connected before start(), so that a request ending within that call is still
    // handled.
    mInFlight.append(request);
    const QString text = group.toString();
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request, text] {
        qDebug().noquote() << text << "finished";
        mInFlight.removeOne(request);
        // The check for Pending keeps a finished group from lifting NotSynced.
        if (mInFlight.isEmpty() && mState == Pending)
            changeState(Synced, Normal);
        if (Tebik::PresetListSyncer *syncer = mDevice->presetListSyncer())
            syncer->markActivePresetDirty();
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, text](Tebik::AbstractRequest::FailureReason reason) {
                qDebug().noquote() << text << "FAILED, reason:" << int(reason);
                // Taken out first, as loseSync() aborts whatever is still in the list.
                mInFlight.removeOne(request);
                loseSync(Failed);
            });
    request->start();
}

void LiveSyncer::onLiveCmdGroupReceived(const Tebik::LiveCmdGroup &group)
{
    if (mState == NotSynced)
        return;
    if (mState == Pending)
        qDebug().noquote() << "Received LiveCmdGroup while" << mQueue.size() << "CmdsQueued...";
    qDebug().noquote() << "Applying" << group.toString();
    for (const Tebik::LiveCmd &command : group.commands()) {
        // Covers just the one call, during which the preset's signals reach the handlers above
        // directly and are ignored.
        mApplyingRemote = true;
        applyRemote(command);
        mApplyingRemote = false;
    }
}

void LiveSyncer::applyRemote(const Tebik::LiveCmd &command)
{
    const Tebik::tV2LiveCommandMsg &head = command.first;
    const Tebik::TIAddr address = Tebik::modelAddressFromPayload(head);
    // A head without address pairs names the device item itself, which no command may change.
    if (address.size() < 2) {
        qWarning().noquote() << "Notification for unknown addr:" << address.toString() << "Losing sync.";
        loseSync(Failed);
        return;
    }
    const QString tag = address.last().tag;
    const Tebik::TreeItemDescription *description = mPreset->itemDescription(tag);

    // An item that can have children is not set to a value: for such a tag the command's value
    // selects an operation, 0 to remove the addressed child, 1 to add one, 2 to ask for a resync.
    // Adding uses the tag only, not the index in the address.
    if (description && !description->childSpecs().isEmpty()) {
        try {
            Tebik::TreeItem *parent = mPreset->item(address.parent());
            switch (head.value) {
            case RemoveChild:
                parent->removeChild(parent->child(tag, address.last().index));
                break;
            case AddChild:
                parent->addChild(tag);
                break;
            case RequestResync:
                loseSync(ResyncRequested);
                break;
            default:
                qWarning().noquote() << "Unsupported SpecialVal" << head.value << "for" << address.toString();
                loseSync(Failed);
                break;
            }
        } catch (const Tebik::TreeItemError &e) {
            qWarning().noquote() << "Failed processing EQ notification:" << e.message();
            loseSync(Failed);
        }
        return;
    }

    // An address the preset lacks shows that the two trees have drifted apart, so sync is given
    // up.
    if (!mPreset->contains(address)) {
        qWarning().noquote() << "Notification for unknown addr:" << address.toString() << "Losing sync.";
        loseSync(Failed);
        return;
    }
    try {
        if (head.hasString()) {
            // The sender counts the terminating zero; the text ends there.
            const QByteArray &bytes = command.second;
            // The bytes "abc" followed by a zero give "abc"; without a zero all bytes are used.
            const int end = bytes.indexOf('\0');
            mPreset->setValue(address, QString::fromLatin1(end < 0 ? bytes : bytes.left(end)), true);
        } else {
            mPreset->item(address)->setBinaryValue(head.value);
        }
    } catch (const Tebik::TreeItemError &e) {
        // A value the item refuses leaves preset and device different, hence the loss of sync.
        qDebug().noquote() << "Received liveCmd contained illegal value:" << e.message();
        loseSync(Failed);
    }
}

} // namespace Tebil
