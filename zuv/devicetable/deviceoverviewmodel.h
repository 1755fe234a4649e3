#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebil/devices/abstractdeviceoverviewmodel.h"

#include <QHash>
#include <QIcon>
#include <QSerialPortInfo>

#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace Tebik {
class DeviceConfigRepo;
class DeviceRequest;
} // namespace Tebik

namespace Tebil {
struct DeviceTypeExpert;
class DeviceManager;
class FirmwareRepositoryUniversal;
class PowerAmpPresetMimeData;
class XoverPresetMimeData;
} // namespace Tebil

namespace Zuv::Sui {
class AbstractConWindowFactory;
} // namespace Zuv::Sui

namespace Zuv::Man {

class ManagerDeviceEntry;

/*!
 * What the device table asks of the installed speaker definitions about
 * factory preset libraries. The application's scenario configuration answers;
 * without a source no device offers a preset library.
 */
class PresetLibSource
{
public:
    virtual ~PresetLibSource() = default;
    //! The installed definitions hold the definition of the preset library.
    virtual bool hasPresetLib() const = 0;
    //! The device has no preset library or an older one than installed.
    virtual bool isPresetLibUpdateAvailable(const Tebik::Device *device) const = 0;
};

/*!
 * Whether the preset library windows serve the device of that sync manager:
 * they drive the crossover preset list of the DA amplifiers only, so another
 * device that keeps a preset library has its entries disabled.
 */
bool hasPresetLibWindows(const Tebil::SyncManagerBase *syncManager);

/*!
 * The model behind the device table: one row per device the device manager
 * announces, in order of discovery, kept for good. It turns the live state of
 * each device and its sync manager into texts, colours and the roles the row
 * delegate paints from, recalls presets and selects inputs through editing,
 * and passes everything else on as request signals carrying the row's entry.
 */
class DeviceOverviewModel : public Tebil::AbstractDeviceOverviewModel
{
    Q_OBJECT

public:
    enum SyncAvailable {
        No = 0,
        MayRetry = 1,
        MayTakeOver = 2,
    };
    Q_ENUM(SyncAvailable)

    //! The delegate, the view and the main window read these by number.
    enum Role {
        ConnectionInfoRole = 256,
        CellKindRole = 257,
        ChoicesRole = 258,
        ChoiceValuesRole = 259,
        BusyRole = 260,
        SyncAvailableRole = 261,
        SyncManagerRole = 262,
        WarningTextRole = 263,
        CustomFirmwareUploadVisibleRole = 264,
        FirmwareUpdateVisibleRole = 265,
        SyncProgressRole = 266,
        AnyBusyRole = 267,
    };

    enum Column {
        NameColumn = 0,
        TypeColumn = 1,
        ConnectionColumn = 2,
        PresetColumn = 3,
        InputColumn = 4,
        ControllerColumn = 5,
        MenuColumn = 6,
        ColumnCount = 7,
    };

    /*!
     * The manager, repository and firmware repository (which may be null) are
     * not owned. \a parent also parents the actions' submenus.
     */
    DeviceOverviewModel(Tebil::DeviceManager *deviceManager, const Tebik::DeviceConfigRepo *configRepo,
                        const Tebil::FirmwareRepositoryUniversal *firmwareRepo, bool developerMode,
                        QWidget *parent = nullptr);
    ~DeviceOverviewModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;

    Tebik::Device *deviceAt(int row) const override;
    Tebil::SyncManagerBase *syncManagerAt(int row) const override;
    int rowOf(const Tebik::Device *device) const override;
    Tebil::SyncManagerBase *syncManagerFor(Tebik::Device *device) const override;

    //! Not owned; null hides the controller column and its action.
    void setControllerWindowFactory(Sui::AbstractConWindowFactory *factory);
    Sui::AbstractConWindowFactory *controllerWindowFactory() const { return mFactory; }
    //! Not owned; null: no device offers a preset library.
    void setPresetLibSource(const PresetLibSource *source);
    /*!
     * Not owned. Names the device types of the "Type" column from the
     * installed definitions; without one the built-in type names stand in.
     */
    void setDeviceTypeExpert(const Tebil::DeviceTypeExpert *expert);
    //! The device type of the Designer's project, which uploads must match.
    void setProjectDeviceType(int deviceTypeId);
    int projectDeviceType() const { return mProjectDeviceType; }
    bool isDeveloperMode() const { return mDeveloperMode; }
    QWidget *parentWidget() const { return mParentWidget; }

