#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class CusConConnectorWidgetMulti;
class CusConDefinitionSubmitDialog;
class CusConDefinitionWidgetEq;
class CusConDefinitionWidgetMeter;
class CusConReplaceDeviceDialog;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QStackedWidget;

namespace CusConUI {
class PreviewWindow;
}
namespace Tebik {
class ColourButton;
class Device;
class EmptyRoomHint;
class RowWiseHoverTableView;
} // namespace Tebik
namespace Tebil {
class DeviceManager;
class SyncCategoryHold;
struct DeviceTypeExpert;
namespace Cus {
class DefinitionModel;
class DeviceSyncer;
class Manager;
class NameValidator;
class NameValidatorCtl;
class VirtualCusCon;
} // namespace Cus
} // namespace Tebil

/*!
 * The window in which a custom controller is built: its name and colour, up
 * to 32 controls on up to 250 devices, the page of the selected control and
 * the initial values of a preview. It starts empty, from a file or from a
 * controller installed on devices, saves to and loads from files, and
 * installs the controller as a new one or as the replacement of the
 * installed one it was opened for, through the submission panel over it.
 * Closing it with unsaved edits asks to save them first; closing only hides
 * it.
 */
class CusConCreatorWindow : public QDialog
{
    Q_OBJECT

public:
    //! At most this many controls per controller.
    static constexpr int MaxControls = 32;

    //! Nothing is owned; the expert may be null.
    CusConCreatorWindow(Tebil::DeviceManager *deviceManager, Tebil::Cus::Manager *cusManager,
                        const Tebil::DeviceTypeExpert *deviceTypeExpert, QWidget *parent = nullptr);
    ~CusConCreatorWindow() override;

    //! Replaces the edits by an empty controller with generated names, without asking.
    void newController();
    /*!
     * Replaces the edits by the definition without asking. editsInstalled
     * binds the creator to the controller installed under the definition's
     * identifier; values null starts from the controls' default values.
     */
    void setDefinition(const Tebik::CusConDefinition &definition, bool editsInstalled,
                       const Tebik::CusConValues *values);
    //! Whether the owner may close: asks about unsaved edits, offering Cancel.
    bool queryClose();

    //! Starts installing the edited controller as a new one; the creator stays open under the panel.
    void accept() override;
    //! Closes the window, asking about unsaved edits.
    void reject() override;

    //! The definition last loaded by setDefinition or newController.
    const Tebik::CusConDefinition &definition() const { return *mDefinition; }
    //! The initial values the preview edits.
    const Tebik::CusConValues &values() const;
    //! The installed controller being edited, or null.
    Tebil::Cus::DeviceSyncer *installedController() const;
    bool hasUnsavedChanges() const { return mDirty; }
    //! An edit changed the controller.
    void markDirty();
    //! Asks for a file and writes the controller and its values; false when cancelled or failed.
    bool saveToFile();
    //! Asks first about unsaved edits, then for a file, and loads it as a definition from a file.
    void loadFromFile();
    //! Shows the one preview of the controller's initial values.
    void editValues();
    //! Installs the edited controller in place of the installed one it was opened for.
    void replaceController();

    Tebil::Cus::DefinitionModel *definitionModel() const { return mModel; }
    Tebil::Cus::VirtualCusCon *virtualCusCon() const { return mVirtual; }
    CusConDefinitionSubmitDialog *submitDialog() const { return mSubmitDialog; }
    CusConReplaceDeviceDialog *replaceDeviceDialog() const { return mReplaceDeviceDialog; }
    //! The open preview, or null.
    CusConUI::PreviewWindow *previewWindow() const;
    //! The sync holds taken while the window is shown.
    int syncHoldCount() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void connectForm();
    void addControl();
    void updateAutomaticControlName();
    void updateAutomaticControllerName();
    void updateAddButton();
    void updatePage();
    void updateState();
    void updateCreateReplaceButtons();
    void fitWarning();
    void updateDevicesList();
    void submit(Tebil::Cus::DeviceSyncer *toReplace);
    //! The controller's name as typed, without the blanks it ends in.
    QString takenControllerName() const;
    void onSubmissionCompleted();
    void onSubmissionFinished(int result);
    void holdPresetSync(Tebik::Device *device);
    void dropInstalledController();
    bool askToSave(bool allowCancel);
    void setDirty(bool dirty);

    Tebil::DeviceManager *mDeviceManager;
    Tebil::Cus::Manager *mCusManager;
    Tebil::Cus::DefinitionModel *mModel;
    Tebil::Cus::NameValidator *mNameValidator;
    Tebil::Cus::NameValidatorCtl *mControlNameValidator;
    Tebil::Cus::VirtualCusCon *mVirtual;
    CusConReplaceDeviceDialog *mReplaceDeviceDialog;
    CusConDefinitionSubmitDialog *mSubmitDialog;
    QPointer<Tebil::Cus::DeviceSyncer> mInstalled;
    QPointer<CusConUI::PreviewWindow> mPreview;
    std::vector<Tebil::SyncCategoryHold> mHolds;
    bool mDirty = false;
    std::unique_ptr<Tebik::CusConDefinition> mDefinition;

    QLineEdit *mControllerNameEdit = nullptr;
    Tebik::ColourButton *mColourButton = nullptr;
    QLineEdit *mDevicesListEdit = nullptr;
    QPushButton *mReplaceDeviceButton = nullptr;
    Tebik::RowWiseHoverTableView *mControlsList = nullptr;
    QLineEdit *mControlNameEdit = nullptr;
    QComboBox *mControlTypeBox = nullptr;
    QPushButton *mAddControlButton = nullptr;
    QStackedWidget *mDefinitionStack = nullptr;
    //! Says over the greyed channel panes that a control is to be chosen first.
    Tebik::EmptyRoomHint *mNoControlHint = nullptr;
    CusConConnectorWidgetMulti *mPageMulti = nullptr;
    CusConDefinitionWidgetMeter *mPageMeter = nullptr;
    CusConDefinitionWidgetEq *mPageEq = nullptr;
    QPushButton *mSaveButton = nullptr;
    QPushButton *mLoadButton = nullptr;
    QLabel *mWarningLabel = nullptr;
    QBoxLayout *mButtonRow = nullptr;
    QSpacerItem *mWarningRoom = nullptr;
    QPushButton *mEditValuesButton = nullptr;
    QPushButton *mReplaceCusConButton = nullptr;
    QPushButton *mOkButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};
