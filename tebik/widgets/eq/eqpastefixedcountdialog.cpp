/*
 * Overwrites chosen bands of one channel with bands of another, one to one, so the band count
 * stays as it is. A change of the source selection selects or deselects target rows to match its
 * count, while a change on the target side only updates the label and the controls. Replacing
 * needs equal, non-zero counts on both sides; it pairs the bands in ascending row order and then
 * accepts the dialog.
 */
#include "tebik/widgets/eq/eqpastefixedcountdialog.h"

#include "ui_eqpastefixedcountdialog.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqpastecommon_p.h"
#include "tebik/widgets/eq/eqtablemodels.h"

namespace Zuv {
namespace Sui {

// The source is cloned, so the bands being read keep their values while the target is written,
// even if both are the same preset. The target is edited in place and must stay alive as long as
// the dialog uses it.
EqPasteFixedCountDialog::EqPasteFixedCountDialog(const Tebik::DPreset &source, Tebik::TIAddr sourceAddr,
                                                 Tebik::DPreset *target, Tebik::TIAddr targetAddr, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::EqPasteFixedCountDialog>())
    , mSourcePreset(source.clone())
    , mTarget(target)
    , mSourceAddr(sourceAddr)
    , mTargetAddr(targetAddr)
    , mSourceModel(new Tebik::EqSelectionTableModel(this))
    , mTargetModel(new Tebik::EqSelectionTableModel(this))
{
    ui->setupUi(this);
    mSourceModel->setPreset(mSourcePreset.get(), mSourceAddr);
    mTargetModel->setPreset(mTarget, mTargetAddr);
    setUpPasteTable(ui->srcEqTable, mSourceModel);
    setUpPasteTable(ui->tgtEqTable, mTargetModel);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->replaceButton, &QPushButton::clicked, this, &EqPasteFixedCountDialog::replace);
    // Setting a table's model gives it a new selection model, so these connections must come after
    // setUpPasteTable.
    connect(ui->srcEqTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EqPasteFixedCountDialog::onSourceSelectionChanged);
    connect(ui->tgtEqTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EqPasteFixedCountDialog::onTargetSelectionChanged);
    onTargetSelectionChanged();
    // Comes after the connections because its signal makes onSourceSelectionChanged preselect as
    // many target rows.
    ui->srcEqTable->selectAll();
}

EqPasteFixedCountDialog::~EqPasteFixedCountDialog() = default;

void EqPasteFixedCountDialog::onSourceSelectionChanged()
{
    const int n = int(selectedRows(ui->srcEqTable).size());
    QItemSelectionModel *targetSelection = ui->tgtEqTable->selectionModel();
    const QModelIndexList selected = targetSelection->selectedRows(0);
    const int m = int(selected.size());
    if (m < n) {
        int missing = n - m;
        // Fills up from the top: with 3 source rows and only target row 1 selected, rows 0 and 2
        // are added. A target with fewer rows than n runs out, and the counts stay unequal.
        for (int row = 0; row < mTargetModel->rowCount() && missing > 0; ++row) {
            if (targetSelection->isRowSelected(row, QModelIndex()))
                continue;
            targetSelection->select(mTargetModel->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            --missing;
        }
    } else if (m > n) {
        // The list was taken before the loop, so its positions hold while the selection shrinks.
        for (int i = n; i < m; ++i)
            targetSelection->select(selected.at(i), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    // The target's own signal does not come when its count already matched, yet n may just have
    // changed the answer.
    updateButtons();
    ui->nEQsPasteLabel->setText(tr("%n EQ(s) selected for pasting", "", n));
}

void EqPasteFixedCountDialog::onTargetSelectionChanged()
{
    updateButtons();
    ui->nEQsReplaceLabel->setText(tr("%n EQ(s) to be replaced", "", int(selectedRows(ui->tgtEqTable).size())));
}

void EqPasteFixedCountDialog::updateButtons()
{
    const int n = int(selectedRows(ui->srcEqTable).size());
    const int m = int(selectedRows(ui->tgtEqTable).size());
    ui->replaceButton->setEnabled(n > 0 && n == m);
    ui->deactivateRemainingBox->setEnabled(m < mTargetModel->rowCount());
}

void EqPasteFixedCountDialog::replace()
{
    const QList<Tebik::TreeItem *> sources = bandsAt(mSourceModel, selectedRows(ui->srcEqTable));
    const QList<Tebik::TreeItem *> targets = bandsAt(mTargetModel, selectedRows(ui->tgtEqTable));
    // bandsAt may skip rows, so the sizes are compared again before bands are paired by position.
    if (sources.isEmpty() || sources.size() != targets.size())
        return;
    QList<Tebik::TIAddr> written;
    for (Tebik::TreeItem *band : targets)
        written.append(mTarget->address(band));
    for (int i = 0; i < sources.size(); ++i)
        writeBand(sources.at(i), *mTarget, written.at(i));
    if (ui->deactivateRemainingBox->isChecked()) {
        const QString eq = QStringLiteral("eq");
        const int count = mTarget->childCount(mTargetAddr, eq);
        for (int i = 0; i < count; ++i) {
            const Tebik::TIAddr band = mTargetAddr.child(eq, i);
            // With 5 bands and rows 0 and 2 overwritten, bands 1, 3 and 4 are switched off; their
            // other values stay.
            if (!written.contains(band))
                mTarget->setValue(band.child(QStringLiteral("active")), false);
        }
    }
    accept();
}

} // namespace Sui
} // namespace Zuv
