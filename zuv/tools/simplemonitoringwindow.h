#pragma once

#include <QString>

#include "tebil/devices/abstractsyncmanager.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace Tebik {
class Device;
class DeviceConfigRepo;
class LedIndicator;
} // namespace Tebik

namespace Zuv::Mui {

class DeviceMeterWidget;
class DeviceModelNamer;

/*!
 * Monitors one device: its meters, model, firmware and DSP components, its
 * self-diagnostic report and the link state. While shown it holds the
 * monitoring category of the device's sync manager, which is what makes the
 * device stream its meter data.
 */
class SimpleMonitoringWindow : public QDialog
{
    Q_OBJECT

public:
    //! Nothing is owned; all must outlive the window.
    SimpleMonitoringWindow(Tebil::AbstractSyncManager *syncManager, const Tebik::DeviceConfigRepo *configRepo,
                           const DeviceModelNamer *typeExpert, QWidget *parent = nullptr);
    ~SimpleMonitoringWindow() override;

    void updateTitle();
    void updateSelfDiagnostic();
    void updateLinkState();
    void refreshDeviceInfo();
    QString dspReport(const Tebik::Device *device) const;

    QLabel *heading = nullptr;
    DeviceMeterWidget *meteringWidget = nullptr;
    QTextBrowser *dspReportDisplay = nullptr;
    Tebik::LedIndicator *linkStateLed = nullptr;
    QLineEdit *linkStateDisplay = nullptr;
    QTextBrowser *diagnosticDisplay = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void showDspReport();
    void fitDspReport();
    Tebik::Device *device() const;

    Tebil::AbstractSyncManager *mSyncManager;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    const DeviceModelNamer *mTypeExpert;
    Tebil::SyncCategoryHold mMonitoringHold;
    //! Where the window's geometry is stored; once there, its width is the one the user left it at.
    QString mGeometryKey;
    bool mShownBefore = false;
};

} // namespace Zuv::Mui
