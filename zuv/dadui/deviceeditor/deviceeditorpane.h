#pragma once

#include "tebik/device/device.h"
#include "tebik/widgets/overlays/wintaskbarbutton.h"
#include "tebil/scenario/devices/deviceobject.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolBox;

namespace Tebik {
class EqTableModel;
} // namespace Tebik

namespace Tebil {
class AutoEqObject;
class DeviceMapper;
class DeviceObject;
class LocalUserPresetModel;
class ScenarioConfiguration;
class ScenarioDbManager;
class Simulation;
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv::Sui {
class AbstractConWindowFactory;
} // namespace Zuv::Sui

namespace Zuv::Dad {

class DeviceActionManager;

//! What the device editor hands to the panes it hosts when it makes them.
struct DeviceEditorEnvironment
{
    Tebil::ScenarioDbManager *manager = nullptr;
    Tebil::SystemConnectedDevicesModel *connectedDevices = nullptr;
    Tebil::ScenarioConfiguration *configuration = nullptr;
    DeviceActionManager *actionManager = nullptr;
    Tebil::Simulation *simulation = nullptr;
    Zuv::Sui::AbstractConWindowFactory *windowFactory = nullptr;
    Tebil::DeviceMapper *mapper = nullptr;
    Tebil::LocalUserPresetModel *localPresets = nullptr;
    bool developerView = false;
};

/*!
 * A part of the device editor that another piece of the array designer
 * builds: the editor makes each through the factory registered for its kind
 * and talks to it only through this interface. A kind without a factory gets
 * the part this library builds (cluster component, single speaker, DSP
 * preset and virtual-matrix editors, element muting, the group DSP and
 * simulation pages) or else a plain pane that shows nothing and remembers
 * the object it was given.
 *
 * Panes whose parent is the editor are embedded in its pages; the
 * beam-steering kind is a window of its own, which the editor shows and
 * raises after giving it the system.
 */
class DeviceEditorPane : public QWidget
{
    Q_OBJECT

public:
    enum Kind {
        SyncWidget,
        PresetLibrary,
        LocalPresetBox,
        RoutingEditor,
        DspPresetEditor,
        VmPresetEditor,
        RiggableSpeakerEditor,
        SingleSpeakerEditor,
        ClusterComponentEditor,
        ElementMuting,
        GroupDspEditor,
        GroupSpeakerEditor,
        GroupSimulationEditor,
        BeamsteeringDialog,
        KindCount
    };
    using Factory = std::function<DeviceEditorPane *(const DeviceEditorEnvironment &, QWidget *parent)>;

    explicit DeviceEditorPane(QWidget *parent = nullptr);
    ~DeviceEditorPane() override;

    //! Replaces the factory of a kind; an empty function restores the built-in pane or the plain one.
    static void registerFactory(Kind kind, Factory factory);
    //! The kind's pane, with its object name set to what the editor's form calls it.
    static DeviceEditorPane *create(Kind kind, const DeviceEditorEnvironment &environment, QWidget *parent);

    //! The object to show, or null; a system, group or device by the pane's kind.
    virtual void setObject(Tebil::DeviceObject *object);
    Tebil::DeviceObject *object() const { return mObject; }
    //! The EQ of the pane's current channel; null when it has none.
    virtual Tebik::EqTableModel *currentEq() const { return nullptr; }
    //! Marks the band the EQ plot hovers in the current EQ's table.
    virtual void setHoveredEq(int eqId) { Q_UNUSED(eqId) }
    //! The title of the current channel.
    virtual QString currentChannelTitle() const { return QString(); }
    //! The sync pane's dialog for the mapped device.
    virtual void openSyncDialog() {}
    //! Reads what the speaker library says again.
    virtual void refresh() {}
    /*!
     * The height the pane takes however little its content asks for. Here a
     * fixed minimum; a pane that knows what its content needs takes more
     * where it needs more.
     */
    virtual void setLeastHeight(int height) { setMinimumHeight(height); }
    /*!
     * Room for the current page of the tool box given to showPagesWhole()
     * whole, beside what the pane's layout asks for.
     */
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentEqChanged();
    void eqElementHovered(int eqId);
    //! The pane asks for the automatic EQ of the shown system.
    void autoEqDialogRequested();
    void autoEqDialogRequestedFor(Tebil::AutoEqObject *object);
    void simulationTabRequested();
    void uiStateChanged();
    void deviceDoctorRequested(Tebik::Device *device);
    void upmRequestedForDevice(Tebik::Device *device);
    void resized();
    void progressChanged(double value, Tebik::WinProgressState state);

protected:
    /*!
     * The pages \a box holds now (a channel each) show whole: the pane's
     * minimum height counts the current one at what it asks for, also once it
     * needs another height (bands added or removed) or another page is
     * opened, so that the page does not scroll in the tool box's box of its
     * own and the device editor's page around the pane scrolls instead.
     */
    void showPagesWhole(QToolBox *box);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<Tebil::DeviceObject> mObject;
    QPointer<QToolBox> mWholePages;
};

} // namespace Zuv::Dad
