/*
 * Keeps a row of channel strips in step with the preset and passes monitoring data on to them.
 * Preset, structure and crossover list signals all end in rebuild, which discards the old strips
 * and creates new ones instead of updating them in place. Pointers taken from strips() therefore
 * do not outlast a rebuild. The strips' own request signals are relayed unchanged as signals of
 * this tab.
 */
#include "zuv/zlinecon/dashboard/tabmain.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebil/devices/syncmanageramp2.h"
#include "zuv/zlinecon/dashboard/emptypresetoverlay.h"
#include "zuv/zlinecon/dashboard/logicalchannelcontrol.h"

#include <QHBoxLayout>

namespace ZlineCon {

namespace {

const QString DashboardDeviceTag = QStringLiteral("device");
const QString DashboardInputTag = QStringLiteral("input");

} // namespace

TabMain::TabMain(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager, YurelCusConConnector *cusConConnector,
                 ActionManager *actionManager, QWidget *parent)
    : QWidget(parent)
    , mLayout(new QHBoxLayout(this))
    , mSyncManager(syncManager)
    , mPreset(preset)
    , mCusConConnector(cusConConnector)
    , mActionManager(actionManager)
    , mOverlay(new EmptyPresetOverlay(this))
{
    connect(preset, &Tebik::DPreset::presetChanged, this, &TabMain::rebuild);
    // Only a change directly under a device item rebuilds the strips; changes with a deeper parent
    // are ignored here. The empty check has to come first because last() needs an element.
    connect(preset, &Tebik::DPreset::structureChanged, this, [this](const Tebik::TIAddr &parentAddress) {
        if (!parentAddress.isEmpty() && parentAddress.last().tag == DashboardDeviceTag)
            rebuild();
    });
    connect(syncManager, &Tebil::SyncManagerAmp2::xoverPresetInfoListChanged, this, &TabMain::rebuild);
    mLayout->addStretch(1);
    rebuild();
}

TabMain::~TabMain() = default;

void TabMain::rebuild()
{
    // The guarded pointer turns null once the preset is destroyed; the strips present then stay as
    // they are.
    if (!mPreset)
        return;
    const int count = mPreset->childCount(Tebik::TIAddr{DashboardDeviceTag}, DashboardInputTag);
    const QList<Tebik::TIAddr> unused = Tebil::Amp2::matchingPresetAddresses(mPreset);
    while (!mStrips.isEmpty()) {
        LogicalChannelControl *strip = mStrips.takeLast();
        mLayout->removeWidget(strip);
        // A strip may be the sender of the signal that led here.
        strip->hide();
        strip->deleteLater();
    }
    for (int i = 0; i < count; ++i) {
        const Tebik::TIAddr channel = Tebik::deviceInputAddr(i);
        // Skipped channels leave no gap in the row: with inputs 0, 1 and 2 and input 1 listed, the
        // strips show 0 and 2.
        if (unused.contains(channel))
            continue;
        auto *strip = new LogicalChannelControl(mPreset, mSyncManager, channel, mCusConConnector, mActionManager, this);
        connect(strip, &LogicalChannelControl::openTabRequested, this, &TabMain::openTabRequested);
        connect(strip, &LogicalChannelControl::inputSettingsRequested, this, &TabMain::inputSettingsRequested);
        connect(strip, &LogicalChannelControl::outputSettingsRequested, this, &TabMain::outputSettingsRequested);
        connect(strip, &LogicalChannelControl::changeSpeakerPresetRequested, this,
                &TabMain::changeSpeakerPresetRequested);
        // The count of strips so far is the index just before the trailing stretch: the third
        // strip goes in at 2 and pushes the stretch to 3. This relies on the old strips having
        // left the layout.
        mLayout->insertWidget(mStrips.size(), strip, 0);
        mStrips.append(strip);
    }
    mOverlay->setActive(mStrips.isEmpty());
    for (LogicalChannelControl *strip : qAsConst(mStrips))
        strip->refreshAll(&mSyncManager->xoverPresetInfoList());
}

void TabMain::updateMonitoring(const Tebik::MonitoringData &data, const QList<float> &heldLevels)
{
    // The device type is looked up once per call and shared by all strips.
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(mSyncManager->device());
    for (LogicalChannelControl *strip : qAsConst(mStrips))
        strip->updateMonitoring(data, float(Tebil::channelInputLevel(heldLevels, data, strip->channelAddress(), typeId)));
}

} // namespace ZlineCon
