#include "zuv/dadui/deviceeditor/devicedspglassoverlay.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

DeviceDspGlassOverlay::DeviceDspGlassOverlay(QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mLabel(new QLabel(this))
    , mResetButton(new QPushButton(tr("Reset DSP Parameters"), this))
{
    mLabel->setText(tr("The current DSP settings are in conflict with the installed %1.\n"
                       "Reset DSP Parameters to continue working.")
                        .arg(QCoreApplication::translate("Config::Dad", "tarvos speaker definition")));
    mLabel->setAlignment(Qt::AlignCenter);
    mLabel->setWordWrap(true);
    mResetButton->setProperty("important", true);
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        // Back to the definition's start, apart from the FIR resets' impulse beside it.
        mResetButton->setIcon(style->icon(QStringLiteral("reset"), 0, QString()));

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mLabel);
    layout->addWidget(mResetButton, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(mResetButton, &QPushButton::clicked, this, &DeviceDspGlassOverlay::resetDspParameters);
    setActive(false);
}

void DeviceDspGlassOverlay::setDevice(Tebil::DeviceObject *device)
{
    // A watched device that was deleted reads as none; showing none then
    // still lifts the cover it left.
    if (device == mDevice && (device || !isActive()))
        return;
    if (mDevice)
        disconnect(mDevice, nullptr, this, nullptr);
    mDevice = device;
    if (device)
        connect(device, &Tebil::DeviceObject::presetDsdCompatibilityChanged, this,
                &DeviceDspGlassOverlay::updateActive);
    updateActive();
}

void DeviceDspGlassOverlay::updateActive()
{
    setActive(mDevice && !mDevice->isPresetDsdCompatible());
}

void DeviceDspGlassOverlay::resetDspParameters()
{
    // The name of the reset in the system object: it re-derives the filter
    // set only from rules, never from the description's default.
    if (auto *system = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mDevice.data()))
        system->setFilterset(false);
}

} // namespace Zuv::Dad
