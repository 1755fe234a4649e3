/*
 * Shows the sibling channels of a source channel in a multi-selection list and copies the source's
 * EQs to the selected ones. SiblingListModel supplies the rows and says which are selectable;
 * accept() turns the final selection into one copyEqsToSibling() call per channel. The preset
 * stays unchanged until then, so Cancel has nothing to undo.
 */
#include "zuv/designer/copyeqstosiblingsdialog.h"

#include "tebil/designer/siblingeqcopy.h"
#include "tebil/devpresets/outputlayout.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

CopyEqsToSiblingsDialog::CopyEqsToSiblingsDialog(Tebik::DPreset *preset, const Tebik::TIAddr &source, int mode,
                                                 const QString &itemName, QWidget *parent)
    : QDialog(parent)
    , mListView(new QListView(this))
    , mWarningText(new QLabel(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mPreset(preset)
    , mSource(source)
    , mMode(mode)
    , mModel(new SiblingListModel(preset, source, mode, this))
{
    setObjectName(QStringLiteral("CopyEqsToSiblingsDialog"));
    resize(319, 303);
    mListView->setObjectName(QStringLiteral("listView"));
    mWarningText->setObjectName(QStringLiteral("warningText"));
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(mListView);
    layout->addWidget(mWarningText);
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &CopyEqsToSiblingsDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &CopyEqsToSiblingsDialog::reject);

    setWindowTitle(tr("Copy %1 from %2 to sibling channels").arg(itemName, Tebil::channelName(*preset, source)));
    mListView->setSelectionMode(QAbstractItemView::MultiSelection);
    mListView->setModel(mModel);
    // Selectable rows start out selected, so a plain OK copies to each of them.
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex index = mModel->index(row);
        if (mModel->flags(index) & Qt::ItemIsSelectable)
            mListView->selectionModel()->select(index, QItemSelectionModel::Select);
    }
    mWarningText->setText(tr("All %1s in the selected channels will be overwritten. Please be careful!").arg(itemName));
}

void CopyEqsToSiblingsDialog::accept()
{
    for (const QModelIndex &index : mListView->selectionModel()->selectedIndexes()) {
        // The channel index comes from the row's user data, not from the row number. It replaces
        // the last index of the source address: with a source ending in index 0, channel 2 gives
        // the same address ending in 2.
        const int channel = index.data(Qt::UserRole).toInt();
        copyEqsToSibling(mPreset, mSource, mSource.withLastIndex(channel), mMode);
    }
    QDialog::accept();
}
