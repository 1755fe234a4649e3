/*
 * Offers the stored excitation spectra that the scenario's current selection does not point to and
 * deletes the ones the user leaves selected. The constructor takes the ids once and builds the
 * name list from them, so a list row and a position in mIds mean the same spectrum. Selection
 * changes switch the Ok button, and accept() turns the selected rows back into ids before it
 * touches the model. With nothing unused, the dialog shrinks to one sentence and Ok just closes
 * it.
 */
#include "zuv/dadui/project/excitationspectracleanupdialog.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/guihelpers.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <optional>

namespace Zuv::Dad {

namespace {

// Returns the ids in model row order. If userRowId() gives no row for the scenario's value, no
// stored spectrum is in use and each one is returned. With rows 3, 5, 8 and 5 selected, the result
// is 3, 8.
QList<int> unusedExcitationSpectrumIds(const Tebil::Scenario &scenario, const Tebil::MeasurementListModel &spectra)
{
    const std::optional<int> selected =
        Tebil::ExcitationRepo::userRowId(scenario.value(QStringLiteral("excitation_spectrum")).toInt());
    QList<int> ids;
    for (int row = 0; row < spectra.rowCount(); ++row) {
        const int id = spectra.index(row, 0).data().toInt();
        if (!selected || *selected != id)
            ids << id;
    }
    return ids;
}

} // namespace

ExcitationSpectraCleanupDialog::ExcitationSpectraCleanupDialog(Tebil::Scenario *scenario, QWidget *parent)
    : QDialog(parent)
    , mScenario(scenario)
    , mSpectra(scenario->excitationSpectraModel())
    , mLabel(new QLabel(this))
    , mListView(new QListView(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("Zuv__Dad__ExcitationSpectraCleanupDialog"));
    setWindowTitle(tr("Remove Unused Spectra..."));
    resize(347, 373);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setWordWrap(true);
    // The dialog's width wraps its sentences: their last word never on a line alone.
    mLabel->setText(Tebik::lastWordsKeptTogether(tr("The following excitation spectra are part of the project, "
                                                    "but currently not in use. Select to delete, unselect to keep:")));
    layout->addWidget(mLabel);
    mListView->setObjectName(QStringLiteral("measurementListView"));
    mListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mListView->setDropIndicatorShown(false);
    mListView->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(mListView);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &ExcitationSpectraCleanupDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Needed before the names: row n of the list must show the spectrum whose id is mIds[n].
    mIds = unusedExcitationSpectrumIds(*mScenario, *mSpectra);
    if (mIds.isEmpty()) {
        mLabel->setText(Tebik::lastWordsKeptTogether(tr("There are no unused spectra in this project.")));
        mListView->hide();
        // From here the view has no model and so no selection model; accept() relies on mIds being
        // empty to stay away from it.
        mButtonBox->setStandardButtons(QDialogButtonBox::Ok);
        // Without the list the sentence alone would float in the room the list had.
        Tebik::fitWindowToItsSentence(this, mLabel);
        return;
    }
    QStringList names;
    for (const int id : qAsConst(mIds))
        names << mSpectra->nameAt(id);
    mListView->setModel(new QStringListModel(names, this));
    mButtonBox->button(QDialogButtonBox::Ok)->setText(tr("Remove Selected Spectra"));
    // Runs after setModel(), which creates the selection model, and before the connection below,
    // so the button's first state needs the explicit updateOkButton() call.
    mListView->selectAll();
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExcitationSpectraCleanupDialog::updateOkButton);
    updateOkButton();
}

ExcitationSpectraCleanupDialog::~ExcitationSpectraCleanupDialog() = default;

void ExcitationSpectraCleanupDialog::updateOkButton()
{
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mListView->selectionModel()->hasSelection());
}

void ExcitationSpectraCleanupDialog::accept()
{
    // An empty mIds means the list was never filled and selectionModel() is null.
    if (!mIds.isEmpty()) {
        // The stored ids stay right while the model's rows shift under the deletions.
        const QModelIndexList selected = mListView->selectionModel()->selectedRows();
        // Ids are collected in full before the first removal, so no selected index is read once
        // deleting has begun.
        QList<int> doomed;
        for (const QModelIndex &index : selected) {
            if (index.row() >= 0 && index.row() < mIds.size())
                doomed << mIds.at(index.row());
        }
        for (const int id : qAsConst(doomed))
            mSpectra->removeById(id);
    }
    QDialog::accept();
}

} // namespace Zuv::Dad
