#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace Tebik {
class LedIndicator;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class SyncManagerAmp2;
}

namespace ZlineCon {

class SystemInfoDialog;

/*!
 * The controller window's status line: the link state and a one-word
 * summary of the device's protection and supervision state, each with its
 * LED, and the way to the system information.
 */
class StatusWidget : public QWidget
{
    Q_OBJECT

public:
    //! The sync manager is not owned.
    StatusWidget(Tebil::SyncManagerAmp2 *syncManager, QWidget *parent = nullptr);
    ~StatusWidget() override;

    //! Every monitoring update of the device; data without a status block changes nothing.
    void updateMonitoring(const Tebik::MonitoringData &data);

    SystemInfoDialog *systemInfoDialog() const { return mDialog; }

private Q_SLOTS:
    void updateLinkState();
    void showDetails();

private:
    Tebil::SyncManagerAmp2 *mSyncManager;
    Tebik::LedIndicator *mLinkIndicator;
    QLabel *mLinkLabel;
    Tebik::LedIndicator *mSystemStateIndicator;
    QLabel *mSystemStateLabel;
    QPushButton *mMoreDetailsButton;
    SystemInfoDialog *mDialog;
};

} // namespace ZlineCon
