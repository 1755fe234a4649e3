/*
 * Lists the connected devices in a table and adds the selected rows to the scenario on
 * confirmation. Showing it through showWithPreselection replaces the old selection with the
 * enabled rows, and each selection change updates the confirm button. Accepting hands the chosen
 * rows one by one to the model and then closes the dialog.
 */
#include "zuv/dadui/scenariodialogs/addconnecteddevicesdialog.h"

#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebik/widgets/tables/textfittingdelegate.h"
#include "tebik/widgets/windowgeometry.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Zuv {
namespace Dad {

AddConnectedDevicesDialog::AddConnectedDevicesDialog(Tebil::SystemConnectedDevicesModel *model, QWidget *parent)
    : QDialog(parent)
    , mModel(model)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Zuv__Dad__AddConnectedDevicesDialog"));
    resize(500, 300);
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
    setWindowTitle(tr("Add Connected Devices to Scenario"));

    mLayout = new QVBoxLayout(this);
    mLayout->setObjectName(QStringLiteral("verticalLayout"));
    mTable = new QTableView(this);
    mTable->setObjectName(QStringLiteral("devicesTable"));
    // A click toggles one row and leaves the others alone, so single devices can be taken out of
    // the preselection without a modifier key.
    mTable->setSelectionMode(QAbstractItemView::MultiSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setProperty("hasHeader", true);
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->setVisible(false);
    // The model asks room for a type of 14 characters; longer types still read whole.
    mTable->setItemDelegate(new Tebik::TextFittingDelegate(mTable));
    mLayout->addWidget(mTable);
    mButtonBox = new QDialogButtonBox(this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setOrientation(Qt::Horizontal);
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mLayout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &AddConnectedDevicesDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &AddConnectedDevicesDialog::reject);

    // Setting the model creates the table's selection model, so this has to precede the
    // selectionChanged connection below. Setting another model later would lose that connection.
    mTable->setModel(mModel);
    QHeaderView *header = mTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An exception to the mode just set for all columns, so it must come second: column 0 takes
    // the width the others leave.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionsClickable(false);
    mButtonBox->button(QDialogButtonBox::Ok)->setText(tr("Add Selected Devices"));
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddConnectedDevicesDialog::updateOkButton);
    // No signal has come yet, so the first state of the button is set by hand.
    updateOkButton();
}

AddConnectedDevicesDialog::~AddConnectedDevicesDialog() = default;

void AddConnectedDevicesDialog::updateOkButton()
{
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mTable->selectionModel()->hasSelection());
}

void AddConnectedDevicesDialog::showWithPreselection()
{
    // Also brings the dialog back if it was minimised; raise then puts it above its sibling
    // windows.
    showNormal();
    raise();
    QItemSelectionModel *selection = mTable->selectionModel();
    // What the user picked last time must not survive, as the new selection is added with Select
    // and does not replace anything.
    selection->clearSelection();
    // Collected first and applied in one step, so that selectionChanged is not emitted for each
    // row. With rows 0 and 2 enabled and row 1 disabled, it holds two ranges, each over all
    // columns.
    QItemSelection enabled;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex first = mModel->index(row, 0);
        // The flags of column 0 stand for the whole row.
        if (mModel->flags(first) & Qt::ItemIsEnabled)
            enabled.select(first, mModel->index(row, mModel->columnCount() - 1));
    }
    selection->select(enabled, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void AddConnectedDevicesDialog::accept()
{
    // Rows are read first: adding a device may refresh the model's rows.
    QList<int> rows;
    // Gives one index for each fully selected row. Only the number is kept, since a QModelIndex
    // may become invalid once the model changes.
    for (const QModelIndex &index : mTable->selectionModel()->selectedRows(0))
        rows.append(index.row());
    for (int row : rows)
        mModel->addToScenario(row);
    // Comes last, so accepted() is emitted after the model has been asked to add each chosen row.
    // With no row selected the dialog just closes.
    QDialog::accept();
}

} // namespace Dad
} // namespace Zuv
