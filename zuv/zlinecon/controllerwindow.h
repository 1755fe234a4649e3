#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/zlinecon/controllerwindowlogic.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;

namespace Tebik {
class Device;
class DeviceConfigRepo;
class DPreset;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class DsdDddFacadeSma2;
class SpeakerLibraryModel;
class SyncManagerAmp2;
namespace Cus {
class DeviceWatcher;
class Manager;
} // namespace Cus
} // namespace Tebil

namespace Zuv::Sui {
class AbstractConWindowFactory;
}

namespace ZlineCon {

class YurelCusConConnector;
class YurelGlassOverlay;

class ActionManager;
class TabMain;
class WindowChannelDialogs;

/*!
 * A page of the controller window that edits one logical channel. The
 * window keeps one page per channel the preset may hold and shows the pages
 * of the channels in use.
 */
class ChannelPage : public QWidget
{
    Q_OBJECT

public:
    ChannelPage(const Tebik::TIAddr &channel, QWidget *parent);

    const Tebik::TIAddr &channelAddress() const { return mChannel; }
    //! The monitoring packet and the channel's held input level in dB.
    virtual void updateMonitoring(const Tebik::MonitoringData &data, double levelDb);
    //! The width the page asks for once its channel feeds \a outputs outputs.
    virtual int widthFeeding(int outputs) const;

Q_SIGNALS:
    void inputSettingsRequested();
    void outputSettingsRequested();
    void changeSpeakerPresetRequested(const Tebik::TIAddr &channel);

protected:
    bool event(QEvent *event) override;

private:
    Tebik::TIAddr mChannel;
};

class ControllerWindow;

//! What the window's toolbar and status widget are made over.
struct WindowDecorationContext
{
    Tebik::DPreset *livePreset = nullptr;
    Tebil::SyncManagerAmp2 *syncManager = nullptr;
    const Tebik::DeviceConfigRepo *repository = nullptr;
    //! The device table's action of the device, for the toolbar to offer.
    QAction *deviceTableAction = nullptr;
    ControllerWindow *window = nullptr;
};

//! The toolbar above the tabs and the status widget in the status bar, children of the window.
struct WindowDecorations
{
    QWidget *toolbar = nullptr;
    QWidget *statusWidget = nullptr;
    //! Gets every monitoring packet of the device.
    std::function<void(const Tebik::MonitoringData &)> showMonitoring;
};

/*!
 * The controller window of one line-controller device: a dashboard and one
 * tab per logical channel in use, following the live preset, with the
 * device's crossover preset list, live preset and monitoring held in sync
 * while the window is shown. Closing it only hides it.
 */
class ControllerWindow : public Zuv::Sui::AbstractControllerWindow
{
    Q_OBJECT

public:
    //! Makes the toolbar and status widget; the library that holds them registers it.
    using DecorationMaker = std::function<WindowDecorations(const WindowDecorationContext &)>;
    static void setDecorationMaker(DecorationMaker maker);

    //! Nothing passed in is owned; parent is null for a top-level window.
    ControllerWindow(const Tebik::DeviceConfigRepo *repository, Tebil::SyncManagerAmp2 *syncManager,
                     QAction *deviceTableAction, Zuv::Sui::AbstractConWindowFactory *factory,
                     Tebil::Cus::Manager *cusManager, Tebil::SpeakerLibraryModel *speakerLibraryModel,
                     QWidget *parent = nullptr);
    ~ControllerWindow() override;

    QTabWidget *tabWidget() const { return mTabs; }
    TabMain *dashboard() const { return mDashboard; }
    const QList<ChannelPage *> &channelTabs() const { return mChannelTabs; }
    QPushButton *addChannelButton() const { return mAddChannelButton; }
    QPushButton *loadFromFileButton() const { return mLoadButton; }
    QAction *showPhaseAction() const { return mShowPhaseAction; }
    ActionManager *actionManager() const { return mActionManager; }
    Tebil::Cus::DeviceWatcher *deviceWatcher() const { return mWatcher.get(); }
    YurelCusConConnector *cusConConnector() const { return mConnector; }
    YurelGlassOverlay *glassOverlay() const { return mOverlay; }
    const WindowDecorations &decorations() const { return mDecorations; }
    const Tebil::SyncCategoryHold &categoryHold() const { return mCategoryHold; }
    //! The largest input levels of the last 2 s of monitoring.
    QList<float> heldLevels() const { return heldPeakLevels(mLevelHistory); }
    const InputLevelHistory &levelHistory() const { return mLevelHistory; }

    void updateTitle();
    void syncChannelTabs();
    void updateTabTexts();
    void onMonitoringData(const Tebik::MonitoringData &data);
    void addChannel();
    void loadChannelFromFile();
    void showTabContextMenu(const QPoint &position);
    void openTab(const Tebik::TIAddr &channel);
    void openInputSettings();
    void openOutputSettings();
    void changeSpeakerPreset(const Tebik::TIAddr &channel);

    //! The menu a right click on the tab bar at the position shows; null where it shows none.
    std::unique_ptr<QMenu> tabContextMenu(const QPoint &position);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    //! The design's smallest size, or more where the contents need more.
    void updateMinimumSize();
    /*!
     * From the window's first showing, room in the window for a channel
     * page that feeds every output of the device; given back once the
     * channels came or next change, the window keeping its size.
     */
    void reserveChannelPageRoom(bool reserve);

    ChannelPage *channelTabAt(int index) const;
    void makeCurrentAfterAdding(const Tebik::TIAddr &channel);
    //! Tells in the status bar that the channel plays nothing until its outputs are unmuted.
    void announceIfMuted(const Tebik::TIAddr &channel);
    void showNotice(const QString &text);

    QTabWidget *mTabs;
    Tebil::SyncManagerAmp2 *mSyncManager;
    QPointer<Tebik::DPreset> mLivePreset;
    QPointer<Tebik::Device> mDevice;
    const Tebik::DeviceConfigRepo *mRepository;
    Zuv::Sui::AbstractConWindowFactory *mFactory;
    std::shared_ptr<Tebil::DsdDddFacadeSma2> mFacade;
    std::unique_ptr<WindowChannelDialogs> mChannelDialogs;
    ActionManager *mActionManager;
    QPushButton *mAddChannelButton;
    QPushButton *mLoadButton;
    std::unique_ptr<Tebil::Cus::DeviceWatcher> mWatcher;
    YurelCusConConnector *mConnector;
    YurelGlassOverlay *mOverlay;
    TabMain *mDashboard;
    WindowDecorations mDecorations;
    QLabel *mNotice;
    QTimer *mNoticeTimer;
    QAction *mShowPhaseAction;
    QList<ChannelPage *> mChannelTabs;
    //! The room for a channel page was reserved, once, at the window's first showing.
    bool mChannelRoomReserved = false;
    Tebil::SyncCategoryHold mCategoryHold;
    InputLevelHistory mLevelHistory;
};

} // namespace ZlineCon
