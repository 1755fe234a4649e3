/*
 * Lets the user pick several devices, starts a firmware update on each and reports how many
 * succeeded, either with the latest version or with a chosen file. The base dialog owns the whole
 * flow, while the two derived dialogs supply the filter, the texts, the rule behind the select
 * button and, for uploads, the start value. Data pass from the device overview through the
 * firmware overview model to a filter and then the table; starting goes the other way, as a
 * setData() on the filter. The filter first lists the devices on offer and, once a run has begun,
 * those with an update status. A dialog does one run, and cannot be closed by its buttons or
 * window frame while that lasts.
 */
#include "batchfwdialogs.h"

#include "firmwareplatform.h"

#include "tebik/device/device.h"
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/widgets/tables/progressbardelegate.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/style/uiscale.h"
#include "zuv/devicetable/deviceoverviewmodel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace Zuv::Sui {

using Overview = DeviceFirmwareOverviewModel;

namespace {

// Translated in the base dialog's context, so both dialogs share one translation. The ending is
// appended as rich text without escaping; callers have to escape whatever is not markup.
QString notice(const QString &ending)
{
    return QCoreApplication::translate("Zuv::Sui::BatchFwDialogBase",
                                       "<p>Before starting the update, please make sure that ...</p>"
                                       "<ul><li>... your computer is attached to a reliable power supply.</li>"
                                       "<li>... your computer is connected to the devices via a reliable (wired)"
                                       "<br/>\tnetwork.</li></ul>")
        + ending;
}

// Rows that carry no device object are kept out in both filter modes, since there is nothing to
// update on them.
bool hasDevice(const QAbstractItemModel *model, int row)
{
    return model->index(row, 0).data(Overview::DeviceRole).value<QObject *>() != nullptr;
}

} // namespace

// --- filters

BatchFwDialogBase::FilterBase::FilterBase(DeviceFirmwareOverviewModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mOverview(source)
{
    // Nothing in this constructor may ask for rows: offers() is implemented by the derived
    // filters, whose part does not exist yet.
    setSourceModel(source);
    setSortRole(Overview::SortKeyRole);
}

void BatchFwDialogBase::FilterBase::setMode(int mode)
{
    // Mode 1 lists the rows of a run, any other value the rows on offer. The proxy cannot know
    // that its criterion has changed, so it must be told to filter again.
    mMode = mode;
    invalidateFilter();
}

bool BatchFwDialogBase::FilterBase::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Finished and failed rows have a status other than NoUpdate as well, so they stay listed
    // after the run, where onUpdateFinished() counts them and the user can see which device
    // failed.
    if (mMode == 1)
        return hasDevice(mOverview, sourceRow) && mOverview->updateStatus(sourceRow) != Overview::NoUpdate;
    return hasDevice(mOverview, sourceRow) && offers(sourceRow);
}

// Offers a device when its firmware update is marked visible and a valid latest version is known.
// That version need not be newer than the installed one; selectAll() makes this distinction. The
// same row number is used in both models, so the overview has to keep the rows of its source in
// order.
bool BatchFwUpdateDialog::FwFilterModel::offers(int sourceRow) const
{
    const QAbstractItemModel *devices = overview()->sourceModel();
    return devices->index(sourceRow, 0).data(Man::DeviceOverviewModel::FirmwareUpdateVisibleRole).toBool()
           && overview()->index(sourceRow, Overview::LatestFirmwareColumn)
                  .data(Overview::FirmwareVersionRole)
                  .value<Tebik::FirmwareVersionNumber>()
                  .isValid();
}

BatchFwUploadDialog::FwFilterModel::FwFilterModel(DeviceFirmwareOverviewModel *source,
                                                  const Tebik::FirmwareUploader *uploader, QObject *parent)
    : FilterBase(source, parent)
    , mUploader(uploader)
{
}

