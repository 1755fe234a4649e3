/*
 * Keeps a subscription on the syncer of each custom controller that one device lists, and answers
 * what those controllers do to a channel. A refresh compares the manager's list with the map of
 * followed controllers, adds and drops entries, and announces the difference once. Each entry owns
 * a counted subscription, so removing it from the map is what ends the interest in the values.
 * Syncer signals are filtered for this device and passed on as the watcher's own. Most queries ask
 * the manager for its current syncers, whereas the checks of a referenced control look only in the
 * map.
 */
#include "tebil/cus/devicewatcher.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/device/device.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

using Tebik::CusConCtlType;

//! Controllers whose definition is not settled tell nothing about values.
bool hasUsableDefinition(const DeviceSyncer &syncer)
{
    const DefinitionState state = syncer.state();
    return state != DefinitionState::Empty && state != DefinitionState::Inconsistent;
}

//! Every mute state but NotMuted counts as muted.
bool isMuted(const QVariant &value)
{
    // A variant of any other type is read as a plain bool, so PartiallyMuted and NoState have to
    // be caught here, before the conversion.
    if (value.userType() == qMetaTypeId<Tebik::CusConMuteValue>())
        return value.value<Tebik::CusConMuteValue>() != Tebik::CusConMuteValue::NotMuted;
    return value.toBool();
}

} // namespace

// --- value subscription

DeviceWatcher::ValueSubscription::ValueSubscription(DeviceSyncer *syncer)
    : mSyncer(syncer)
{
    // Each object with a non-null syncer accounts for exactly one subscribeValues call, which
    // release() pays back. Every copy and move below has to keep that balance.
    if (mSyncer)
        mSyncer->subscribeValues();
}

DeviceWatcher::ValueSubscription::ValueSubscription(const ValueSubscription &other)
    : ValueSubscription(other.mSyncer.data())
{
}

DeviceWatcher::ValueSubscription::ValueSubscription(ValueSubscription &&other) noexcept
    : mSyncer(std::move(other.mSyncer))
{
    // The count moves over with the pointer and the syncer is not called. Clearing the source
    // keeps its destructor from unsubscribing a count it no longer owns.
    other.mSyncer.clear();
}

DeviceWatcher::ValueSubscription &DeviceWatcher::ValueSubscription::operator=(const ValueSubscription &other)
{
    if (this != &other) {
        // Subscribe before letting go, so a syncer shared by both never drops to no subscriber.
        DeviceSyncer *syncer = other.mSyncer.data();
        if (syncer)
            syncer->subscribeValues();
        release();
        mSyncer = syncer;
    }
    return *this;
}

DeviceWatcher::ValueSubscription &DeviceWatcher::ValueSubscription::operator=(ValueSubscription &&other) noexcept
{
    if (this != &other) {
        // Releasing first is enough here, unlike in the copy assignment: if both objects share a
        // syncer, the source still holds its own count, so two subscribers become one and never
        // none.
        release();
        mSyncer = std::move(other.mSyncer);
        other.mSyncer.clear();
    }
    return *this;
}

DeviceWatcher::ValueSubscription::~ValueSubscription()
{
    release();
}

void DeviceWatcher::ValueSubscription::release()
{
    if (mSyncer)
        mSyncer->unsubscribeValues();
    // After the clear, a second release does nothing. A syncer that has been destroyed already
    // reads as null above and is not called.
    mSyncer.clear();
}

// --- watcher

DeviceWatcher::DeviceWatcher(Manager *manager, Tebik::Device *device, QObject *parent)
    : QObject(parent)
    , mManager(manager)
    , mDevice(device)
{
    if (!mManager)
        return;
    // The manager reports lists of every device. The null test matters because mDevice becomes
    // null once its device is destroyed, and a null report would then compare equal.
    connect(mManager, &Manager::receivedListFromDevice, this, [this](Tebik::Device *listed) {
        if (listed && listed == mDevice)
            refresh();
    });
    // Picks up a list the manager received before this watcher existed.
    refresh();
}

DeviceWatcher::~DeviceWatcher() = default;

