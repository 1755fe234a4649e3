#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

namespace Zuv {
namespace Dad {

class BeamsteeringDialog;

/*!
 * The device editor's beam-steering window: the editor gives it the system
 * and shows it; the pane itself stays hidden and brings up its dialog, which
 * is the window the user sees. The dialog's progress reaches the editor
 * through the pane.
 */
class BeamsteeringDialogPane : public DeviceEditorPane
{
    Q_OBJECT

public:
    BeamsteeringDialogPane(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);

    void setObject(Tebil::DeviceObject *object) override;
    //! Showing opens the dialog for the pane's system; hiding hides the dialog.
    void setVisible(bool visible) override;

    Zuv::Dad::BeamsteeringDialog *dialog() const { return mDialog; }

    //! Makes the device editor build this pane for its beam-steering kind.
    static void registerWithDeviceEditor();

private:
    Zuv::Dad::BeamsteeringDialog *mDialog;
};

} // namespace Dad
} // namespace Zuv
