#pragma once

#include "zuv/tools/signalflow/signalflow.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <optional>

class AbstractConfigurationWidget;
class BasicConfigurationWidget;
class CrossoverConfigurationWidget;
class CurveWriter;
class DemoDeviceEditorDialog;
class EqConfigurationWidget;
class ExportVx4GroupBox;
class HmxChannelEditor;
class HmxDevGlassOverlay;
class InputConfigurationWidget;
class LimiterConfigurationWidget;
class PlotGroup;
class PresetManager;
class PresetOverviewWidget;
class ProjectManagementUI;
class ResourceOverviewWidget;
class SignalFlowWindow;
class QGroupBox;
class QMenu;
class QTabWidget;

namespace Tebik {
class DeviceConfigRepo;
}
namespace Tebil {
class DbManager;
class VendorInformation;
} // namespace Tebil
namespace Zuv::Sui {
class AbstractConWindowFactory;
}

/*!
 * The Designer: the module window in which the developer presets of the
 * HMX amplifier-module platform are edited, plotted, exported and flashed.
 * It lays out the Designer's parts, wires them to the project model and
 * keeps tabs, boxes and actions in line with the device type, the working
 * preset and the project file. Closing it only hides it.
 */
class HmxDeveloperWindow : public QMainWindow
{
    Q_OBJECT

public:
    //! What the system manager hands over besides the model; all borrowed.
    struct Options
    {
        const Tebil::VendorInformation *vendors = nullptr;
        //! The "&Developer" menu is built.
        bool developerView = false;
        //! Runs once the Designer has computed all curves for the first time.
        std::function<void()> startupComplete;
    };

    HmxDeveloperWindow(const Tebik::DeviceConfigRepo *configRepo, Tebil::DbManager *database, PresetManager *model,
                       Zuv::Sui::AbstractConWindowFactory *factory, const Options &options,
                       QWidget *parent = nullptr);
    ~HmxDeveloperWindow() override;

    static bool isDesignerProjectFile(const QString &path);

    //! The input of the current input tab; -1 while no input tab is current.
    int currentlySelectedInput() const;

    void openProject(const QString &path);

    //! 0 or 1 for the module's hardware version; none when the user cancelled.
    std::optional<int> chooseHardwareVersion();

    ProjectManagementUI *projectManagement() const { return mProjectManagement; }
    PlotGroup *plotGroup() const { return mPlotGroup; }
    QTabWidget *configurationTabs() const { return mTabs; }
    const QList<AbstractConfigurationWidget *> &tabList() const { return mTabList; }
    QWidget *leftColumn() const { return mLeftColumn; }
    QGroupBox *outputRoutingBox() const { return mRoutingBox; }
    ExportVx4GroupBox *vx4Box() const { return mVx4Box; }
    QGroupBox *projectBox() const { return mProjectBox; }
    ResourceOverviewWidget *resourceBox() const { return mResourceBox; }
    PresetOverviewWidget *presetOverview() const { return mPresetOverview; }
    HmxDevGlassOverlay *busyOverlay() const { return mOverlay; }
    DemoDeviceEditorDialog *demoDeviceEditor() const { return mDemoEditor; }
    SignalFlowWindow *signalFlowWindow() const { return mSignalFlow; }
    QAction *saveAction() const { return mSaveAction; }
    QAction *flashAction() const { return mFlashAction; }
    QAction *binaryExportAction() const { return mBinaryExportAction; }
    QAction *dddExportAction() const { return mDddExportAction; }
    QList<QAction *> viewActions() const { return mViewActions; }
    QList<QAction *> presetActions() const { return mPresetActions; }

Q_SIGNALS:
    void currentlySelectedInputChanged();

public Q_SLOTS:
    void updateUiStructure();
    void updateActionStates();
    void updateDddExportAction();
    void updateWindowTitle();
    void updateSignalFlowSelection();
    void selectSignalFlowComponent(SignalFlow::ComponentId id);
    void updateSizeConstraints();

    void addVirtualOutputAbove();
    void addVirtualOutputBelow();
    void removeVirtualOutputAbove();
    void removeVirtualOutputBelow();

    void exportPresetToBinary();
    void exportPresetToXml();
    void exportProjectToBinary();
    void flashProject();
    void exportCurvesAsSpks();
    void showRescuePoints();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setupMenus();
    void makeConnections();
    void finishStartup();
    void changeOutputs(const char *verb, const char *side, const std::function<void()> &operation, bool derived);
    //! Whether the vendor list offers a vendor whose devices have model ids of their own.
    bool knowsVendorWithModels() const;
    //! Enabled exactly when \a reason is empty; a disabled action shows the reason as its tips.
    static void setActionAvailability(QAction *action, const QString &reason);

    const Tebik::DeviceConfigRepo *mConfigRepo;
    Tebil::DbManager *mDatabase;
    PresetManager *mModel;
    Zuv::Sui::AbstractConWindowFactory *mFactory;
    Options mOptions;

    CurveWriter *mCurveWriter = nullptr;
    ProjectManagementUI *mProjectManagement = nullptr;
    LimiterConfigurationWidget *mLimiterTab = nullptr;
    QGroupBox *mRoutingBox = nullptr;
    HmxChannelEditor *mChannelEditor = nullptr;
    ExportVx4GroupBox *mVx4Box = nullptr;
    QGroupBox *mProjectBox = nullptr;
    PresetOverviewWidget *mPresetOverview = nullptr;
    ResourceOverviewWidget *mResourceBox = nullptr;
    QTabWidget *mTabs = nullptr;
    QWidget *mLeftColumn = nullptr;
    PlotGroup *mPlotGroup = nullptr;
    HmxDevGlassOverlay *mOverlay = nullptr;
    DemoDeviceEditorDialog *mDemoEditor = nullptr;
    SignalFlowWindow *mSignalFlow = nullptr;
    QAction *mSaveAction = nullptr;
    QAction *mFlashAction = nullptr;
    QAction *mBinaryExportAction = nullptr;
    QAction *mDddExportAction = nullptr;

    InputConfigurationWidget *mInputTab = nullptr;
    BasicConfigurationWidget *mSpeakersTab = nullptr;
    CrossoverConfigurationWidget *mCrossoverTab = nullptr;
    EqConfigurationWidget *mEqTab = nullptr;
    QList<AbstractConfigurationWidget *> mTabList;

    QList<QAction *> mViewActions;   // project, preset editor, plot, signal flow
    QList<QAction *> mPresetActions; // add above, add below, remove above, remove below
    QMenu *mFileMenu = nullptr;
    QMenu *mDeviceMenu = nullptr;
    QMenu *mViewMenu = nullptr;
    QMenu *mPresetMenu = nullptr;
    QMetaObject::Connection mStartupConnection;
    //! The views the size constraints were last set for (plots, editor); -1 before the first setting.
    int mConstrainedViews = -1;
};
