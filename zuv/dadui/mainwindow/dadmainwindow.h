#pragma once

#include "tebik/widgets/overlays/wintaskbarbutton.h"
#include "zuv/tools/rescuepointsmodel.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QSplitter;
class QTabWidget;

namespace Tebik {
class Device;
class ExtendedBusyAnimation;
} // namespace Tebik
namespace Tebil {
class AutoEqObject;
class DeviceObject;
class ListenerObject;
class ScenarioConfiguration;
class ScenarioDbManager;
class Simulation;
class SystemConnectedDevicesModel;
class SystemProjectManager;
} // namespace Tebil
namespace Zuv {
namespace Sui {
class AbstractConWindowFactory;
}
namespace Dad {

class DddManagerWindow;
class DelayAlignmentAnalyser;
class DelayAlignmentWidget;
class DeviceActionManager;
class DeviceEditor;
class AutoEqEditor;
class DsdManagerWindow;
class PickNumberDialog;
class PresetLibraryEditor;
class ListenerObjectEditor;
class RiggingPlot;
class ScenarioEditor;
class ScenarioPropertiesDialog;
class SideViewWidget;
class Spectrum;
class SystemProjectManagementUI;
class TopViewWidget;

/*!
 * The array designer's rescue points: what a "dad-" file holds, read from a
 * read-only copy that is closed again on every path, and its restore as a
 * temporary project.
 */
class DadRescuePointHelper : public Sui::RescuePointsModel::Helper
{
public:
    using Restorer = std::function<void(const QString &path)>;
    DadRescuePointHelper(const Tebil::ScenarioDbManager *model, Restorer restorer);
    Sui::RescuePointInfo inspect(const QString &filePath) override;
    void restore(const QString &filePath) override;

private:
    const Tebil::ScenarioDbManager *mModel;
    Restorer mRestorer;
};

/*!
 * The array designer's module window: the editor tabs beside the plan view
 * with its rigging plot and the view tabs, the menus, the selection between
 * editors and views, the title of the open project, and the window's own
 * file operations (drops, report, rescue points).
 */
class DadMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    DadMainWindow(Tebil::ScenarioDbManager *scenarioDb, DsdManagerWindow *dsdManager, DddManagerWindow *dddManager,
                  Sui::AbstractConWindowFactory *conWindowFactory, Tebil::ScenarioConfiguration *configuration,
                  Tebil::SystemProjectManager *projectManager, Tebil::SystemConnectedDevicesModel *connectedDevices,
                  QWidget *parent = nullptr);
    ~DadMainWindow() override;

    //! A drop carries exactly one local "tvsd" or "tvp" file.
    static bool acceptsDrop(const QMimeData *mime);

    // For the window's wiring and for tests.
    QTabWidget *editorTabs() const { return mEditorTabs; }
    QTabWidget *viewTabs() const { return mViewTabs; }
    TopViewWidget *topView() const { return mTopView; }
    SideViewWidget *sideView() const { return mSideView; }
    Spectrum *spectrum() const { return mSpectrum; }
    RiggingPlot *riggingPlot() const { return mRiggingPlot; }
    DeviceEditor *deviceEditor() const { return mDeviceEditor; }
    ScenarioEditor *scenarioEditor() const { return mScenarioEditor; }
    PresetLibraryEditor *presetLibraryEditor() const { return mPresetLibraryEditor; }
    DelayAlignmentWidget *delayAlignment() const { return mDelayAlignment; }
    DelayAlignmentAnalyser *delayAnalyser() const { return mDelayAnalyser; }
    ScenarioPropertiesDialog *scenarioPropertiesDialog() const { return mScenarioPropertiesDialog; }
    SystemProjectManagementUI *projectManagementUi() const { return mProjectUi; }
    PickNumberDialog *pickResultDialog() const;
    ListenerObjectEditor *listenerObjectEditor() const { return mListenerEditor; }
    AutoEqEditor *autoEqEditor() const { return mAutoEqEditor; }
    Tebik::WinTaskbarButton *taskbarButton() const { return mTaskbarButton; }
    Tebik::ExtendedBusyAnimation *loadingOverlay() const { return mLoadingOverlay; }
    QAction *saveProjectAction() const { return mSaveProjectAction; }
    QAction *exportXglcAction() const { return mExportXglcAction; }
    QAction *exportBinaryAction() const { return mExportBinaryAction; }
    QAction *exportXmlAction() const { return mExportXmlAction; }
    QAction *limiterViewerAction() const { return mLimiterViewerAction; }
    QAction *scenarioPropertiesAction() const { return mScenarioPropertiesAction; }
    const QList<QAction *> &deviceAddActions() const { return mDeviceAddActions; }
    const QList<QAction *> &audienceAddActions() const { return mAudienceAddActions; }

