#pragma once

#include "tebik/widgets/overlays/glassoverlay.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace Tebil {
class DeviceObject;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Covers a device's DSP page while its preset conflicts with the installed
 * speaker definition, and offers to reset the DSP parameters. Only a
 * beam-steered loudspeaker system ever reports such a conflict.
 */
class DeviceDspGlassOverlay : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    explicit DeviceDspGlassOverlay(QWidget *parent);

    void setDevice(Tebil::DeviceObject *device);
    Tebil::DeviceObject *device() const { return mDevice; }

    QLabel *messageLabel() const { return mLabel; }
    QPushButton *resetButton() const { return mResetButton; }

private:
    void updateActive();
    void resetDspParameters();

    QLabel *mLabel;
    QPushButton *mResetButton;
    QPointer<Tebil::DeviceObject> mDevice;
};

} // namespace Zuv::Dad
