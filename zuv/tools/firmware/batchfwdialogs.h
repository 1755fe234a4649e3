#pragma once

#include "devicefirmwareoverviewmodel.h"

#include <QDialog>
#include <QSortFilterProxyModel>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace Tebik {
class FirmwareUploader;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * What the two batch dialogs share: the device table over a firmware
 * overview model, choosing devices, starting all updates at once and the
 * report at the end. Closing is refused while updates run, because closing
 * destroys the model and its running uploaders.
 */
class BatchFwDialogBase : public QDialog
{
    Q_OBJECT

public:
    //! Filters of both dialogs: mode 0 offers candidates, mode 1 shows the devices of the run.
    class FilterBase : public QSortFilterProxyModel
    {
    public:
        explicit FilterBase(DeviceFirmwareOverviewModel *source, QObject *parent);
        int mode() const { return mMode; }
        void setMode(int mode);

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
        //! Whether the row is a candidate in mode 0.
        virtual bool offers(int sourceRow) const = 0;
        DeviceFirmwareOverviewModel *overview() const { return mOverview; }

    private:
        DeviceFirmwareOverviewModel *mOverview;
        int mMode = 0;
    };

    DeviceFirmwareOverviewModel *overviewModel() const { return mOverview; }
    QSortFilterProxyModel *filterModel() const { return mFilter; }
    Tebik::RowWiseHoverTableView *devicesTable() const { return mTable; }
    int selectedCount() const;
    //! Selects the rows of the table (filter rows).
    void selectRows(const QList<int> &rows);

public Q_SLOTS:
    void unselectAll();
    //! Starts the update of every selected device.
    void startSelected();
    void reject() override;

protected:
    BatchFwDialogBase(Man::DeviceOverviewModel *source, Tebil::FirmwareRepositoryUniversal *repository,
                      int offersSelection, QWidget *parent);
    //! Builds the form; called by the subclasses once their filter exists.
    void setupForm(FilterBase *filter, const QString &dialogName, const QString &instructionName);
    void closeEvent(QCloseEvent *event) override;

    virtual QVariant startValue() const = 0;
    virtual QString runningText(int count) const = 0;
    virtual QString failureText(int failed, int total) const = 0;
    virtual QString successText(int succeeded) const = 0;
    virtual void selectAll() = 0;

    DeviceFirmwareOverviewModel *mOverview;
    FilterBase *mFilter = nullptr;
    Tebik::RowWiseHoverTableView *mTable = nullptr;
    QStackedWidget *mIntroStack = nullptr;
    QStackedWidget *mButtonStack = nullptr;
    QLabel *mInstruction = nullptr;
    QLabel *mErrorIcon = nullptr;
    QLabel *mReport = nullptr;
    QLabel *mCount = nullptr;
    QPushButton *mSelectAll = nullptr;
    QPushButton *mUnselectAll = nullptr;
    QPushButton *mOkay = nullptr;
    QPushButton *mCancel = nullptr;
    QPushButton *mClose = nullptr;

private:
    void updateButtons();
    void onUpdateFinished();
    bool mStarted = false;

    friend class BatchFwDialogTestAccess;
};

//! Brings chosen devices to the firmware delivered with the application.
class BatchFwUpdateDialog : public BatchFwDialogBase
{
    Q_OBJECT

public:
    class FwFilterModel : public FilterBase
    {
    public:
        using FilterBase::FilterBase;

    protected:
        bool offers(int sourceRow) const override;
    };

    BatchFwUpdateDialog(Man::DeviceOverviewModel *source, Tebil::FirmwareRepositoryUniversal *repository,
                        QWidget *parent = nullptr);

    //! Selects every offered device whose delivered firmware is newer than its own.
    void selectAll() override;

protected:
    QVariant startValue() const override { return QVariant(); }
    QString runningText(int count) const override;
    QString failureText(int failed, int total) const override;
    QString successText(int succeeded) const override;
};

//! Puts one chosen firmware file on chosen devices.
class BatchFwUploadDialog : public BatchFwDialogBase
{
    Q_OBJECT

public:
    class FwFilterModel : public FilterBase
    {
    public:
        FwFilterModel(DeviceFirmwareOverviewModel *source, const Tebik::FirmwareUploader *uploader,
                      QObject *parent);

    protected:
        bool offers(int sourceRow) const override;

    private:
        const Tebik::FirmwareUploader *mUploader;
    };

    //! Takes over \a uploader, which has identified the chosen file.
    BatchFwUploadDialog(Man::DeviceOverviewModel *source, Tebil::FirmwareRepositoryUniversal *repository,
                        Tebik::FirmwareUploader *uploader, QWidget *parent = nullptr);
    ~BatchFwUploadDialog() override;

    void selectAll() override;

protected:
    QVariant startValue() const override;
    QString runningText(int count) const override;
    QString failureText(int failed, int total) const override;
    QString successText(int succeeded) const override;

private:
    QString fileName() const;
    std::unique_ptr<Tebik::FirmwareUploader> mUploader;
};

} // namespace Zuv::Sui
