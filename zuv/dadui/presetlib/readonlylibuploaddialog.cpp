/*
 * Offers the devices that fit the preset library, starts the uploads the user asks for and then
 * shows the outcome in the same window. The constructor builds the library check first, because
 * the device filter, the summary text and the upload button all read it. The table shows the
 * filter model, while the library itself and the finished signal go through the upload model
 * beneath it. Pressing the upload button locks the buttons, and the last upload to end swaps the
 * intro and button stacks over to their report pages.
 */
#include "zuv/dadui/presetlib/readonlylibuploaddialog.h"

#include "zuv/dad/presetlib/devicelibuploadmodel.h"

#include "tebik/widgets/tables/progressbardelegate.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>

namespace Zuv::Dad {

ReadOnlyLibUploadDialog::ReadOnlyLibUploadDialog(const Tebil::PresetsSystemModel *presets,
                                                 Tebil::SystemConnectedDevicesModel *devices,
                                                 const Tebik::SqlSingeltonTable &scenario, QWidget *parent)
    : QDialog(parent)
{
    // The filter wraps the upload model, so indexes taken from the table belong to mFilter and
    // must be written through it, not through mUploads.
    mUploads = new DeviceLibUploadModel(devices, this);
    mFilter = new ReadOnlyLibFilteredUploadModel(mUploads, this);
    // The description is filled before the check is built from it; in the other order the check
    // would get a default-constructed one.
    mInfo = Tebil::PresetLibDescriptionInfo(scenario);
    mCheck = std::make_unique<Tebil::PresetLibCheck>(presets, mInfo);

    setWindowTitle(tr("Read-only Device Lib Upload..."));
    resize(781, 404);
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);

    mIntroStack = new QStackedWidget(this);
    mIntroStack->setObjectName(QStringLiteral("introStack"));
    mIntroPage = new QWidget(mIntroStack);
    mIntroPage->setObjectName(QStringLiteral("introPage"));
    auto *introLayout = new QHBoxLayout(mIntroPage);
    auto *instruction = new QLabel(mIntroPage);
    instruction->setObjectName(QStringLiteral("instructionLabel"));
    instruction->setWordWrap(true);
    instruction->setText(tr("<p>In order to include a preset in the encoder library, start the preset name with an "
                            "uppercase letter and two digits, e.g. <b>D09 My Preset</b>. Presets that do not adhere "
                            "to this naming scheme are ignored.</p><"));
    introLayout->addWidget(instruction);
    mReportPage = new QWidget(mIntroStack);
    mReportPage->setObjectName(QStringLiteral("reportPage"));
    auto *reportLayout = new QHBoxLayout(mReportPage);
    mErrorIcon = new QLabel(mReportPage);
    mErrorIcon->setObjectName(QStringLiteral("errorIcon"));
    mErrorIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(90, 90));
    mErrorIcon->setFixedSize(90, 90);
    // Stays hidden on the report page until showReport() counts at least one failed device.
    mErrorIcon->hide();
    mReportLabel = new QLabel(mReportPage);
    mReportLabel->setObjectName(QStringLiteral("reportLabel"));
    mReportLabel->setWordWrap(true);
    reportLayout->addWidget(mErrorIcon);
    reportLayout->addWidget(mReportLabel, 1);
    mIntroStack->addWidget(mIntroPage);
    mIntroStack->addWidget(mReportPage);
    // The stack spans rows 0 and 1 and both columns, which is why the summary and the table start
    // in row 2.
    grid->addWidget(mIntroStack, 0, 0, 2, 2);

    mSummary = new QTextBrowser(this);
    mSummary->setObjectName(QStringLiteral("projectSummaryBrowser"));
    mSummary->setMinimumWidth(200);
    grid->addWidget(mSummary, 2, 0);

    mDeviceTable = new Tebik::RowWiseHoverTableView(this);
    mDeviceTable->setObjectName(QStringLiteral("deviceTable"));
    mDeviceTable->setMinimumWidth(300);
    mDeviceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mDeviceTable->setProperty("hasHeader", true);
    mDeviceTable->verticalHeader()->hide();
    grid->addWidget(mDeviceTable, 2, 1);

    // Upload and Cancel share one page and Close has the other, so showReport() changes the choice
    // of buttons by switching a single page.
    mButtonStack = new QStackedWidget(this);
    mButtonStack->setObjectName(QStringLiteral("buttonStack"));
    mInitButtonPage = new QWidget(mButtonStack);
    mInitButtonPage->setObjectName(QStringLiteral("initButtonPage"));
    auto *initLayout = new QHBoxLayout(mInitButtonPage);
    initLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mUploadButton = new QPushButton(tr("Upload to Selected Devices"), mInitButtonPage);
    mUploadButton->setObjectName(QStringLiteral("uploadButton"));
    auto *cancelButton = new QPushButton(tr("Cancel"), mInitButtonPage);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    initLayout->addWidget(mUploadButton);
    initLayout->addWidget(cancelButton);
    mCloseButtonPage = new QWidget(mButtonStack);
    mCloseButtonPage->setObjectName(QStringLiteral("closeButtonPage"));
    auto *closeLayout = new QHBoxLayout(mCloseButtonPage);
    closeLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *closeButton = new QPushButton(tr("Close"), mCloseButtonPage);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeLayout->addWidget(closeButton);
    mButtonStack->addWidget(mInitButtonPage);
    mButtonStack->addWidget(mCloseButtonPage);
    grid->addWidget(mButtonStack, 3, 0, 1, 2);

    mIntroStack->setCurrentWidget(mIntroPage);
    mButtonStack->setCurrentWidget(mInitButtonPage);

    // The filter learns the library's device types before the table takes it as its model.
    mFilter->setDeviceTypeIds(mCheck->deviceTypeIds());
    mDeviceTable->setModel(mFilter);
    // Sections exist only once the table has its model.
    mDeviceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must follow the call for the whole header, which sets every section and would undo the
    // stretch of column 0.
    mDeviceTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mDeviceTable->setItemDelegate(
        new Tebik::RowWiseHoverDelegateDecorator(new Tebik::ReadOnlyDelegate(mDeviceTable), mDeviceTable));
    // A delegate set for a column takes precedence over the table's general one, so column 3 draws
    // progress bars while the other columns keep the read-only delegate.
    mDeviceTable->setItemDelegateForColumn(
        3, new Tebik::RowWiseHoverDelegateDecorator(new Tebik::ProgressBarDelegate(mDeviceTable), mDeviceTable));

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(mUploadButton, &QPushButton::clicked, this, &ReadOnlyLibUploadDialog::uploadToSelectedDevices);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model comes into being with setModel(); a connection made earlier would not be
    // attached to the one in use, and a later setModel() would need this connection made anew.
    connect(mDeviceTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReadOnlyLibUploadDialog::updateUploadButton);
    connect(mFilter, &QAbstractItemModel::dataChanged, this, &ReadOnlyLibUploadDialog::updateUploadButton);

    mSummary->setHtml(Tebil::presetLibCheckHtml(*mCheck, mInfo.version));
    // No signal has fired yet, so the button's first state has to be set by hand.
    updateUploadButton();
}

