#pragma once

#include "tebil/devices/abstractsyncmanager.h"

#include <QHash>
#include <QIcon>
#include <QMultiHash>
#include <QPointer>
#include <QTabWidget>

#include <vector>

class QGridLayout;
class QPushButton;
class CusConMeterWidget;
class OverflowWarningLabel;

namespace Tebik {
struct CusConCtlDefinition;
class Device;
class DeviceConfigRepo;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class DeviceManager;
namespace Cus {
class AbstractCusCon;
}
} // namespace Tebil

namespace CusConUI {

class AbstractControl;

/*!
 * The controls of one custom controller: gains, delays, mutes and level
 * meters in rows of the page "Gain / Delay", each EQ on a tab of its own.
 * Every edit goes to the controller at once and every value the controller
 * reports is shown. Built once per controller; a changed definition needs a
 * new widget. While its window is shown it holds the devices' preset sync
 * and, for devices with meters, their monitoring.
 */
class TabWidget : public QTabWidget
{
    Q_OBJECT

public:
    struct ControlEntry
    {
        AbstractControl *control = nullptr;
        //! The warning of the control's row, or null for a control on its own tab.
        OverflowWarningLabel *warningLabel = nullptr;
        //! The control's own tab, or -1.
        int tabIndex = -1;
        QPushButton *bypassButton = nullptr;
    };

    explicit TabWidget(QWidget *parent = nullptr);
    ~TabWidget() override;

    //! At least leastWidth(), wider where a page needs more to show its controls whole (an EQ's band table).
    QSize minimumSizeHint() const override;
    //! The width below which the controls' rows would look cramped, whatever they need.
    static int leastWidth();

    //! Builds the content; neither is owned. Only the first call builds.
    void setCusCon(Tebil::Cus::AbstractCusCon *cusCon, const Tebik::DeviceConfigRepo *repository);
    //! Enables the controls while the definition is usable and the values are in sync.
    void updateControlsEditable();

    //! Holds the preset (and for meters the monitoring) category of every device of the controller.
    void holdDeviceSync(Tebil::DeviceManager *deviceManager);
    void releaseDeviceSync();

    //! Wires a level meter to the device of its one input or output connection; false when it cannot yet.
    bool wireLevelMeter(const Tebik::CusConCtlDefinition &control, CusConMeterWidget *meter);
    void retryPendingMeters();
    void forwardMonitoringData(Tebik::Device *device, const Tebik::MonitoringData &data, int componentId);

    void loadValues();
    void updateResourceWarning(int pos);
    void refreshAllResourceWarnings();

    const QHash<int, ControlEntry> &entries() const { return mEntries; }
    //! The page "Gain / Delay", or null when every control is an EQ.
    QWidget *gainDelayPage() const { return mGainDelayPage; }
    QGridLayout *gainDelayGrid() const { return mGrid; }
    const QHash<int, CusConMeterWidget *> &pendingMeters() const { return mPendingMeters; }
    QList<CusConMeterWidget *> metersOf(Tebik::Device *device) const { return mMetersByDevice.values(device); }
    const std::vector<Tebil::SyncCategoryHold> &syncHolds() const { return mSyncHolds; }

private:
    void addControl(const Tebik::CusConCtlDefinition &control, int pos);
    void addLevelMeter(const Tebik::CusConCtlDefinition &control, int pos);
    void addEq(const Tebik::CusConCtlDefinition &control, int pos);
    void addRow(const Tebik::CusConCtlDefinition &control, int pos);
    void connectBypass(QPushButton *button, int pos);
    void applyBypassStyle(int pos, bool isBypass);
    void showValue(int pos, const QVariant &value);
    void showBypass(int pos, bool isBypass);

    QIcon mWarningIcon;
    QPointer<Tebil::Cus::AbstractCusCon> mCusCon;
    const Tebik::DeviceConfigRepo *mRepository = nullptr;
    QWidget *mGainDelayPage = nullptr;
    QGridLayout *mGrid = nullptr;
    QHash<int, ControlEntry> mEntries;
    QMultiHash<Tebik::Device *, CusConMeterWidget *> mMetersByDevice;
    QHash<int, CusConMeterWidget *> mPendingMeters;
    std::vector<Tebil::SyncCategoryHold> mSyncHolds;
    //! Rows of the grid in use; the next control goes into this one.
    int mRowCount = 0;
    bool mBuilt = false;
};

} // namespace CusConUI