    const ManagerDeviceEntry *entryAt(int row) const;
    const ManagerDeviceEntry *entryFor(const Tebik::Device *device) const;
    QAction *entryAction(const Tebik::Device *device, int index) const;
    //! "-" without a list or active preset, "inconsistent" for an inconsistent list.
    QString activePresetName(const Tebik::Device *device, bool markDirty) const;
    SyncAvailable syncAvailable(const Tebik::Device *device) const;
    void updatePresetSelector(const Tebik::Device *device);
    //! Recomputes visibility, enabled state, texts and emphasis of the entry's actions.
    void updateDeviceActions(ManagerDeviceEntry *entry);

Q_SIGNALS:
    void setPasswordRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void removePasswordRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void toggleLockingStateRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void deviceDoctorRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void showDeviceInfoRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void guidedFirmwareUpdateRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void guidedFirmwareUploadRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void switchToFirmwareUploadRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void updatePresetLibRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void uploadPresetLibRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void uploadDddRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void uploadDeveloperProjectRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void eraseFlashRequested(const Zuv::Man::ManagerDeviceEntry *mbDev, bool keepVendorData);
    void eraseCusConsRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void resetLivePresetRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void resetDeviceRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void rebootRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void refreshDeviceRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void openVendorIdDialogRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void openVendorDataDialogRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void openModelInfoDialogRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void openInputConfigurationRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void toggleControllerRequested(const Zuv::Man::ManagerDeviceEntry *mbDev, bool isToBeShown);
    void showUserPresetManagerRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void sendIdentifyRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void monitorRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void returnToEncoderSettingRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void encoderSimulationRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void installCrossBrandPresetsRequested(const Zuv::Man::ManagerDeviceEntry *mbDev);
    void uploadSelectionRequested(const Zuv::Man::ManagerDeviceEntry *mbDev, const Tebil::XoverPresetMimeData *xpmd);
    void uploadSelectionPARequested(const Zuv::Man::ManagerDeviceEntry *mbDev,
                                    const Tebil::PowerAmpPresetMimeData *xpmd);
    void setInputFailed(Tebik::DeviceRequest *req, Tebik::AbstractRequest::FailureReason reason);
    void presetRecallRequested(Tebik::Device *mbDev, Tebik::PresetInfoList::Index presetIdx);

private:
    void onDeviceFound(Tebik::Device *device);
    void onOnlineStateChanged(Tebik::Device *device);
    void onDeviceDataChanged(Tebik::Device *device);
    void onPortBusyStateChanged(const QSerialPortInfo &port);
    void refreshRow(const Tebik::Device *device, int firstColumn, int lastColumn, const QVector<int> &roles = {});
    ManagerDeviceEntry *mutableEntryFor(const Tebik::Device *device) const;
    bool isBusy(const Tebik::Device *device) const;
    bool isCellEnabled(const Tebik::Device *device, int column) const;
    bool isControllerSupported(const Tebik::Device *device) const;
    //! Why the controller button of the device can or cannot be pressed.
    QString controllerToolTip(const ManagerDeviceEntry *entry) const;
    QString typeText(const Tebik::Device *device, bool detailed) const;
    QVariant cellData(int row, int column, int role) const;

    Tebil::DeviceManager *mDeviceManager;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    const Tebil::FirmwareRepositoryUniversal *mFirmwareRepo;
    Sui::AbstractConWindowFactory *mFactory = nullptr;
    const PresetLibSource *mPresetLibSource = nullptr;
    const Tebil::DeviceTypeExpert *mTypeExpert = nullptr;
    QWidget *mParentWidget;
    std::vector<std::unique_ptr<ManagerDeviceEntry>> mEntries;
    QIcon mRefreshIcon;
    QIcon mLockIcon;
    QIcon mUnlockIcon;
    int mProjectDeviceType = 0;
    bool mDeveloperMode;
    //! The active index each device was last reported for without a name: the
    //! table asks on every repaint, the log should hear it once per change.
    mutable QHash<const Tebik::Device *, QString> mUnnamedActiveReported;
};

} // namespace Zuv::Man
