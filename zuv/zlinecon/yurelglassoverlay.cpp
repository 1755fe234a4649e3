/*
 * Covers a device's controls while it is out of sync, and offers one button to recover. The sync
 * manager's link state picks the label, the button text and whether the bar or the button shows,
 * while separate signals raise the overlay at the start of a preset sync and move the bar. A click
 * asks the manager either to take the connection over or to resynchronize, and the resulting link
 * state comes back through the same signals. Both the device and the manager may be null.
 */
#include "zuv/zlinecon/yurelglassoverlay.h"

#include "tebik/device/device.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ZlineCon {

using Tebil::AbstractSyncManager;

YurelGlassOverlay::YurelGlassOverlay(Tebik::Device *device, AbstractSyncManager *syncManager, QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mDevice(device)
    , mSyncManager(syncManager)
    , mLabel(new QLabel(this))
    , mProgress(new QProgressBar(this))
    , mButton(new QPushButton(tr("Synchronize"), this))
{
    mProgress->setRange(0, 100);
    // 100 px at least, and wider where its text needs it: "Take Over Connection", or a larger font.
    mButton->setMinimumWidth(Tebik::UiScale::px(100));
    mButton->setIcon(Tebik::themedIcon(QStringLiteral("refresh"), 0));
    mButton->setProperty("important", true);

    QFont font = mLabel->font();
    font.setPixelSize(Tebik::UiScale::px(30));
    mLabel->setFont(font);
    mLabel->setAlignment(Qt::AlignCenter);
    // The device's name is shown as it is, never interpreted as markup.
    mLabel->setTextFormat(Qt::PlainText);

    // The stretches above and below keep the label, bar and button vertically centred.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mLabel);
    layout->addWidget(mProgress);
    layout->addWidget(mButton, 0, Qt::AlignHCenter);
    layout->addStretch();

    if (syncManager) {
        connect(syncManager, &AbstractSyncManager::linkStateChanged, this, &YurelGlassOverlay::onLinkStateChanged);
        connect(syncManager, &AbstractSyncManager::syncProgressed, this, &YurelGlassOverlay::onSyncProgressed);
        connect(syncManager, &AbstractSyncManager::presetSyncStarted, this, &YurelGlassOverlay::onPresetSyncStarted);
    }
    connect(mButton, &QPushButton::clicked, this, &YurelGlassOverlay::onButtonClicked);
    if (device)
        connect(device, &Tebik::Device::onlineStateChanged, this, &YurelGlassOverlay::onOnlineStateChanged);
}

// Asked anew for the label and again for the click, so the click follows the manager's current
// answer, not the button's text.
bool YurelGlassOverlay::mayTakeOver() const
{
    return mSyncManager && mSyncManager->canTakeOver();
}

QString YurelGlassOverlay::deviceName() const
{
    return mDevice ? mDevice->name() : QString();
}

void YurelGlassOverlay::onLinkStateChanged()
{
    if (!mSyncManager)
        return;
    const AbstractSyncManager::LinkState state = mSyncManager->overallLinkState();
    // A null device counts as offline, which leads to the "No connection" texts with an empty
    // name.
    const bool online = mDevice && mDevice->allComponentsOnline();
    const QString name = deviceName();
    switch (state) {
    case AbstractSyncManager::InSync:
        // Returns before the shared ending, which would raise the overlay again.
        setActive(false);
        return;
    case AbstractSyncManager::Syncing:
        // Only swaps the button for the bar and leaves the overlay's visibility alone: one already
        // up stays up, and a hidden one waits for onPresetSyncStarted(). Hiding the button also
        // prevents a second request by click.
        mProgress->show();
        mButton->hide();
        mLabel->setText(tr("Synchronizing..."));
        return;
    case AbstractSyncManager::OutOfSync:
        // Being offline is tested before a takeover, so a takeover is only offered while all
        // components are online.
        if (!online) {
            mButton->setText(tr("Synchronize"));
            mLabel->setText(tr("No connection to \"%1\"").arg(name));
        } else if (mayTakeOver()) {
            mButton->setText(tr("Take Over Connection"));
            mLabel->setText(tr("\"%1\" is engaged by another control unit").arg(name));
        } else {
            mButton->setText(tr("Synchronize"));
            mLabel->setText(tr("Lost synchronization with \"%1\"").arg(name));
        }
        break;
    case AbstractSyncManager::Unreadable:
        if (online) {
            mButton->setText(tr("Retry"));
            mLabel->setText(tr("The device state of \"%1\" could not be read").arg(name));
        } else {
            mButton->setText(tr("Synchronize"));
            mLabel->setText(tr("No connection to \"%1\"").arg(name));
        }
        break;
    }
    // Reached by the two failure states only; it undoes the widget swap made while syncing.
    mProgress->hide();
    mButton->show();
    setActive(true);
}

void YurelGlassOverlay::onPresetSyncStarted()
{
    // Clears the value left by an earlier run before the bar becomes visible.
    mProgress->setValue(0);
    setActive(true);
}

void YurelGlassOverlay::onSyncProgressed(double progress)
{
    // Nothing tracked reads as NaN.
    if (!std::isfinite(progress))
        return;
    // Progress is a fraction of one, rounded to whole percent for the bar's 0 to 100 range: 0.426
    // becomes 43.
    mProgress->setValue(int(std::lround(progress * 100)));
}

void YurelGlassOverlay::onButtonClicked()
{
    if (!mSyncManager)
        return;
    if (mayTakeOver()) {
        // A SyncManagerBase can take over and resynchronize in one call; other managers are only
        // asked to take over.
        if (auto *base = qobject_cast<Tebil::SyncManagerBase *>(mSyncManager.data()))
            base->takeOverAndResync();
        else
            mSyncManager->takeOver();
    } else {
        mSyncManager->resyncCategories(false);
    }
}

void YurelGlassOverlay::onOnlineStateChanged()
{
    mButton->setEnabled(mDevice && mDevice->allComponentsOnline());
}

} // namespace ZlineCon
