#pragma once

#include "zuv/designer/presetlist/hmxpresetlistview.h"

#include "tebil/designer/designerpresetmodel.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QWidget>

class DeviceTypeSelector;
class PresetManager;
class ProjectManagementUI;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class QListView;
class QPushButton;
class QRegularExpressionValidator;
class QSpinBox;
class QTimer;

namespace Tebil {
class ProjectSettings;
class VendorInformation;
} // namespace Tebil

/*!
 * The project-wide data of the Designer project: its device type, required
 * DSP version, vendor, model and bridging mode, over the preset list with
 * "New". Every field is re-read from the project settings and the project
 * model on their signals; the widget's own updates never write back.
 *
 * The preset list is a list view whose current row is the working preset;
 * the list view of the preset list feeds onDeleteRequested and
 * onPresetSwapRequested from its context menu and keys.
 */
class PresetOverviewWidget : public QWidget
{
    Q_OBJECT

public:
    PresetOverviewWidget(PresetManager *model, Tebil::ProjectSettings *settings, ProjectManagementUI *projectManagement,
                         const Tebil::VendorInformation *vendors, QWidget *parent = nullptr);

    static const QString strictNameExpression;
    static const QString lenientNameExpression;
    //! The bridging choices (text, mode) of a device type; none for types without a choice.
    static QList<QPair<QString, int>> bridgingItems(int deviceTypeId);
    //! One line per driving output of a custom routing, as "O1 → 1(+)+2(-) BTL".
    static QString routingText(const QJsonObject &configuration);

    DeviceTypeSelector *deviceTypeSelector() const { return mDeviceTypeSelector; }
    QComboBox *hardwareVersionBox() const { return mHardwareVersionBox; }
    QWidget *modelUi() const { return mModelUi; }
    QComboBox *vendorComboBox() const { return mVendorBox; }
    QSpinBox *modelIdSpinBox() const { return mModelIdBox; }
    QLabel *modelLabel() const { return mModelLabel; }
    QLineEdit *modelNameEdit() const { return mModelNameEdit; }
    QCheckBox *extendedUserInputSelectionBox() const { return mUserSelectionBox; }
    QComboBox *bridgingModeBox() const { return mBridgingBox; }
    QLabel *customRoutingLabel() const { return mRoutingLabel; }
    HmxPresetListView *presetList() const { return mPresetList; }
    QPushButton *newButton() const { return mNewButton; }
    QAction *defaultPresetAction() const { return mDefaultAction; }
    QAction *cloneAction() const { return mCloneAction; }

    void updateVisibility();
    void updateHardwareVersionBox();
    void fillVendors();
    void refreshVendorAndModel();
    void fillBridgingBox();
    void selectBridgingMode();
    void onBridgingModeActivated(int index);

    void selectRow(int row);
    void onCurrentRowChanged(int row);
    //! "Default Preset" (\a clone false) or "Clone Current Preset".
    void addPreset(bool clone);
    void onNameCommitted(int row, const QString &text);
    void onDeleteRequested(int row);
    void onPresetSwapRequested(int rowA, int rowB);
    void checkSelection();

private:
    void buildUi();
    void onHardwareVersionPicked(int index);
    void onVendorPicked(int index);
    void chooseNameExpression();
    void onWorkingPresetAddrChanged(Hmx::PresetAddr addr);
    void onProjectLoaded();
    QJsonObject deviceConfiguration() const;
    int configType() const;

    PresetManager *mModel;
    Tebil::ProjectSettings *mSettings;
    ProjectManagementUI *mProjectManagement;
    const Tebil::VendorInformation *mVendors;
    QRegularExpressionValidator *mNameValidator;
    QTimer *mModelIdTimer;
    bool mCreating = false;

    DeviceTypeSelector *mDeviceTypeSelector;
    QComboBox *mHardwareVersionBox;
    QWidget *mModelUi;
    QLabel *mVendorLabel;
    QComboBox *mVendorBox;
    QLabel *mIdLabel;
    QSpinBox *mModelIdBox;
    QLabel *mModelLabel;
    QLineEdit *mModelNameEdit;
    QLabel *mUserSelectionLabel;
    QCheckBox *mUserSelectionBox;
    QComboBox *mBridgingBox;
    QLabel *mRoutingLabel;
    HmxPresetListView *mPresetList;
    QPushButton *mNewButton;
    QAction *mDefaultAction;
    QAction *mCloneAction;
};
