/*
 * Answers questions about the channels of an amplifier by reading the live preset of its sync
 * manager. makePresetHelper picks the implementation by the type of the sync manager, and callers
 * then work through the common interface. The two differ in what makes a channel inactive, in how
 * the free EQ bands are found and in which preset signals count as a change.
 */
#include "tebil/cus/presethelper.h"

#include "tebil/cus/cuscontexts.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QCoreApplication>

namespace Tebil {
namespace Cus {

namespace {

const QString EqTag = QStringLiteral("eq");

// Accepts a null preset, so callers can pass on what preset() returns without a check of their
// own.
bool holds(const Tebik::DPreset *preset, const Tebik::TIAddr &addr)
{
    return preset && preset->contains(addr);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Tebil::Cus::PresetHelper", text);
}

} // namespace

PresetHelperAmp::PresetHelperAmp(SyncManagerAmp *syncManager)
    : mSyncManager(syncManager)
{
}

Tebik::DPreset *PresetHelperAmp::preset() const
{
    return mSyncManager->preset();
}

bool PresetHelperAmp::isChannelUsable(const Tebik::TIAddr &addr) const
{
    const Tebik::DPreset *live = preset();
    if (!holds(live, addr))
        return false;
    // The empty address is tested first because last() needs an element. Channels other than
    // outputs are usable as soon as the preset holds them.
    if (addr.isEmpty() || addr.last().tag != QLatin1String("output"))
        return true;
    // A switched-off output passes no signal, so a control on it would do nothing.
    const Tebik::TIAddr active = addr.child(QStringLiteral("active"));
    // An output without an "active" item counts as unusable; contains() keeps value() from being
    // asked for a missing item.
    return live->contains(active) && live->value(active).toBool();
}

bool PresetHelperAmp::isChannelActive(const Tebik::TIAddr &addr) const
{
    return isChannelUsable(addr);
}

int PresetHelperAmp::availableEqBands(const Tebik::TIAddr &addr) const
{
    // Counts the bands present below the channel, whereas the Amp2 variant subtracts those from
    // the maximum.
    return preset()->childCount(addr, EqTag);
}

QList<QMetaObject::Connection> PresetHelperAmp::watchChannels(QObject *context, std::function<void()> onChange) const
{
    // The base preset decides which channels and bands the module offers.
    return {QObject::connect(preset(), &Tebik::DPreset::valueChanged, context,
                             [onChange](const Tebik::TIAddr &addr) {
                                 // Other value changes, such as a moved fader, are filtered out
                                 // here.
                                 if (!addr.isEmpty() && addr.last().tag == QLatin1String("base-preset"))
                                     onChange();
                             })};
}

QString PresetHelperAmp::channelName(const Tebik::TIAddr &addr) const
{
    return addressText(addr);
}

PresetHelperAmp2::PresetHelperAmp2(SyncManagerAmp2 *syncManager)
    : mSyncManager(syncManager)
{
}

Tebik::DPreset *PresetHelperAmp2::preset() const
{
    return mSyncManager->preset();
}

bool PresetHelperAmp2::isChannelUsable(const Tebik::TIAddr &addr) const
{
    return holds(preset(), addr);
}

bool PresetHelperAmp2::isChannelActive(const Tebik::TIAddr &addr) const
{
    const Tebik::DPreset *live = preset();
    // An address in the list of matching presets is one no signal is routed from; it stays usable
    // but is not active.
    return holds(live, addr) && !Amp2::matchingPresetAddresses(live).contains(addr);
}

int PresetHelperAmp2::availableEqBands(const Tebik::TIAddr &addr) const
{
    const Tebik::DPreset *live = preset();
    const int used = live->childCount(addr, EqTag);
    const Tebik::PresetDescription *description = live->description();
    const int max = description && !addr.isEmpty() ? description->maxChildren(addr.last().tag, EqTag) : 0;
    // With a maximum of 16 bands and 3 present, 13 are left.
    return max - used;
}

QList<QMetaObject::Connection> PresetHelperAmp2::watchChannels(QObject *context, std::function<void()> onChange) const
{
    // The connections belong to the preset object of this moment; without one there is nothing to
    // watch and the list is empty.
    Tebik::DPreset *live = preset();
    if (!live)
        return {};
    return {QObject::connect(live, &Tebik::DPreset::presetChanged, context, [onChange] { onChange(); }),
            QObject::connect(live, &Tebik::DPreset::structureChanged, context, [onChange] { onChange(); })};
}

QString PresetHelperAmp2::channelName(const Tebik::TIAddr &addr) const
{
    const Tebik::DPreset *live = preset();
    // Indexes count from 0 and labels from 1, so index 2 is shown as #3.
    const int number = addr.isEmpty() ? 0 : addr.last().index + 1;
    const Tebik::TIAddr nameAddr = addr.child(QStringLiteral("name"));
    // The name is tested before the routing, so a channel without a name item reads "<channel #3>"
    // even if it is inactive.
    if (!holds(live, nameAddr))
        return tr("<channel #%1>").arg(number);
    if (Amp2::matchingPresetAddresses(live).contains(addr))
        return tr("<inactive channel #%1>").arg(number);
    // Both texts go into one arg() call, so a "%2" inside the source name is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2").arg(Amp2::routingSourceName(live, addr), live->value(nameAddr).toString());
}

std::unique_ptr<PresetHelper> makePresetHelper(QObject *syncManager)
{
    // qobject_cast yields null for a null object as well as for a foreign type, so both fall
    // through to the end. The helper keeps the bare pointer, so the sync manager must outlive it.
    if (auto *amp = qobject_cast<SyncManagerAmp *>(syncManager))
        return std::make_unique<PresetHelperAmp>(amp);
    if (auto *amp2 = qobject_cast<SyncManagerAmp2 *>(syncManager))
        return std::make_unique<PresetHelperAmp2>(amp2);
    return nullptr;
}

} // namespace Cus
} // namespace Tebil
