/*
 * Lets the user look through rescue points, delete them or restore one. The model owns the list
 * and does the work; this dialog follows its signals and the table's selection to keep the
 * summary, the details and the restore button in step. What counts as selected is decided in one
 * place, selectedRow(), which both the details and the final accept rely on. A failed deletion
 * comes back as a signal and is shown in a message box.
 */
#include "zuv/tools/restorerescuepointdialog.h"

#include "ui_restorerescuepointdialog.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "zuv/tools/rescuepointsmodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

namespace Zuv {
namespace Sui {

// Counts of 0 and 1 are settled first because they need wording of their own. Among several, "all"
// is tested before "one" and "none": 3 of 3 gives "all", 1 of 3 "one of which", 0 of 3 "none", and
// 2 of 3 reaches the last text with both numbers.
QString rescuePointsSummary(int count, int understood)
{
    // A free function has no tr() of its own, so the dialog's class name is given as the context
    // under which the translations are looked up.
    const char *context = "Zuv::Sui::RestoreRescuePointDialog";
    if (count == 0)
        return QCoreApplication::translate(context, "No rescue points found.");
    if (count == 1) {
        return understood == 1
                   ? QCoreApplication::translate(context, "Found one rescue point which is understood by this version.")
                   : QCoreApplication::translate(context,
                                                 "Found one rescue point which is not understood by this version.");
    }
    if (understood == count) {
        return QCoreApplication::translate(context,
                                           "Found %1 rescue points, all of which are understood by this version.")
            .arg(count);
    }
    if (understood == 1) {
        return QCoreApplication::translate(context,
                                           "Found %1 rescue points, one of which is understood by this version.")
            .arg(count);
    }
    if (understood == 0) {
        return QCoreApplication::translate(context,
                                           "Found %1 rescue points, none of which are understood by this version.")
            .arg(count);
    }
    return QCoreApplication::translate(context, "Found %1 rescue points, %2 of which are understood by this version.")
        .arg(count)
        .arg(understood);
}

// The model is used without a null check and is not given a new owner here, so it must exist for
// as long as the dialog uses it.
RestoreRescuePointDialog::RestoreRescuePointDialog(RescuePointsModel *model, QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::RestoreRescuePointDialog>())
    , mModel(model)
{
    mUi->setupUi(this);
    QTableView *table = mUi->overviewTable;
    // Set before selectionModel() is asked for below, because a view gets a new selection model
    // with each model and a connection to the old one would be lost.
    table->setModel(model);
    auto *fancy = new Tebik::FancyTableDelegate(table);
    // setItemDelegate() does not take ownership.
    table->setItemDelegate(new Tebik::RowWiseHoverDelegateDecorator(fancy, mUi->overviewTable));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all sections, which would otherwise set the name column back to
    // its contents' width.
    table->horizontalHeader()->setSectionResizeMode(RescuePointsModel::NameColumn, QHeaderView::Stretch);
    table->horizontalHeader()->show();

    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RestoreRescuePointDialog::updateDetails);
    // A reset clears the selection without emitting selectionChanged, so the details must be
    // refreshed here as well as the summary.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        updateSummary();
        updateDetails();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateSummary();
        updateDetails();
    });
    connect(model, &RescuePointsModel::failedRemoveFile, this, &RestoreRescuePointDialog::reportFailedRemove);
    // A button box's buttons, which show the icons the style gives a dialog's buttons as the other dialogs' do.
    QPushButton *restore = mUi->buttonBox->button(QDialogButtonBox::Ok);
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setText(tr("Restore Selected Rescue Point"));
    mUi->buttonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(mUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(mUi->buttonBox, &QDialogButtonBox::accepted, this, &RestoreRescuePointDialog::accept);

    QTextBrowser *details = mUi->detailsView;
    // The hint is given the whole viewport while the details are empty and an empty rectangle as
    // soon as there is text.
    mDetailsHint = new Tebik::EmptyRoomHint(details->viewport(), [details] {
        return details->document()->isEmpty() ? details->viewport()->rect() : QRect();
    });

    // The model was filled before these connections were made, so the first state is fetched by
    // hand.
    updateSummary();
    updateDetails();
}

RestoreRescuePointDialog::~RestoreRescuePointDialog() = default;

QString RestoreRescuePointDialog::summaryText() const
{
    return mUi->summary->text();
}

void RestoreRescuePointDialog::updateSummary()
{
    mUi->summary->setText(rescuePointsSummary(mModel->rowCount(), mModel->understoodCount()));
}

// Gives the first selected row that can be restored, or -1. Clicking the delete cell of an
// unreadable point selects that cell, but its date cell has no flags, so the result is still -1.
int RestoreRescuePointDialog::selectedRow() const
{
    // The delete cell is selectable in every row, so a click on it selects
    // rows this version cannot restore; only the date and name cells tell.
    for (const QModelIndex &index : mUi->overviewTable->selectionModel()->selectedIndexes()) {
        if (mModel->flags(mModel->index(index.row(), RescuePointsModel::DateColumn)) & Qt::ItemIsSelectable)
            return index.row();
    }
    return -1;
}

// With no usable row the restore button is disabled and the details are emptied, which makes room
// for the hint. The hint's wording depends on whether the table has rows to choose from.
void RestoreRescuePointDialog::updateDetails()
{
    const int row = selectedRow();
    mUi->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(row >= 0);
    // setText() detects rich text by itself, so the helper may supply details in either form.
    mUi->detailsView->setText(row < 0 ? QString() : mModel->index(row, 0).data(Qt::UserRole).toString());
    mDetailsHint->setText(mModel->rowCount() == 0
                              ? tr("The details of a rescue point show here once there is one.")
                              : tr("Select a rescue point to see its details here."));
    mDetailsHint->update();
}

// Works only while the row is still in the model, which holds because the model emits the signal
// instead of removing the row. Name and date go in through one arg() call, so a "%2" in the name
// stays as it is.
void RestoreRescuePointDialog::reportFailedRemove(int row)
{
    const QString name = mModel->index(row, RescuePointsModel::NameColumn).data().toString();
    QMessageBox box(QMessageBox::Critical, tr("Failed Removing Rescue Point"),
                    tr("The rescue point \"%1\" (%2) could not be removed.").arg(name, mModel->dateText(row)),
                    QMessageBox::Close, this);
    Tebik::Prompt::instance().exec(box);
}

// The row is looked up again rather than remembered, as rows may have been removed since. The
// restore runs before the dialog closes; without a usable row it closes and restores nothing.
void RestoreRescuePointDialog::accept()
{
    const int row = selectedRow();
    if (row >= 0)
        mModel->restoreRescuePoint(row);
    QDialog::accept();
}

} // namespace Sui
} // namespace Zuv
