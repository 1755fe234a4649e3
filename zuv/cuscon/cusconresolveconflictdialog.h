#pragma once

#include <QDialog>
#include <QPointer>

class CusConResolveConflictModel;
class QDialogButtonBox;
class QLabel;
class QTableView;

namespace Tebil {
namespace Cus {
class DeviceSyncer;
}
} // namespace Tebil

/*!
 * Shows the values on which the devices of a controller disagree, one row
 * per device, and copies the values of the device the user selects to all
 * others on OK. Cancel changes nothing.
 */
class CusConResolveConflictDialog : public QDialog
{
    Q_OBJECT

public:
    //! The syncer is not owned.
    CusConResolveConflictDialog(Tebil::Cus::DeviceSyncer *syncer, QWidget *parent = nullptr);

    void accept() override;

    CusConResolveConflictModel *model() const { return mModel; }
    QTableView *deviceTable() const { return mTable; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

private:
    QPointer<Tebil::Cus::DeviceSyncer> mSyncer;
    CusConResolveConflictModel *mModel;
    QLabel *mLabel;
    QTableView *mTable;
    QDialogButtonBox *mButtons;
};