// Entries already followed are left untouched, so their subscriptions continue without a gap. If
// the device listed A and B and now lists B and C, C is added, A is dropped, and one signal is
// sent.
void DeviceWatcher::refresh()
{
    if (!mManager)
        return;
    const QList<QByteArray> ids = mManager->cusConIdsOf(mDevice);
    bool changed = false;
    for (const QByteArray &cusConId : ids) {
        if (mWatched.contains(cusConId))
            continue;
        // An identifier for which the manager has no syncer is passed over and does not count as a
        // change; a later refresh tries it again.
        if (DeviceSyncer *syncer = mManager->syncer(cusConId)) {
            watch(cusConId, syncer);
            changed = true;
        }
    }
    // keys() returns a separate list, which lets the loop take entries out of the map.
    const QList<QByteArray> watched = mWatched.keys();
    for (const QByteArray &cusConId : watched) {
        if (ids.contains(cusConId))
            continue;
        // The taken entry lives until the end of this loop pass. The syncer is therefore
        // disconnected first and unsubscribed afterwards, so signals caused by the unsubscribing
        // don't reach this watcher. The destroyed connection goes too, so the old syncer's end
        // can't remove a later entry with the same identifier.
        const WatchEntry entry = mWatched.take(cusConId);
        if (DeviceSyncer *syncer = entry.subscription.syncer())
            disconnect(syncer, nullptr, this, nullptr);
        changed = true;
    }
    if (changed)
        Q_EMIT cusConDefinitionsChanged();
}

void DeviceWatcher::watch(const QByteArray &cusConId, DeviceSyncer *syncer)
{
    mWatched.insert(cusConId, WatchEntry{syncer, ValueSubscription(syncer)});
    // The identifier is captured by value, since by the time destroyed is emitted the DeviceSyncer
    // part of the object is gone and can't be asked for it. Removing the entry then also discards
    // its plain cusCon pointer.
    connect(syncer, &QObject::destroyed, this, [this, cusConId] { onSyncerDestroyed(cusConId); });
    connect(syncer, &DeviceSyncer::stateChanged, this, [this](bool hasDefinitionStateChanged) {
        // A false argument means the combined value state changed; this watcher reports value
        // states per device through valueStateChangedForDevice instead.
        if (hasDefinitionStateChanged)
            Q_EMIT cusConDefinitionsChanged();
    });
    connect(syncer, &DeviceSyncer::valuesChangedOnDevice, this,
            [this](Tebil::Cus::CusValueAddress addr, Tebik::Device *device) {
                if (device && device == mDevice)
                    Q_EMIT cusConValuesChanged(addr);
            });
    connect(syncer, &DeviceSyncer::valueStateChangedForDevice, this, [this](const Tebik::Device *device) {
        if (device && device == mDevice)
            Q_EMIT cusConValueStateChanged();
    });
}

void DeviceWatcher::onSyncerDestroyed(const QByteArray &cusConId)
{
    // The subscription's guarded pointer is already null: nothing is released on the dying syncer.
    mWatched.remove(cusConId);
    Q_EMIT cusConDefinitionsChanged();
}

// Built from the manager at each call rather than from mWatched, so the order is that of the
// device's list and identifiers without a syncer are left out.
QList<const DeviceSyncer *> DeviceWatcher::syncers() const
{
    QList<const DeviceSyncer *> result;
    if (!mManager)
        return result;
    const QList<QByteArray> ids = mManager->cusConIdsOf(mDevice);
    for (const QByteArray &cusConId : ids) {
        if (const DeviceSyncer *syncer = mManager->syncer(cusConId))
            result.append(syncer);
    }
    return result;
}

// --- channel queries

void DeviceWatcher::forEachActiveControl(const Tebik::TIAddr &channel, std::initializer_list<CusConCtlType> kinds,
                                         const ActiveControlVisitor &visit) const
{
    const QList<const DeviceSyncer *> all = syncers();
    for (const DeviceSyncer *syncer : all) {
        // Skips, in turn, controllers without a settled definition, those bypassed as a whole, and
        // those with no values known for this device. The values are the device's own, not the
        // controller's combined ones.
        if (!hasUsableDefinition(*syncer))
            continue;
        const Tebik::CusConValues values = syncer->valuesOnDevice(mDevice);
        if (values.isBypass || values.ctlValues.isEmpty())
            continue;
        const Tebik::CusConDefinition &definition = syncer->definition();
        for (size_t p = 0; p < definition.controls.size(); ++p) {
            const Tebik::CusConCtlDefinition &control = definition.controls[p];
            // A value list shorter than the definition has nothing for the missing positions.
            if (std::find(kinds.begin(), kinds.end(), control.type) == kinds.end() || int(p) >= values.ctlValues.size())
                continue;
            // Counts how often the control reaches the channel. A channel connected twice gets the
            // effect twice, which is why n is handed to the visitor.
            const int n = control.countAddressMatches(mDevice, channel);
            const Tebik::CusConValue &value = values.ctlValues.at(int(p));
            if (n > 0 && !value.isBypass)
                visit(control, n, value);
        }
    }
}

