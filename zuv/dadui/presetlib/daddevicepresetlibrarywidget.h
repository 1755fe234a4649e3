#pragma once

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace Tebik {
class Device;
class ExtendedBusyAnimation;
} // namespace Tebik

namespace Tebil {
class DeviceMapper;
class DeviceUserPresetModel;
class LocalUserPresetModel;
class PresetObject;
class UserPresetLocalNameValidator;
class UserPresetNameValidator;
} // namespace Tebil

namespace Zuv::Sui {
class UserPresetTableView;
} // namespace Zuv::Sui

namespace Zuv::Dad {

/*!
 * The preset-library page of the DAD device editor: the user presets of the
 * physical device mapped to the shown scenario device above the scenario's
 * local presets for it, with transfers both ways, new presets on either
 * side, the whole-library sync when the local library holds fallbacks, the
 * orphaned-fallback warning and the repair link. All preset logic is in the
 * two models; the page wires views, buttons and overlays to them.
 */
class DadDevicePresetLibraryWidget : public QWidget
{
    Q_OBJECT

public:
    enum DeviceSectionState { Ready = 0, Unavailable = 1, ListInconsistent = 2, NoDevice = 3 };
    Q_ENUM(DeviceSectionState)

    explicit DadDevicePresetLibraryWidget(QWidget *parent = nullptr);
    ~DadDevicePresetLibraryWidget() override;

    //! Once, after construction.
    void setModels(Tebil::LocalUserPresetModel *localModel, Tebil::DeviceMapper *mapper);
    //! The shown scenario device; null for none.
    void setDatabaseDevice(Tebil::DeviceObject *device);

    DeviceSectionState sectionState() const { return mSectionState; }
    Tebil::DeviceUserPresetModel *deviceModel() const;

Q_SIGNALS:
    void deviceDoctorRequested(Tebik::Device *device);

private:
    void buildForm();
    void rebindDeviceModel();
    void updateSectionState();
    void applySectionState();
    void updateOrphanWarning();
    void updateButtons();
    bool isLibraryMode() const;
    void uploadClicked();
    void downloadClicked();
    void addDevicePreset();
    void addLocalPreset();
    void renameLocalPreset(const Tebil::PresetObject *preset);
    void deleteLocalPreset(const Tebil::PresetObject *preset);
    void renameDevicePreset(Tebik::PresetInfoList::Index index);
    void deleteDevicePreset(Tebik::PresetInfoList::Index index);
    void showCritical(const QString &title, const QString &text);
    void setSpacerHeight(QSpacerItem *spacer, int height);
    bool isInActiveWindow() const;

    QPointer<Tebil::DeviceMapper> mMapper;
    QPointer<Tebil::LocalUserPresetModel> mLocalModel;
    QPointer<Tebil::DeviceObject> mDbDevice;
    QPointer<Tebil::AbstractMappedDevice> mMapped;
    QPointer<Tebil::DeviceUserPresetModel> mDeviceModel;
    QList<QMetaObject::Connection> mMappedConnections;
    QList<QMetaObject::Connection> mDeviceModelConnections;
    Tebil::UserPresetNameValidator *mDeviceNameValidator;
    Tebil::UserPresetLocalNameValidator *mLocalNameValidator = nullptr;
    DeviceSectionState mSectionState = Ready;

    QGroupBox *mGroupDevice = nullptr;
    Zuv::Sui::UserPresetTableView *mTableDevice = nullptr;
    QPushButton *mNewPresetDeviceButton = nullptr;
    QSpacerItem *mOrphanSpacer = nullptr;
    QLabel *mOrphanLabel = nullptr;
    QSpacerItem *mErrorSpacer = nullptr;
    QLabel *mDevErrorLabel = nullptr;
    QPushButton *mUploadButton = nullptr;
    QPushButton *mDownloadButton = nullptr;
    QGroupBox *mGroupLocal = nullptr;
    QCheckBox *mFilterMountingBox = nullptr;
    QSpacerItem *mFilterSpacer = nullptr;
    Zuv::Sui::UserPresetTableView *mTableLocal = nullptr;
    QPushButton *mNewPresetButton = nullptr;
    Tebik::ExtendedBusyAnimation *mLocalOverlay = nullptr;
    Tebik::ExtendedBusyAnimation *mDeviceOverlay = nullptr;
};

} // namespace Zuv::Dad