ReadOnlyLibUploadDialog::~ReadOnlyLibUploadDialog() = default;

void ReadOnlyLibUploadDialog::updateUploadButton()
{
    // Both conditions must hold: a library with duplicate slot claims keeps the button disabled
    // whatever rows are selected.
    mUploadButton->setEnabled(mDeviceTable->selectionModel()->hasSelection() && !mCheck->hasDuplicates());
}

void ReadOnlyLibUploadDialog::uploadToSelectedDevices()
{
    // The upload model gets the library before any row is marked for upload.
    mUploads->setLibrary(*mCheck, mInfo);
    // The rows are copied into a list first, so the loop is unaffected if the writes below change
    // the selection. Each entry is the column 0 index of a fully selected row.
    const QModelIndexList rows = mDeviceTable->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows)
        mFilter->setData(row, true, Qt::UserRole + 64);
    // Qt::UniqueConnection does not work with lambdas, so this flag keeps a second call from
    // adding a second connection that would show the report twice.
    if (!mReportConnected) {
        mReportConnected = true;
        // The signal can arrive while other devices are still busy. With three uploads side by
        // side, the report waits until none of them is running.
        connect(mUploads, &DeviceLibUploadModel::libUploadFinished, this, [this] {
            if (!mUploads->anyUploadRunning())
                showReport();
        });
    }
    // Disabling the whole stack blocks Upload and Cancel together; showReport() enables it again.
    mButtonStack->setEnabled(false);
}

void ReadOnlyLibUploadDialog::showReport()
{
    mIntroStack->setCurrentWidget(mReportPage);
    mButtonStack->setCurrentWidget(mCloseButtonPage);
    mButtonStack->setEnabled(true);
    const auto groups = devicesByUploadStatus(mFilter);
    // A status that no device has is missing from the groups, and value() then gives an empty
    // list, which counts as 0.
    const int succeeded = groups.value(DeviceLibUploadModel::Success).size();
    const int failed = groups.value(DeviceLibUploadModel::Failed).size();
    QString text;
    if (failed > 0) {
        mErrorIcon->show();
        // The total is made of succeeded and failed devices, leaving out those with another
        // status: 2 successes and 1 failure read "1 of 3 devices".
        text = tr("<b>Upload failed on %1 of %2 devices</b>").arg(failed).arg(succeeded + failed);
    } else {
        // The count goes in as the third argument of tr(), which fills %n and lets a translation
        // choose its plural form.
        text = tr("Successfully uploaded Preset Lib on %n device(s)", nullptr, succeeded);
    }
    mReportLabel->setText(text);
}

} // namespace Zuv::Dad
