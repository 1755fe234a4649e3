#pragma once

#include <QDialog>

#include <memory>

namespace Tebik {
class EmptyRoomHint;
} // namespace Tebik

namespace Zuv {
namespace Sui {

namespace Ui {
class RestoreRescuePointDialog;
} // namespace Ui

class RescuePointsModel;

/*!
 * Lists an owner's rescue points: the user restores one that this version
 * understands, or deletes any of them.
 */
class RestoreRescuePointDialog : public QDialog
{
    Q_OBJECT

public:
    RestoreRescuePointDialog(RescuePointsModel *model, QWidget *parent = nullptr);
    ~RestoreRescuePointDialog() override;

    //! Restores the selected rescue point and closes as accepted.
    void accept() override;

    QString summaryText() const;

private:
    //! The first selected row that can be restored, -1 without one.
    int selectedRow() const;
    void updateSummary();
    void updateDetails();
    void reportFailedRemove(int row);

    std::unique_ptr<Ui::RestoreRescuePointDialog> mUi;
    RescuePointsModel *mModel;
    //! In the details pane while it shows none.
    Tebik::EmptyRoomHint *mDetailsHint = nullptr;
};

//! The summary line for \a count rescue points of which \a understood are
//! understood by this version.
QString rescuePointsSummary(int count, int understood);

} // namespace Sui
} // namespace Zuv
