/*
 * Offers a project's unused measurements or curves for deletion and removes the ones left
 * selected. exec() shows the busy animation, starts the search and enters the modal loop; the
 * answer arrives in showUnused(), which fills the list or says that there is nothing to remove.
 * mIds links the steps: row i of the view shows the name of mIds[i], and accept() turns selected
 * rows back into ids through it.
 */
#include "zuv/designer/measurements/measurementcleanupdialog.h"

#include "zuv/designer/designerresources.h"

#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/designer/presetmanager.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

MeasurementCleanUpDialog::MeasurementCleanUpDialog(PresetManager *manager, int kind, QWidget *parent)
    : QDialog(parent)
    , mLabel(new QLabel(this))
    , mListView(new QListView(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mKind(kind)
    , mManager(manager)
    , mList(kind == ExtraCurves ? manager->extraMeasurementModel() : manager->measurementModel())
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://hmxdeveloper/busy.gif"), this))
{
    Zuv::Designer::initDesignerResources();
    setObjectName(QStringLiteral("MeasurementCleanUpDialog"));
    setWindowTitle(tr("Clean Up Project"));
    resize(328, 277);

    auto *layout = new QVBoxLayout(this);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setWordWrap(true);
    mLabel->setText(kind == ExtraCurves
                        ? tr("The following curves are not in use within this project and can thus be removed. "
                             "Select to delete, unselect to keep:")
                        : tr("The following measurements are not in use within this project and can thus be "
                             "removed. Select to delete, unselect to keep:"));
    layout->addWidget(mLabel);
    mListView->setObjectName(QStringLiteral("measurementListView"));
    // QStringListModel items are editable, so without this a double click would let the user
    // retype a name.
    mListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mListView->setDropIndicatorShown(false);
    // In this mode a click toggles one row and leaves the others as they are, which suits a list
    // that starts fully selected.
    mListView->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(mListView);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &MeasurementCleanUpDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The animation is created after the other children and is not in the layout, so it lies over
    // them instead of taking a place among them.
    mBusy->setText(tr("Preparing Project for Clean-up..."));
    mBusy->setAutoFillBackground(true);
    mBusy->setStyleSheet(QStringLiteral("QWidget {background: rgba(51,43,31,180);border-radius: 2;}QLabel {color: "
                                        "rgb(242, 240, 237);background: transparent;}"));
}

MeasurementCleanUpDialog::~MeasurementCleanUpDialog() = default;

int MeasurementCleanUpDialog::exec()
{
    mBusy->setBusy(true);
    // The answer may come after the dialog is gone when the caller closes it first.
    QPointer<MeasurementCleanUpDialog> self(this);
    const auto done = [self](QList<int> ids) {
        if (self)
            self->showUnused(ids);
    };
    // The search has to start before QDialog::exec(), which returns only once the dialog is
    // closed.
    if (mKind == ExtraCurves)
        mManager->findUnusedExtraMeasurements(done);
    else
        mManager->findUnusedMeasurements(done);
    return QDialog::exec();
}

void MeasurementCleanUpDialog::showUnused(const QList<int> &ids)
{
    mBusy->setBusy(false);
    // mIds stays empty on this path, so the remaining Ok button closes the dialog without removing
    // anything. The same holds for Ok pressed before the answer has come.
    if (ids.isEmpty()) {
        // The dialog's width wraps the sentence: its last word never on a line alone.
        const QString none = mKind == ExtraCurves ? tr("There are no unused target / extra curves in this project.")
                                                  : tr("There are no unused measurements in this project.");
        mLabel->setText(Tebik::lastWordsKeptTogether(none));
        mListView->hide();
        mButtonBox->setStandardButtons(QDialogButtonBox::Ok);
        // Without the list the sentence alone would float in the room the list had.
        Tebik::fitWindowToItsSentence(this, mLabel);
        return;
    }
    mIds = ids;
    QStringList names;
    for (const int id : ids)
        names << mList->nameAt(id);
    // The view does not take ownership of its model, hence the dialog as parent. Setting a model
    // also gives the view a new selection model, so selectAll() has to come afterwards.
    mListView->setModel(new QStringListModel(names, this));
    mButtonBox->button(QDialogButtonBox::Ok)
        ->setText(mKind == ExtraCurves ? tr("Remove Selected Target Curves") : tr("Remove Selected Measurements"));
    mListView->selectAll();
}

void MeasurementCleanUpDialog::accept()
{
    // The view has no selection model until showUnused() has set a model.
    if (!mIds.isEmpty() && mListView->selectionModel()) {
        QList<int> rows;
        for (const QModelIndex &index : mListView->selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows() promises no order; sorting makes the removal follow the list.
        std::sort(rows.begin(), rows.end());
        // Removal goes by id, so rows moving up in mList do no harm. With ids 12, 15 and 20 and
        // the middle row unselected, rows 0 and 2 remove 12 and 20.
        for (const int row : qAsConst(rows)) {
            if (row >= 0 && row < mIds.size())
                mList->removeById(mIds.at(row));
        }
    }
    QDialog::accept();
}
