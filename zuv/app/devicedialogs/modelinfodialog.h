#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTableView;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Zuv::Man {

class ModelInfoTableModel;

/*!
 * Edits the model id, model name and numeric vendor serial of each component
 * of a device. Ok sends one entry per edited component, all at once, and
 * closes the dialog when the last has finished or the first has failed.
 */
class ModelInfoDialog : public QDialog
{
    Q_OBJECT

public:
    //! The device is not owned and must outlive the dialog.
    explicit ModelInfoDialog(Tebik::Device *device, QWidget *parent = nullptr);
    ~ModelInfoDialog() override;

    void accept() override;
    ModelInfoTableModel *model() const { return mModel; }

private:
    void updateOkButton();
    void onRequestFinished();
    void showModelInfoFailure(int reason);
    void restoreCursor();

    Tebik::Device *mDevice;
    QTableView *mTable;
    QDialogButtonBox *mButtonBox;
    ModelInfoTableModel *mModel;
    int mRunning = 0;
    bool mFailed = false;
    bool mCursorSet = false;
};

} // namespace Zuv::Man
