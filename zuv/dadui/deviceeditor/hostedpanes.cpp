/*
 * Thin panes that each wrap one existing widget for the device editor. A constructor creates the
 * widget, lets it fill the pane and hands it the models or managers it needs from the environment.
 * Later `setObject()` tells the base class first and then the widget about the shown device.
 * Signals of the sync and preset library widgets are re-emitted as signals of the base pane, so a
 * listener needs no knowledge of the hosted widget. The factories registered at the end create the
 * panes by kind.
 */
#include "zuv/dadui/deviceeditor/hostedpanes.h"

#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/presetlib/daddevicepresetlibrarywidget.h"
#include "zuv/dadui/presetlib/dadlocalpresetbox.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"
#include "zuv/dadui/sync/dadsyncwidget.h"

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

//! Puts the hosted widget edge to edge into its pane.
void fillHostedPane(QWidget *pane, QWidget *widget)
{
    // Constructing the layout with the pane installs it there, so a pane passed in must not have a
    // layout yet. Adding the widget also makes it a child of the pane, which then deletes it.
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
}

} // namespace

SyncWidgetPane::SyncWidgetPane(const DeviceEditorEnvironment &environment, QWidget *parent)
    : DeviceEditorPane(parent)
    , mWidget(new DadSyncWidget(this))
{
    fillHostedPane(this, mWidget);
    mWidget->setConnectedDevicesModel(environment.connectedDevices, environment.developerView);
    // Its height is what its rows need: the page around it scrolls rather than cutting them.
    setMinimumWidth(200);
    // Signal to signal: the pane adds no handling of its own and passes the arguments through
    // unchanged.
    connect(mWidget, &DadSyncWidget::upmRequestedForDevice, this, &DeviceEditorPane::upmRequestedForDevice);
    connect(mWidget, &DadSyncWidget::deviceDoctorRequested, this, &DeviceEditorPane::deviceDoctorRequested);
}

void SyncWidgetPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    mWidget->setObject(object);
}

void SyncWidgetPane::openSyncDialog()
{
    mWidget->openSyncDialog();
}

PresetLibraryPane::PresetLibraryPane(const DeviceEditorEnvironment &environment, QWidget *parent)
    : DeviceEditorPane(parent)
    , mWidget(new DadDevicePresetLibraryWidget(this))
{
    fillHostedPane(this, mWidget);
    mWidget->setModels(environment.localPresets, environment.mapper);
    connect(mWidget, &DadDevicePresetLibraryWidget::deviceDoctorRequested, this,
            &DeviceEditorPane::deviceDoctorRequested);
}

void PresetLibraryPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    mWidget->setDatabaseDevice(object);
}

LocalPresetPane::LocalPresetPane(const DeviceEditorEnvironment &environment, QWidget *parent)
    : DeviceEditorPane(parent)
    , mWidget(new DadLocalPresetBox(this))
{
    fillHostedPane(this, mWidget);
    mWidget->setModels(environment.manager, environment.localPresets);
}

void LocalPresetPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    mWidget->setDatabaseDevice(object);
}

RiggableSpeakerPane::RiggableSpeakerPane(const DeviceEditorEnvironment &environment, QWidget *parent)
    : DeviceEditorPane(parent)
    , mWidget(new Dad::RiggableSpeakerEditor(this))
{
    fillHostedPane(this, mWidget);
    mWidget->setDeviceActionManager(environment.actionManager);
}

void RiggableSpeakerPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    // The cast yields null for a null object as well as for a device that is not riggable, so the
    // editor is cleared in both cases instead of keeping the previous device.
    mWidget->setObject(qobject_cast<Tebil::RiggableDeviceObject *>(object));
}

void RiggableSpeakerPane::refresh()
{
    // Showing the same object again reads every field anew, the library's counts included.
    mWidget->setObject(mWidget->object());
}

// Must run before a pane of these four kinds is requested from the factories. The lambdas capture
// nothing: environment and parent arrive with each call, and the parent given there owns the new
// pane through Qt's object tree.
void registerHostedDeviceEditorPanes()
{
    DeviceEditorPane::registerFactory(DeviceEditorPane::SyncWidget,
                                      [](const DeviceEditorEnvironment &environment, QWidget *parent) {
                                          return new SyncWidgetPane(environment, parent);
                                      });
    DeviceEditorPane::registerFactory(DeviceEditorPane::PresetLibrary,
                                      [](const DeviceEditorEnvironment &environment, QWidget *parent) {
                                          return new PresetLibraryPane(environment, parent);
                                      });
    DeviceEditorPane::registerFactory(DeviceEditorPane::LocalPresetBox,
                                      [](const DeviceEditorEnvironment &environment, QWidget *parent) {
                                          return new LocalPresetPane(environment, parent);
                                      });
    DeviceEditorPane::registerFactory(DeviceEditorPane::RiggableSpeakerEditor,
                                      [](const DeviceEditorEnvironment &environment, QWidget *parent) {
                                          return new RiggableSpeakerPane(environment, parent);
                                      });
}

} // namespace Zuv::Dad
