/*
 * Hosts the input routing editor as a page of the device editor. The scenario is handed over once,
 * at construction; after that each device change is passed straight on.
 */
#include "zuv/dadui/routing/deviceinputroutingpane.h"

#include "zuv/dadui/routing/deviceinputroutingeditor.h"

#include <QVBoxLayout>

namespace Zuv::Dad {

DeviceInputRoutingPane::DeviceInputRoutingPane(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : DeviceEditorPane(parent)
    , mEditor(new DeviceInputRoutingEditor(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mEditor);
    // Comes before any setObject call, so the editor has its scenario when the first device
    // arrives.
    mEditor->setScenario(manager);
}

DeviceInputRoutingPane::~DeviceInputRoutingPane() = default;

void DeviceInputRoutingPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    mEditor->setDevice(object);
}

void DeviceInputRoutingPane::registerInDeviceEditor()
{
    // The lambda captures nothing: the manager comes from the environment of the device editor
    // that asks for the page.
    registerFactory(RoutingEditor, [](const DeviceEditorEnvironment &environment, QWidget *parent) {
        return new DeviceInputRoutingPane(environment.manager, parent);
    });
}

} // namespace Zuv::Dad