int DeviceWatcher::delaySamples(const Tebik::TIAddr &channel) const
{
    int samples = 0;
    forEachActiveControl(channel, {CusConCtlType::Delay},
                         [&](const Tebik::CusConCtlDefinition &, int n, const Tebik::CusConValue &value) {
                             // A delay of 96 samples connected twice and another of 48 connected
                             // once add up to 240.
                             samples += n * value.value.toInt();
                         });
    return samples;
}

std::pair<bool, double> DeviceWatcher::gainAndMute(const Tebik::TIAddr &channel) const
{
    bool muted = false;
    double gain = 0.0;
    forEachActiveControl(channel, {CusConCtlType::Gain, CusConCtlType::Mute},
                         [&](const Tebik::CusConCtlDefinition &control, int n, const Tebik::CusConValue &value) {
                             if (control.type == CusConCtlType::Mute) {
                                 muted = muted || isMuted(value.value);
                             } else {
                                 const auto gainValue = value.value.value<Tebik::CusConGainValue>();
                                 // Gains in dB add up, so -3 dB connected twice and +1 dB
                                 // connected once give -5 dB. A muted gain control still adds its
                                 // gain, and the sum goes on after a mute is found.
                                 gain += n * gainValue.gain;
                                 muted = muted || gainValue.isMute;
                             }
                         });
    return {muted, gain};
}

// Looks at definitions only: values, bypass and definition state play no part, so a bypassed Gain
// control still gives 2. A Gain ends the search at once, while a Mute is only remembered because a
// Gain may follow.
int DeviceWatcher::levelControlKind(const Tebik::TIAddr &channel) const
{
    bool hasMute = false;
    const QList<const DeviceSyncer *> all = syncers();
    for (const DeviceSyncer *syncer : all) {
        for (const Tebik::CusConCtlDefinition &control : syncer->definition().controls) {
            if (control.countAddressMatches(mDevice, channel) == 0)
                continue;
            if (control.type == CusConCtlType::Gain)
                return 2;
            if (control.type == CusConCtlType::Mute)
                hasMute = true;
        }
    }
    return hasMute ? 1 : 0;
}

// Like levelControlKind, this tells whether such a control exists, not whether it delays anything
// now; a bypassed one counts.
bool DeviceWatcher::hasDelayControl(const Tebik::TIAddr &channel) const
{
    const QList<const DeviceSyncer *> all = syncers();
    for (const DeviceSyncer *syncer : all) {
        for (const Tebik::CusConCtlDefinition &control : syncer->definition().controls) {
            if (control.type == CusConCtlType::Delay && control.countAddressMatches(mDevice, channel) > 0)
                return true;
        }
    }
    return false;
}

bool DeviceWatcher::isControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel,
                                 std::initializer_list<CusConCtlType> kinds) const
{
    // The lookup uses the followed controllers, so one that the manager knows but refresh() has
    // not picked up gives false.
    const auto entry = mWatched.constFind(ref.cusConId);
    if (entry == mWatched.constEnd() || !entry->cusCon)
        return false;
    const std::vector<Tebik::CusConCtlDefinition> &controls = entry->cusCon->definition().controls;
    const auto acts = [&](const Tebik::CusConCtlDefinition &control) {
        return std::find(kinds.begin(), kinds.end(), control.type) != kinds.end()
               && control.countAddressMatches(mDevice, channel) > 0;
    };
    if (ref.ctlPos < 0)
        return std::any_of(controls.begin(), controls.end(), acts);
    // The range test has to come first, as a reference can outlast a change of the definition:
    // position 3 in a controller with three controls gives false.
    return size_t(ref.ctlPos) < controls.size() && acts(controls[size_t(ref.ctlPos)]);
}

bool DeviceWatcher::isDelayControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const
{
    return isControlled(ref, channel, {CusConCtlType::Delay});
}

bool DeviceWatcher::isEqControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const
{
    return isControlled(ref, channel, {CusConCtlType::EqParametric});
}

bool DeviceWatcher::isLevelControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const
{
    return isControlled(ref, channel, {CusConCtlType::Gain, CusConCtlType::Mute});
}

QList<Tebik::EqBand> DeviceWatcher::eqBands(const Tebik::TIAddr &channel) const
{
    return eqBandsOnChannel(mManager, mDevice, channel);
}

std::unique_ptr<Tebik::SerialFilter> DeviceWatcher::eqFilter(const Tebik::TIAddr &channel) const
{
    return eqFilterOnChannel(mManager, mDevice, channel);
}

int DeviceWatcher::usedEqBands(const Tebik::TIAddr &channel) const
{
    // The qualifier is needed: inside this class the plain name finds the member, which hides the
    // free function of the same name.
    return Cus::usedEqBands(mManager, mDevice, channel);
}

} // namespace Cus
} // namespace Tebil
