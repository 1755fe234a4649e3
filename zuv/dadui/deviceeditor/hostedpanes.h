#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

namespace Zuv::Dad {

class DadDevicePresetLibraryWidget;
class DadLocalPresetBox;
class DadSyncWidget;
class RiggableSpeakerEditor;

/*!
 * The device editor's link to a physical device: the sync box, made with
 * the connected devices and the developer view, its requests passed on.
 */
class SyncWidgetPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    SyncWidgetPane(const DeviceEditorEnvironment &environment, QWidget *parent);
    void setObject(Tebil::DeviceObject *object) override;
    void openSyncDialog() override;
    DadSyncWidget *widget() const { return mWidget; }

private:
    DadSyncWidget *mWidget;
};

//! The "Preset Library" page: the device's presets beside the scenario's own.
class PresetLibraryPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    PresetLibraryPane(const DeviceEditorEnvironment &environment, QWidget *parent);
    void setObject(Tebil::DeviceObject *object) override;
    DadDevicePresetLibraryWidget *widget() const { return mWidget; }

private:
    DadDevicePresetLibraryWidget *mWidget;
};

//! The local preset of the shown device, picked and managed in its box.
class LocalPresetPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    LocalPresetPane(const DeviceEditorEnvironment &environment, QWidget *parent);
    void setObject(Tebil::DeviceObject *object) override;
    DadLocalPresetBox *widget() const { return mWidget; }

private:
    DadLocalPresetBox *mWidget;
};

//! The rigging of an extensible system or a group, with its splay actions.
class RiggableSpeakerPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    RiggableSpeakerPane(const DeviceEditorEnvironment &environment, QWidget *parent);
    void setObject(Tebil::DeviceObject *object) override;
    void refresh() override;
    Dad::RiggableSpeakerEditor *widget() const { return mWidget; }

private:
    Dad::RiggableSpeakerEditor *mWidget;
};

//! Registers the four panes above as the device editor's factories of their kinds.
void registerHostedDeviceEditorPanes();

} // namespace Zuv::Dad
