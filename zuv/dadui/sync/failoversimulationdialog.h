#pragma once

#include "zuv/dadui/sync/devicecommanddialog.h"

class QListView;
class QPushButton;

namespace Tebil {
class FailureModeListModel;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Makes a mapped beam-steered speaker simulate one failure mode of its
 * speaker definition; every choice sends at once, and closing leaves the
 * simulation as a channel test is left.
 */
class FailoverSimulationDialog : public DeviceCommandDialog
{
    Q_OBJECT

public:
    explicit FailoverSimulationDialog(QWidget *parent = nullptr);
    ~FailoverSimulationDialog() override;

    void setMappedDevice(Tebil::AbstractMappedDevice *mapped);
    //! Aims the dialog and brings it to the front.
    void showForDevice(Tebil::AbstractMappedDevice *mapped);
    void done(int result) override;

private:
    void onFailureModeSelected();

    Tebil::FailureModeListModel *mModel;
    QListView *mList;
};

} // namespace Zuv::Dad