// Offers a device when custom uploads are visible for it and the platform of the file fits the one
// expected for the device. Without an uploader no row is offered and the table stays empty.
bool BatchFwUploadDialog::FwFilterModel::offers(int sourceRow) const
{
    // The cast holds only while the overview sits directly on the DeviceOverviewModel that was
    // handed to the dialog; a proxy put in between would break it.
    const auto *devices = static_cast<const Man::DeviceOverviewModel *>(overview()->sourceModel());
    const Tebik::Device *device = devices->deviceAt(sourceRow);
    // The null checks have to stay in front, as the later terms use both pointers.
    return device && mUploader
           && devices->index(sourceRow, 0).data(Man::DeviceOverviewModel::CustomFirmwareUploadVisibleRole).toBool()
           && firmwareFits(mUploader->platform(), expectedFirmwarePlatform(device));
}

// --- shared dialog

BatchFwDialogBase::BatchFwDialogBase(Man::DeviceOverviewModel *source,
                                     Tebil::FirmwareRepositoryUniversal *repository, int offersSelection,
                                     QWidget *parent)
    : QDialog(parent)
    , mOverview(new DeviceFirmwareOverviewModel(source, repository, offersSelection, this))
{
    // The form is not built here: it needs a filter, and the filter needs the overview model
    // created above. Derived constructors therefore call setupForm() themselves.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Call once from the derived constructor, before anything else touches the widgets: the other
// methods use the filter, table and buttons set here without checking them. The texts of the
// instruction, the select button and the start button are left empty for the derived dialog to
// fill in.
void BatchFwDialogBase::setupForm(FilterBase *filter, const QString &dialogName, const QString &instructionName)
{
    mFilter = filter;
    setObjectName(dialogName);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    // Page 0 holds the instruction and selection buttons, page 1 the report; startSelected()
    // switches over. The Maximum policy keeps the stack from growing, which leaves spare height to
    // the table.
    mIntroStack = new QStackedWidget(this);
    mIntroStack->setObjectName(QStringLiteral("introStack"));
    mIntroStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *introPage = new QWidget(mIntroStack);
    introPage->setObjectName(QStringLiteral("introPage"));
    auto *introLayout = new QVBoxLayout(introPage);
    introLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mInstruction = new QLabel(introPage);
    mInstruction->setObjectName(instructionName);
    mInstruction->setWordWrap(true);
    introLayout->addWidget(mInstruction);
    auto *selectRow = new QHBoxLayout;
    selectRow->setObjectName(QStringLiteral("horizontalLayout"));
    mSelectAll = new QPushButton(introPage);
    mSelectAll->setObjectName(QStringLiteral("selectAllButton"));
    mUnselectAll = new QPushButton(tr("Unselect All"), introPage);
    mUnselectAll->setObjectName(QStringLiteral("unselectAllButton"));
    selectRow->addWidget(mSelectAll);
    selectRow->addWidget(mUnselectAll);
    selectRow->addStretch();
    introLayout->addLayout(selectRow);
    mIntroStack->addWidget(introPage);

    auto *reportPage = new QWidget(mIntroStack);
    reportPage->setObjectName(QStringLiteral("reportPage"));
    auto *reportLayout = new QHBoxLayout(reportPage);
    reportLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    mErrorIcon = new QLabel(reportPage);
    mErrorIcon->setObjectName(QStringLiteral("errorIcon"));
    mErrorIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(90, 90));
    mErrorIcon->setFixedSize(90, 90);
    mErrorIcon->hide();
    mReport = new QLabel(reportPage);
    mReport->setObjectName(QStringLiteral("reportLabel"));
    mReport->setWordWrap(true);
    reportLayout->addWidget(mErrorIcon);
    reportLayout->addWidget(mReport);
    mIntroStack->addWidget(reportPage);
    layout->addWidget(mIntroStack);

    mTable = new Tebik::RowWiseHoverTableView(this);
    mTable->setObjectName(QStringLiteral("devicesTable"));
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    // Must come before the selection model is connected further down, because setModel() gives the
    // view a new one.
    mTable->setModel(filter);
    mTable->setSortingEnabled(true);
    for (int column = 0; column < Overview::ColumnCount; ++column) {
        // Only the status column draws a progress bar; both kinds of delegate are wrapped in the
        // same decorator so that hovering works across the whole row.
        QAbstractItemDelegate *inner = column == Overview::StatusColumn
                                           ? static_cast<QAbstractItemDelegate *>(new Tebik::ProgressBarDelegate(mTable))
                                           : new Tebik::ReadOnlyDelegate(mTable);
        mTable->setItemDelegateForColumn(column, new Tebik::RowWiseHoverDelegateDecorator(inner, mTable));
        mTable->horizontalHeader()->setSectionResizeMode(
            column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    layout->addWidget(mTable);

    // Page 0 starts or cancels, page 1 only closes and appears when the run has ended.
    mButtonStack = new QStackedWidget(this);
    mButtonStack->setObjectName(QStringLiteral("buttonStack"));
    mButtonStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *initPage = new QWidget(mButtonStack);
    initPage->setObjectName(QStringLiteral("initButtonPage"));
    auto *initLayout = new QHBoxLayout(initPage);
    initLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    mCount = new QLabel(initPage);
    mCount->setObjectName(QStringLiteral("nDevicesLabel"));
    mOkay = new QPushButton(initPage);
    mOkay->setObjectName(QStringLiteral("okayButton"));
    mCancel = new QPushButton(tr("Cancel"), initPage);
    mCancel->setObjectName(QStringLiteral("cancelButton"));
    initLayout->addWidget(mCount);
    initLayout->addStretch();
    initLayout->addWidget(mOkay);
    initLayout->addWidget(mCancel);
    mButtonStack->addWidget(initPage);
    auto *closePage = new QWidget(mButtonStack);
    closePage->setObjectName(QStringLiteral("closeButtonPage"));
    auto *closeLayout = new QHBoxLayout(closePage);
    closeLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    closeLayout->setContentsMargins(0, 0, 0, 0);
    mClose = new QPushButton(tr("Close"), closePage);
    mClose->setObjectName(QStringLiteral("closeButton"));
    closeLayout->addWidget(mClose);
    mButtonStack->addWidget(closePage);
    layout->addWidget(mButtonStack);

    setFixedWidth(Tebik::UiScale::px(670));
    setMinimumHeight(Tebik::UiScale::px(370));

    connect(mSelectAll, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(mUnselectAll, &QPushButton::clicked, this, &BatchFwDialogBase::unselectAll);
    connect(mOkay, &QPushButton::clicked, this, &BatchFwDialogBase::startSelected);
    connect(mCancel, &QPushButton::clicked, this, &BatchFwDialogBase::reject);
    connect(mClose, &QPushButton::clicked, this, &QDialog::close);
    // The count and the running state can change with the model as well as by clicks, for example
    // when a selected row disappears, so model signals refresh the buttons too.
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BatchFwDialogBase::updateButtons);
    connect(filter, &QAbstractItemModel::dataChanged, this, &BatchFwDialogBase::updateButtons);
    connect(filter, &QAbstractItemModel::rowsInserted, this, &BatchFwDialogBase::updateButtons);
    connect(filter, &QAbstractItemModel::rowsRemoved, this, &BatchFwDialogBase::updateButtons);
    connect(filter, &QAbstractItemModel::modelReset, this, &BatchFwDialogBase::updateButtons);
    updateButtons();
}

int BatchFwDialogBase::selectedCount() const
{
    // Gives one index per fully selected row, so this counts devices and not cells.
    return mTable->selectionModel()->selectedRows().size();
}

// Takes row numbers of the filter, not of the source model, and replaces the current selection; an
// empty list clears it. Collecting the rows first means a single selection change, and so one
// button refresh, however many rows there are.
void BatchFwDialogBase::selectRows(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(mFilter->index(row, 0), mFilter->index(row, Overview::ColumnCount - 1));
    mTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BatchFwDialogBase::unselectAll()
{
    mTable->selectionModel()->clearSelection();
}

// Starting needs at least one selected row and no running update. During a run the count is hidden
// and Cancel is disabled, matching reject(), which would ignore the click.
void BatchFwDialogBase::updateButtons()
{
    const int n = selectedCount();
    const bool running = mOverview->isUpdateRunning();
    mCount->setText(tr("%n device(s) selected", nullptr, n));
    mCount->setVisible(!running);
    mOkay->setEnabled(n > 0 && !running);
    mCancel->setEnabled(!running);
}

// Starts the chosen devices, then turns the table into the view of the run. The order matters:
// remember the rows, connect, start, and only then switch the filter.
void BatchFwDialogBase::startSelected()
{
    // The flag stays set after the run, so another run takes a new dialog.
    if (mStarted)
        return;
    const QModelIndexList rows = mTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // Starting one device changes model data, and the filter may sort or drop rows in response.
    // Plain indexes could then point to another device; persistent ones follow their row. One
    // whose row has vanished yields row -1, for which setData() does nothing.
    QList<QPersistentModelIndex> chosen;
    for (const QModelIndex &row : rows)
        chosen.append(QPersistentModelIndex(row));
    mStarted = true;
    // Connected before the first start, so that an update which ends during the loop is noticed as
    // well.
    connect(mOverview, &DeviceFirmwareOverviewModel::fwUpdateFinished, this, &BatchFwDialogBase::onUpdateFinished,
            Qt::UniqueConnection);
    // The start value travels with the request; the upload dialog passes the path of its file this
    // way.
    for (const QPersistentModelIndex &row : chosen)
        mFilter->setData(mFilter->index(row.row(), 0), startValue(), Overview::StartUpdateRole);
    mTable->selectionModel()->clearSelection();
    // Must follow the loop: before it the chosen rows may still have the status NoUpdate, and mode
    // 1 would filter them out before they could be started.
    mFilter->setMode(1);
    mIntroStack->setCurrentIndex(1);
    mReport->setText(runningText(chosen.size()));
    updateButtons();
    // Uploaders that could not even start have finished before the connection above saw them.
    if (!mOverview->isUpdateRunning())
        onUpdateFinished();
}

// Ends the run: shows the report and the Close button. It may be called more than once, since the
// counts are taken afresh from the rows each time.
void BatchFwDialogBase::onUpdateFinished()
{
    // While some device is still updating, the end of another changes nothing; the report waits
    // for the last one.
    if (mOverview->isUpdateRunning())
        return;
    mIntroStack->setCurrentIndex(1);
    mButtonStack->setCurrentIndex(1);
    // Each comparison adds 0 or 1. With three rows succeeded and two failed, the report reads 2 of
    // 5. A row in any other state counts in neither sum, so the total can be smaller than the
    // number of devices chosen.
    int succeeded = 0;
    int failed = 0;
    for (int row = 0; row < mFilter->rowCount(); ++row) {
        const int status = mFilter->index(row, 0).data(Overview::UpdateStatusRole).toInt();
        succeeded += status == Overview::UpdateSucceeded;
        failed += status == Overview::UpdateFailed;
    }
    mErrorIcon->setVisible(failed > 0);
    mReport->setText(failed > 0 ? failureText(failed, succeeded + failed) : successText(succeeded));
    updateButtons();
}

// Cancel and the Escape key both end up here, so a running update keeps the dialog open against
// either.
void BatchFwDialogBase::reject()
{
    if (mOverview->isUpdateRunning())
        return;
    QDialog::reject();
}

void BatchFwDialogBase::closeEvent(QCloseEvent *event)
{
    // The window frame and the Close button arrive here. Ignoring the event is what keeps the
    // window open; returning alone would leave it accepted.
    if (mOverview->isUpdateRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// --- update dialog

BatchFwUpdateDialog::BatchFwUpdateDialog(Man::DeviceOverviewModel *source,
                                         Tebil::FirmwareRepositoryUniversal *repository, QWidget *parent)
    : BatchFwDialogBase(source, repository, 1, parent)
{
    // Has to come first, as the lines below write to widgets that it creates.
    setupForm(new FwFilterModel(mOverview, this), QStringLiteral("Zuv__Sui__BatchFwUpdateDialog"),
              QStringLiteral("label"));
    setWindowTitle(tr("Update Firmware on Multiple Devices..."));
    mInstruction->setText(notice(tr("<p>Select devices to be updated to the latest firmware version:</p>")));
    mSelectAll->setText(tr("Select All Updates"));
    mOkay->setText(tr("Update Selected Devices"));
    selectAll();
}

// Selects only devices whose latest version is newer than the installed one. A device that already
// has the latest is still listed, and can be selected by hand to install it again. The constructor
// calls this too, so the dialog opens with the useful updates selected.
void BatchFwUpdateDialog::selectAll()
{
    QList<int> rows;
    for (int row = 0; row < mFilter->rowCount(); ++row) {
        const auto installed = mFilter->index(row, Overview::DeviceFirmwareColumn)
                                   .data(Overview::FirmwareVersionRole)
                                   .value<Tebik::FirmwareVersionNumber>();
        const auto latest = mFilter->index(row, Overview::LatestFirmwareColumn)
                                .data(Overview::FirmwareVersionRole)
                                .value<Tebik::FirmwareVersionNumber>();
        if (latest > installed)
            rows.append(row);
    }
    selectRows(rows);
}

QString BatchFwUpdateDialog::runningText(int count) const
{
    return tr("Updating firmware on %n device(s). This may take a few minutes...", nullptr, count);
}

QString BatchFwUpdateDialog::failureText(int failed, int total) const
{
    // Both result texts end in a colon because the table below them goes on to list the devices of
    // the run.
    return QStringLiteral("<b>") + tr("Update failed on %1 of %2 devices:").arg(failed).arg(total)
           + QStringLiteral("</b>");
}

QString BatchFwUpdateDialog::successText(int succeeded) const
{
    return tr("Successfully updated firmware on %n device(s):", nullptr, succeeded);
}

// --- upload dialog

BatchFwUploadDialog::BatchFwUploadDialog(Man::DeviceOverviewModel *source,
                                         Tebil::FirmwareRepositoryUniversal *repository,
                                         Tebik::FirmwareUploader *uploader, QWidget *parent)
    : BatchFwDialogBase(source, repository, 0, parent)
    , mUploader(uploader)
{
    setupForm(new FwFilterModel(mOverview, uploader, this), QStringLiteral("Zuv__Sui__BatchFwUploadDialog"),
              QStringLiteral("instructionLabel"));
    setWindowTitle(tr("Upload Custom Firmware on Multiple Devices..."));
    // The label shows rich text, so a file name with < or & in it must be escaped or it would be
    // read as markup.
    mInstruction->setText(
        notice(tr("<p>The chosen firmware <b>%1</b> can be uploaded to:</p>").arg(fileName().toHtmlEscaped())));
    mSelectAll->setText(tr("Select All"));
    mOkay->setText(tr("Upload Firmware to Selected Devices"));
    // The latest version has no bearing on a file chosen by the user. Hiding affects the view
    // alone; the model keeps the column, and selectRows() still spans it.
    mTable->hideColumn(Overview::LatestFirmwareColumn);
}

BatchFwUploadDialog::~BatchFwUploadDialog() = default;

QString BatchFwUploadDialog::fileName() const
{
    // Only the name without its folder, for display; empty when there is no uploader.
    return mUploader ? QFileInfo(mUploader->filePath()).fileName() : QString();
}

// Takes every listed row without comparing versions, since the filter has already left out devices
// the file does not fit. Unlike the update dialog, this one opens with nothing selected.
void BatchFwUploadDialog::selectAll()
{
    QList<int> rows;
    for (int row = 0; row < mFilter->rowCount(); ++row)
        rows.append(row);
    selectRows(rows);
}

QVariant BatchFwUploadDialog::startValue() const
{
    // The full path, not the short name shown in the texts, because the file has to be found from
    // it.
    return mUploader ? mUploader->filePath() : QString();
}

QString BatchFwUploadDialog::runningText(int count) const
{
    // tr() fills in the count before arg() inserts the name, so a %n within a file name is left
    // alone.
    return tr("Uploading <b>%1</b> on %n device(s). This may take a few minutes...", nullptr, count)
        .arg(fileName().toHtmlEscaped());
}

QString BatchFwUploadDialog::failureText(int failed, int total) const
{
    return tr("<b>Update failed on %1 of %2 devices:</b>").arg(failed).arg(total);
}

QString BatchFwUploadDialog::successText(int succeeded) const
{
    return tr("Successfully uploaded <b>%1</b> on %n device(s):", nullptr, succeeded).arg(fileName().toHtmlEscaped());
}

} // namespace Zuv::Sui
