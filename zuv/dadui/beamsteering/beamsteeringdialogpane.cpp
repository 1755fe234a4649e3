/*
 * Puts the beam-steering dialog behind the device editor's pane interface. The editor calls
 * setObject() to choose the system and setVisible() to open or close the dialog, and progress
 * travels back by signal. The dialog is created with the pane and is its child, so Qt deletes both
 * together.
 */
#include "zuv/dadui/beamsteering/beamsteeringdialogpane.h"

#include "zuv/dadui/beamsteering/beamsteeringdialog.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

namespace Zuv {
namespace Dad {

BeamsteeringDialogPane::BeamsteeringDialogPane(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : DeviceEditorPane(parent)
    , mDialog(new Zuv::Dad::BeamsteeringDialog(manager, this))
{
    connect(mDialog, &Zuv::Dad::BeamsteeringDialog::progressChanged, this, &DeviceEditorPane::progressChanged);
}

void BeamsteeringDialogPane::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    // qobject_cast yields null for a device of another kind, so the dialog is then given no
    // speaker instead of a wrongly typed one.
    mDialog->setSpeaker(qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(object));
}

void BeamsteeringDialogPane::setVisible(bool visible)
{
    // The pane never shows itself: it would be an empty window beside the dialog.
    DeviceEditorPane::setVisible(false);
    if (visible)
        mDialog->openFor(object());
    else
        mDialog->hide();
}

void BeamsteeringDialogPane::registerWithDeviceEditor()
{
    DeviceEditorPane::registerFactory(DeviceEditorPane::BeamsteeringDialog,
                                      [](const DeviceEditorEnvironment &environment, QWidget *parent) {
                                          return new BeamsteeringDialogPane(environment.manager, parent);
                                      });
}

} // namespace Dad
} // namespace Zuv
