#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTableView;
class QVBoxLayout;

namespace Tebil {
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * Takes devices connected to the computer into the scenario. The list and
 * the adding belong to the connected-devices model; the dialog only chooses
 * the rows. The main window keeps one dialog and reopens it with every
 * addable device preselected.
 */
class AddConnectedDevicesDialog : public QDialog
{
    Q_OBJECT

public:
    //! The model is not owned.
    explicit AddConnectedDevicesDialog(Tebil::SystemConnectedDevicesModel *model, QWidget *parent = nullptr);
    ~AddConnectedDevicesDialog() override;

    //! Shows the dialog with exactly the enabled rows selected.
    void showWithPreselection();
    void accept() override;

    QTableView *devicesTable() const { return mTable; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }

public Q_SLOTS:
    void updateOkButton();

private:
    Tebil::SystemConnectedDevicesModel *mModel;
    QVBoxLayout *mLayout;
    QTableView *mTable;
    QDialogButtonBox *mButtonBox;
};

} // namespace Dad
} // namespace Zuv
