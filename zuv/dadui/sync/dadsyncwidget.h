#pragma once

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/device/requests/abstractrequest.h"

#include <QGroupBox>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace Tebik {
class Device;
class LedIndicator;
class PopUpExplicationIcon;
} // namespace Tebik

namespace Tebil {
class AbstractMappedDevice;
class DeviceMapper;
class SystemConnectedDevicesModel;
class UserPresetNameValidator;
} // namespace Tebil

namespace Zuv::Dad {

class BsaChannelTestDialog;
class FailoverSimulationDialog;

/*!
 * The "Device" box of the DAD device editor: whether the shown scenario
 * device is linked to a physical device and how far the two agree, with
 * every action on that link (identify, detach, sync), the device's presets
 * (recall, saving the DAD state as a new user preset) and the tools of a
 * beam-steered speaker. The link and its state live in the device mapper;
 * the box only shows them and asks the mapper, the mapped device and the
 * sync manager.
 */
class DadSyncWidget : public QGroupBox
{
    Q_OBJECT

public:
    explicit DadSyncWidget(QWidget *parent = nullptr);
    ~DadSyncWidget() override;

    //! Once, right after construction.
    void setConnectedDevicesModel(Tebil::SystemConnectedDevicesModel *model, bool developerMode);
    //! The shown scenario device; null for none or one without DSP.
    void setObject(Tebil::DeviceObject *object);
    Tebil::DeviceObject *object() const { return mObject.data(); }

    BsaChannelTestDialog *channelTestDialog() const { return mChannelTest; }
    FailoverSimulationDialog *failoverDialog() const { return mFailover; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void openSyncDialog();

Q_SIGNALS:
    void upmRequestedForDevice(Tebik::Device *device);
    void deviceDoctorRequested(Tebik::Device *device);
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void updateState();
    void updateIdentifyButton();
    void updatePresetSelector();
    void updatePresetWidgets();
    void updateDiagnosticIcon();
    void recallSelectedPreset();
    void startPresetNaming();
    void uploadPreset();
    void showUploadFailure(Tebik::Device *device, Tebik::AbstractRequest::FailureReason reason, quint16 code);
    void identifyObject();
    void detachObject();
    void showStateLabel(const QString &text);
    void showStateProgress(const QString &format);

    Tebil::AbstractMappedDevice *mappedDevice() const;
    Tebik::Device *physicalDevice() const;
    Tebil::Dad::SyncState syncState() const;

    Tebil::SystemConnectedDevicesModel *mConnectedDevices = nullptr;
    Tebil::DeviceMapper *mMapper = nullptr;
    QPointer<Tebil::DeviceObject> mObject;
    QList<QMetaObject::Connection> mObjectConnections;
    bool mDeveloperMode = false;

    Tebik::LedIndicator *mLed = nullptr;
    QStackedWidget *mStateDisplay = nullptr;
    QLineEdit *mStateLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QStackedWidget *mButtonStack = nullptr;
    QPushButton *mIdentifyButton = nullptr;
    QPushButton *mSyncButton = nullptr;
    QPushButton *mDetachButton = nullptr;
    Tebik::PopUpExplicationIcon *mDiagnosticIcon = nullptr;
    QStackedWidget *mPresetSelectorStack = nullptr;
    QComboBox *mPresetSelector = nullptr;
    QLabel *mInconsistentListLabel = nullptr;
    QPushButton *mNewPresetButton = nullptr;
    QPushButton *mMenuButton = nullptr;
    QStackedWidget *mPresetUploadStack = nullptr;
    QLineEdit *mPresetNameEdit = nullptr;
    QProgressBar *mUploadProgressBar = nullptr;

    QAction *mManagePresetsAction;
    QAction *mTestChannelsAction;
    QAction *mFailoverAction;
    Tebil::UserPresetNameValidator *mNameValidator;
    BsaChannelTestDialog *mChannelTest;
    FailoverSimulationDialog *mFailover;
};

} // namespace Zuv::Dad
