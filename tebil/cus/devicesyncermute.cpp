// Mute controls of a device-borne custom controller: their state is the mute
// state of the connected channels in the live presets of second-generation
// amplifiers, and setting one writes those presets.
#include "tebil/cus/devicesyncer.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QDebug>

namespace Tebil {
namespace Cus {

using Tebik::CusConMuteValue;

namespace {

// Both tags are compared with the last element of a changed address in connectPreset. MuteTag also
// names the child that applyMuteValue writes below each output.
const QString MuteTag = QStringLiteral("mute");
const QString InputRefTag = QStringLiteral("input-ref");

} // namespace

// The lookup ends in null without a device manager, without a sync manager for the device, or with
// one that is not a SyncManagerAmp2, because qobject_cast passes null through. Callers have to
// handle null as the normal answer for such devices.
Tebik::DPreset *DeviceSyncer::presetOf(Tebik::Device *device) const
{
    auto *amp2 = qobject_cast<SyncManagerAmp2 *>(mDeviceManager ? mDeviceManager->syncManagerFor(device) : nullptr);
    return amp2 ? amp2->preset() : nullptr;
}

// Calling this repeatedly for the same preset changes nothing. The map holds guarded pointers, so
// an entry whose preset has been destroyed reads as null and can't be mistaken for a new preset at
// the same address.
void DeviceSyncer::connectPreset(Tebik::Device *device)
{
    Tebik::DPreset *preset = presetOf(device);
    if (!preset) {
        qWarning().noquote() << "Can't connect preset for" << device->identityString();
        return;
    }
    // Every definition answer comes here; one set of connections per preset is enough.
    if (mConnectedPresets.value(device) == preset)
        return;
    disconnectPreset(device);
    mConnectedPresets.insert(device, preset);
    // The lambdas hold the bare device pointer. updateMuteValuesOfDevice looks it up in mDevices
    // before using it for anything else, so a signal for a device that has been dropped ends
    // there.
    connect(preset, &Tebik::DPreset::presetChanged, this, [this, device] { updateMuteValuesOfDevice(device); });
    connect(preset, &Tebik::DPreset::structureChanged, this,
            [this, device](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                // This handler reacts only when the changed item's parent is exactly the "device"
                // address; changes deeper in the tree are left to the other two connections.
                if (parent == Tebik::TIAddr{QStringLiteral("device")})
                    updateMuteValuesOfDevice(device);
            });
    connect(preset, &Tebik::DPreset::valueChanged, this, [this, device](const Tebik::TIAddr &addr) {
        // last() needs at least one element, so an empty address has to be turned away first.
        if (addr.isEmpty())
            return;
        const QString &tag = addr.last().tag;
        if (tag == MuteTag || tag == InputRefTag)
            updateMuteValuesOfDevice(device);
    });
}

// take() removes the map entry even if the preset is already gone. The disconnect covers every
// signal from that preset to this syncer, so a connection added elsewhere between the two would be
// cut as well.
void DeviceSyncer::disconnectPreset(Tebik::Device *device)
{
    const QPointer<Tebik::DPreset> preset = mConnectedPresets.take(device);
    if (preset)
        disconnect(preset, nullptr, this, nullptr);
}

void DeviceSyncer::updateMuteValuesOfDevice(Tebik::Device *device)
{
    if (!mDevices.contains(device) || !isDataSource(device) || mValueSubscribers <= 0)
        return;
    // Mute states are merged only into values that have been read. With commands queued the
    // device's list is still usable; in any other state the update is skipped.
    const ValueState state = valueStateOfDevice(device);
    if (state != ValueState::InSync && state != ValueState::InSyncConflict && state != ValueState::CmdsQueued)
        return;
    const auto known = mValuesOnDevice.find(device);
    if (known == mValuesOnDevice.end())
        return;
    // The device's stored list is patched in place through the iterator, then the controller's own
    // values are derived from all devices. Without a preset the list stays as it was.
    readMuteValues(device, known.value());
    recomputeMuteValues();
}

CusConMuteValue DeviceSyncer::muteStateOfChannel(const Tebik::DPreset &preset, const Tebik::TIAddr &channel) const
{
    if (!preset.contains(channel))
        return CusConMuteValue::NoState;
    const Amp2::MuteStates mutes = Amp2::MuteStates::fromPreset(preset, channel);
    const QList<bool> &outputs = mutes.outputMutes();
    // A channel without outputs is settled before the all and none tests. NoState makes
    // combineMuteStates ignore it, so it can't tip the result either way.
    if (outputs.isEmpty())
        return CusConMuteValue::NoState;
    if (mutes.areAllOutputsMuted())
        return CusConMuteValue::Muted;
    if (!mutes.areNoOutputsMuted())
        return CusConMuteValue::PartiallyMuted;
    return CusConMuteValue::NotMuted;
}

bool DeviceSyncer::readMuteValues(Tebik::Device *device, Tebik::CusConValues &values) const
{
    const Tebik::DPreset *preset = presetOf(device);
    const quint32 uniqueId = device->uniqueId();
    for (int i = 0; i < values.ctlValues.size(); ++i) {
        if (values.ctlValues.at(i).type != Tebik::CusConCtlType::Mute)
            continue;
        if (!preset) {
            qWarning().noquote() << "Can't patch cuscon" << device->identityString()
                                 << " - no preset access implemented for this type";
            continue;
        }
        if (size_t(i) >= mDefinition.controls.size()) {
            qDebug().noquote() << "No Mute control at position" << i << "of" << mDefinition.describe();
            continue;
        }
        // Only connections on this device count. Two of its channels, one Muted and one NotMuted,
        // give PartiallyMuted; a control with no connection here gets NoState.
        QList<CusConMuteValue> states;
        for (const Tebik::CusConValueAddress &connection : mDefinition.controls[size_t(i)].connections) {
            if (connection.deviceUniqueId == uniqueId)
                states.append(muteStateOfChannel(*preset, connection.address));
        }
        values.ctlValues[i].value = QVariant::fromValue(combineMuteStates(states));
    }
    return preset != nullptr;
}

void DeviceSyncer::recomputeMuteValues()
{
    bool changed = false;
    for (int pos = 0; pos < int(mDefinition.controls.size()); ++pos) {
        if (mDefinition.controls[size_t(pos)].type != Tebik::CusConCtlType::Mute)
            continue;
        if (pos >= mOwnValues.ctlValues.size()) {
            qDebug().noquote() << "No own value for the Mute control at position" << pos << "of"
                               << mDefinition.describe();
            continue;
        }
        QList<CusConMuteValue> states;
        for (auto it = mValuesOnDevice.cbegin(); it != mValuesOnDevice.cend(); ++it) {
            // Devices whose list is too short, or has another type at this position, have no say.
            // Muted on one device and NoState on another gives Muted; Muted and NotMuted gives
            // PartiallyMuted.
            if (pos < it->ctlValues.size() && it->ctlValues.at(pos).type == Tebik::CusConCtlType::Mute)
                states.append(it->ctlValues.at(pos).value.value<CusConMuteValue>());
        }
        const QVariant combined = QVariant::fromValue(combineMuteStates(states));
        Tebik::CusConValue &own = mOwnValues.ctlValues[pos];
        if (own.value != combined) {
            own.value = combined;
            changed = true;
        }
    }
    // One signal covers all changed positions and is sent after the loop, so receivers see the
    // complete set. Without a difference nothing is emitted.
    if (changed)
        Q_EMIT valuesLoaded();
}

void DeviceSyncer::applyMuteValue(int pos, CusConMuteValue state)
{
    // Only the two definite states can be written to a switch; PartiallyMuted and NoState describe
    // a result and are refused.
    if (state != CusConMuteValue::Muted && state != CusConMuteValue::NotMuted) {
        QString name;
        QDebug(&name).noquote().nospace() << state;
        qWarning().noquote() << "Trying to patch non-standard mute value" << name;
        return;
    }
    if (pos < 0 || size_t(pos) >= mDefinition.controls.size())
        return;
    const bool mute = state == CusConMuteValue::Muted;
    // Copied: writing a preset can come back here through its signals.
    const std::vector<Tebik::CusConValueAddress> connections = mDefinition.controls[size_t(pos)].connections;
    for (const Tebik::CusConValueAddress &connection : connections) {
        Tebik::Device *device = deviceForUniqueId(connection.deviceUniqueId);
        if (!device)
            continue;
        Tebik::DPreset *preset = presetOf(device);
        if (!preset)
            continue;
        const QList<Tebik::TIAddr> outputs = Amp2::channelOutputMap(*preset, connection.address).values();
        // Each output is written separately, so a channel with two open outputs is partially muted
        // between the two writes. mOwnValues is not set here: it follows through the preset
        // signals and recomputeMuteValues.
        for (const Tebik::TIAddr &output : outputs)
            preset->setValue(output.child(MuteTag), mute, false);
    }
}

} // namespace Cus
} // namespace Tebil
