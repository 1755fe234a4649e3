/*
 * Presents the conflicting values in a table and, on OK, starts a sync from the chosen device to
 * the others. The model supplies the rows and also holds the choice: radio buttons in its
 * selection column show it, and accept() reads it back through selectedDevice(). The dialog does
 * not keep the syncer alive, so it is watched and tested before use.
 */
#include "zuv/cuscon/cusconresolveconflictdialog.h"

#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebil/cus/cusconresolveconflictmodel.h"
#include "tebil/cus/devicesyncer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

CusConResolveConflictDialog::CusConResolveConflictDialog(Tebil::Cus::DeviceSyncer *syncer, QWidget *parent)
    : QDialog(parent)
    , mSyncer(syncer)
    , mModel(new CusConResolveConflictModel(syncer, this))
    , mLabel(new QLabel(tr("To resolve the conflict, select one device from which parameters are synced to the "
                           "others:"),
                        this))
    , mTable(new QTableView(this))
    , mButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("CusConResolveConflictDialog"));
    resize(638, 290);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mLabel->setObjectName(QStringLiteral("label"));
    mTable->setObjectName(QStringLiteral("deviceTable"));
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mLabel);
    layout->addWidget(mTable);
    layout->addWidget(mButtons);
    // accept() is virtual, so this connection reaches the override below and with it the sync.
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    mTable->setFocusPolicy(Qt::NoFocus);
    // The choice of a device lives in the model, so the view's own selection is turned off lest it
    // look like a second choice.
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setProperty("hasHeader", true);
    mTable->horizontalHeader()->setCascadingSectionResizes(true);
    mTable->verticalHeader()->setVisible(false);
    mTable->verticalHeader()->setCascadingSectionResizes(true);
    mTable->verticalHeader()->setMinimumSectionSize(30);
    mTable->setModel(mModel);
    mTable->setItemDelegate(new Tebik::ReadOnlyDelegate(mTable));
    // A delegate set for a column takes precedence over the table's general one, so the other
    // columns stay read-only.
    mTable->setItemDelegateForColumn(mModel->selectionColumn(), new Zuv::Sui::RadioButtonDelegate(mTable));
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must follow both setModel(), as section 0 has to exist, and the general mode above,
    // which would override it.
    mTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mTable->horizontalHeader()->setSectionsClickable(false);
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    setWindowTitle(tr("Conflict in \"%1\"...").arg(Tebil::Cus::definitionName(syncer)));
    mButtons->button(QDialogButtonBox::Ok)->setText(tr("Sync Selected Values to All Devices"));
}

void CusConResolveConflictDialog::accept()
{
    Tebik::Device *device = mModel->selectedDevice();
    // If the syncer is gone or no device is chosen, nothing is synced and the dialog still closes.
    if (mSyncer && device)
        mSyncer->triggerInterDeviceSync(device);
    QDialog::accept();
}
