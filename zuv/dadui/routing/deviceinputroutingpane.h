#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

namespace Zuv::Dad {

class DeviceInputRoutingEditor;

//! The device editor's "Input Routing" page: the input routing editor of the shown device.
class DeviceInputRoutingPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    DeviceInputRoutingPane(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~DeviceInputRoutingPane() override;

    void setObject(Tebil::DeviceObject *object) override;
    DeviceInputRoutingEditor *editor() const { return mEditor; }

    //! Makes the device editor host this pane for its routing page.
    static void registerInDeviceEditor();

private:
    DeviceInputRoutingEditor *mEditor;
};

} // namespace Zuv::Dad
