#pragma once

#include "tebik/widgets/overlays/glassoverlay.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class AbstractSyncManager;
} // namespace Tebil

namespace ZlineCon {

/*!
 * Covers the controller window while its device is not in sync: says why
 * (no connection, lost synchronization, engaged by another control unit,
 * unreadable state, synchronizing) and offers the one action that can help,
 * or shows the progress of a preset transfer.
 */
class YurelGlassOverlay : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    //! Neither the device nor the sync manager is owned.
    YurelGlassOverlay(Tebik::Device *device, Tebil::AbstractSyncManager *syncManager, QWidget *parent);

    QLabel *messageLabel() const { return mLabel; }
    QProgressBar *progressBar() const { return mProgress; }
    QPushButton *actionButton() const { return mButton; }

private:
    void onLinkStateChanged();
    void onPresetSyncStarted();
    void onSyncProgressed(double progress);
    void onButtonClicked();
    void onOnlineStateChanged();
    bool mayTakeOver() const;
    QString deviceName() const;

    QPointer<Tebik::Device> mDevice;
    QPointer<Tebil::AbstractSyncManager> mSyncManager;
    QLabel *mLabel;
    QProgressBar *mProgress;
    QPushButton *mButton;
};

} // namespace ZlineCon
