#pragma once

#include "tebik/device/requests/abstractrequest.h"

#include <QWidget>

class QAction;
class QComboBox;
class QPushButton;
class QStackedWidget;

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class LineEdit;
class TIAddr;
} // namespace Tebik

namespace Tebil {
class DeviceStringValidator;
class SyncManagerAmp2;
class UserPresetNameValidator;
} // namespace Tebil

namespace ZlineCon {

/*!
 * The strip at the top of the controller window: the device's name, the
 * active device preset with recall, the user preset actions, preset files,
 * the preset list as text and the sample rate while no channel exists.
 * Every change goes to the device through the sync manager.
 */
class Toolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *UserPresetPathKey = "userPresetPath";
    static constexpr const char *CsvReportPathKey = "csvReportPath";

    //! Nothing is owned; \a deviceTableAction goes into the preset menu as it is.
    Toolbar(Tebik::DPreset *livePreset, Tebil::SyncManagerAmp2 *syncManager, const Tebik::DeviceConfigRepo *repository,
            QAction *deviceTableAction, QWidget *parent = nullptr);
    ~Toolbar() override;

    QAction *saveToNewAction() const { return mSaveToNew; }
    QAction *revertAction() const { return mRevert; }
    QAction *overwriteAction() const { return mOverwrite; }
    QAction *deleteAction() const { return mDelete; }
    QAction *exportPresetAction() const { return mExportPreset; }
    QAction *importPresetAction() const { return mImportPreset; }
    QAction *exportListAction() const { return mExportList; }
    bool isNamingNewPreset() const { return mNamingNewPreset; }

public Q_SLOTS:
    void updateActions();
    void recallPreset(int i);
    void revertPreset();
    void deleteUserPreset();
    void beginSaveToNew();
    void finishSaveToNew();
    void cancelSaveToNew();
    //! Writes the live preset over the active user preset and says in the status line how that went.
    void overwriteUserPreset();
    void submitDeviceName();
    void resetDeviceName();
    void exportPreset();
    void importPreset();
    void exportPresetList();
    //! A box for rejected and failed recalls; aborted and timed-out ones show in the link state only.
    void showRecallError(const Tebik::AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason);

private:
    void buildForm();
    void buildActions();
    void buildMenu(QAction *deviceTableAction);
    void fillSampleRates();
    void refillPresetSelector();
    //! Gives the preset and device name fields one width that shows the longest preset name listed.
    void fitNameFields();
    //! The recall asked for, or null where none was sent.
    Tebik::AbstractRequest *recallIndexAt(int i);
    void showImportError(const QString &text);
    void onSampleRateSelected();
    void updateSampleRateSelector();
    void syncSampleRate();
    void onPresetValueChanged(const Tebik::TIAddr &addr);

    Tebik::DPreset *mLivePreset;
    Tebil::SyncManagerAmp2 *mSyncManager;
    const Tebik::DeviceConfigRepo *mRepository;

    Tebik::LineEdit *mDeviceNameEdit = nullptr;
    QStackedWidget *mPresetStack = nullptr;
    QWidget *mSelectorPage = nullptr;
    QWidget *mNamingPage = nullptr;
    QComboBox *mPresetSelector = nullptr;
    Tebik::LineEdit *mPresetNameEdit = nullptr;
    QPushButton *mPresetMenuButton = nullptr;
    QComboBox *mSampleRateSelector = nullptr;
    Tebil::UserPresetNameValidator *mPresetNameValidator = nullptr;
    Tebil::DeviceStringValidator *mDeviceNameValidator = nullptr;

    QAction *mSaveToNew = nullptr;
    QAction *mRevert = nullptr;
    QAction *mOverwrite = nullptr;
    QAction *mDelete = nullptr;
    QAction *mExportPreset = nullptr;
    QAction *mImportPreset = nullptr;
    QAction *mExportList = nullptr;

    bool mNamingNewPreset = false;
    bool mUpdatingSampleRate = false;
};

} // namespace ZlineCon