    //! Settings key (no group) of the last scripted-result file itself.
    static constexpr const char *scriptedResultPathKey = "jsonScriptedDadResultPath";

public Q_SLOTS:
    void openProjectFile(const QString &path, bool isTemporary);
    void showDeviceObject(Tebil::DeviceObject *device);
    void showDeviceSync(Tebil::DeviceObject *device);
    //! Selects the listener object on the "Audience" tab and makes that tab current.
    void showListenerObject(Tebil::ListenerObject *object);
    //! Selects the automatic EQ on the "Subsystem" tab and makes that tab current.
    void showAutoEqObject(Tebil::AutoEqObject *object);
    void openDroppedFile(const QString &path);
    void generateReport();
    void readScriptedResult();
    void manageRescuePoints();
    void setBeamsteeringProgress(double value, Tebik::WinProgressState state);
    void openPresetLimiterViewer();

Q_SIGNALS:
    void upmRequestedForDevice(Tebik::Device *device);
    void deviceDoctorRequested(Tebik::Device *device);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createDeviceActions();
    void createAudienceActions();
    void createMenus();
    void updateWindowTitle();
    void updateSelection();
    void updateSpectrumEq();
    void updateSpectrumFir();
    void updateSpectrumTarget();
    void updateRiggingPlot();
    bool deviceTabCurrent() const;
    //! A first width that holds the parts at their widest, the rigging plot beside the plan view's colour scale.
    void holdTheWidestParts();

    QAction *mScenarioPropertiesAction;
    Tebil::ScenarioConfiguration *mConfiguration;
    Tebil::ScenarioDbManager *mScenarioDb;
    Tebil::Simulation *mSimulation;
    DsdManagerWindow *mDsdManager;
    DddManagerWindow *mDddManager;
    ScenarioPropertiesDialog *mScenarioPropertiesDialog;
    Tebil::SystemProjectManager *mProjectManager;
    SystemProjectManagementUI *mProjectUi;
    Tebil::SystemConnectedDevicesModel *mConnectedDevices;
    Sui::AbstractConWindowFactory *mConWindowFactory;
    QSplitter *mMainSplitter;
    //! The rigging plot beside the plan view.
    QSplitter *mPlanRow = nullptr;
    QTabWidget *mEditorTabs;
    QTabWidget *mViewTabs;
    Tebik::WinTaskbarButton *mTaskbarButton;
    Tebik::ExtendedBusyAnimation *mLoadingOverlay = nullptr;
    QAction *mSaveProjectAction = nullptr;
    QAction *mExportXglcAction = nullptr;
    QAction *mExportBinaryAction = nullptr;
    QAction *mExportXmlAction = nullptr;
    QAction *mLimiterViewerAction = nullptr;
    QAction *mInstallDsdAction = nullptr;
    QAction *mManageDsdAction = nullptr;
    TopViewWidget *mTopView;
    SideViewWidget *mSideView;
    Spectrum *mSpectrum;
    DelayAlignmentWidget *mDelayAlignment;
    DelayAlignmentAnalyser *mDelayAnalyser;
    RiggingPlot *mRiggingPlot;
    PresetLibraryEditor *mPresetLibraryEditor;
    DeviceActionManager *mActionManager = nullptr;
    ScenarioEditor *mScenarioEditor = nullptr;
    DeviceEditor *mDeviceEditor = nullptr;
    QPointer<PickNumberDialog> mPickResultDialog;
    ListenerObjectEditor *mListenerEditor = nullptr;
    AutoEqEditor *mAutoEqEditor = nullptr;
    QList<QAction *> mDeviceAddActions;
    QList<QAction *> mAudienceAddActions;
    bool mDeveloperView;
};

} // namespace Dad
} // namespace Zuv
