#pragma once

#include "zuv/devicetable/abstractcontrollerwindow.h"

#include <QPointer>

class CusConConnectionInfoColumn;
class CusConGlassOverlay;
class DetailsButton;
class QLabel;
class QListView;
class QPushButton;

namespace CusConUI {
class TabWidget;
}

namespace Tebik {
class DeviceConfigRepo;
class LedIndicator;
} // namespace Tebik

namespace Tebil {
class DeviceManager;
namespace Cus {
class DeviceSyncer;
class Manager;
struct SyncLedLook;
} // namespace Cus
} // namespace Tebil

/*!
 * The window in which an installed custom controller is operated: its
 * controls, a lamp and an overlay that tell whether the devices agree with
 * each other and with the program, the devices that carry it, and on demand
 * the connections of the control in focus. It keeps no controller state of
 * its own. While shown it keeps the devices' presets in sync and their
 * meters running.
 */
class CusConMainWindow : public Zuv::Sui::AbstractControllerWindow
{
    Q_OBJECT

public:
    //! Nothing is owned; the controller may go before the window.
    CusConMainWindow(Tebil::Cus::DeviceSyncer *cusCon, Tebil::DeviceManager *deviceManager,
                     const Tebik::DeviceConfigRepo *repository, Tebil::Cus::Manager *cusManager,
                     QWidget *parent = nullptr);
    ~CusConMainWindow() override;

    void updateSyncState();
    void onDetailsToggled(bool checked);
    //! Shows the connections of the control whose tab is current or whose widget has the focus.
    void followFocusedControl();

    Tebik::LedIndicator *syncStateLed() const { return mLed; }
    CusConGlassOverlay *overlay() const { return mOverlay; }
    CusConUI::TabWidget *tabWidget() const { return mTabWidget; }
    CusConConnectionInfoColumn *connectionInfoColumn() const { return mConnInfo; }
    DetailsButton *detailsButton() const { return mDetails; }
    QListView *devicesDisplay() const { return mDevicesDisplay; }
    QLabel *colourLabel() const { return mColourLabel; }
    //! The "E" button sends a wrong value to one device on purpose, a test for developers only: hidden without.
    QPushButton *eButton() const { return mEButton; }
    void setDeveloperMode(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyLedLook(const Tebil::Cus::SyncLedLook &look);

    QPointer<Tebil::Cus::DeviceSyncer> mCusCon;
    //! The controller this window registered as a viewer with.
    QPointer<Tebil::Cus::DeviceSyncer> mViewerRegistration;
    Tebil::DeviceManager *mDeviceManager;
    CusConGlassOverlay *mOverlay;
    Tebik::LedIndicator *mLed = nullptr;
    QListView *mDevicesDisplay = nullptr;
    QLabel *mColourLabel = nullptr;
    QPushButton *mEButton = nullptr;
    CusConUI::TabWidget *mTabWidget = nullptr;
    CusConConnectionInfoColumn *mConnInfo = nullptr;
    DetailsButton *mDetails = nullptr;
};
