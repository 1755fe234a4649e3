#include "zuv/app/devicedialogs/userpresetmanagerwindow.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/freeslotsource.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"
#include "tebil/devpresetsui/userpresettableview.h"
#include "zuv/tools/validatingdelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zuv::Man {

namespace {

//! The preset list's category of the sync managers.
constexpr int presetListCategory = 1;

//! A preset being renamed may keep its name: the validator learns whose name the opening editor holds.
class PresetNameDelegate : public Sui::ValidatingDelegate
{
public:
    PresetNameDelegate(Tebil::UserPresetNameValidator *validator, QObject *parent)
        : Sui::ValidatingDelegate(validator, parent)
        , mNames(validator)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool newPreset = index.data(InsertionRole).toByteArray() == "insertion";
        mNames->setOwnName(newPreset ? QString() : index.data(Qt::EditRole).toString());
        return Sui::ValidatingDelegate::createEditor(parent, option, index);
    }

private:
    Tebil::UserPresetNameValidator *mNames;
};

} // namespace

UserPresetManagerWindow::UserPresetManagerWindow(Tebil::SyncManagerBase *syncManager, Tebil::DeviceUserPresetModel *model,
                                                 QWidget *parent)
    : QDialog(parent)
    , mSyncManager(syncManager)
    , mModel(model)
    , mSyncer(syncManager->presetListSyncer())
{
    setObjectName(QStringLiteral("Zuv__Man__UserPresetManagerWindow"));
    resize(465, 328);
    Tebik::keepWindowOnScreen(this, QStringLiteral("userPresetWindowGeometry/%1")
                                        .arg(syncManager->device()->uniqueId(), 8, 16, QLatin1Char('0')));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mFreeSpaceLabel = new QLabel(tr("<Free Space>"), this);
    mFreeSpaceLabel->setObjectName(QStringLiteral("freeSpaceLabel"));
    layout->addWidget(mFreeSpaceLabel);
    auto *tableLayout = new QVBoxLayout;
    tableLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    tableLayout->setSpacing(0);
    QMargins margins = tableLayout->contentsMargins();
    margins.setBottom(0);
    tableLayout->setContentsMargins(margins);
    layout->addLayout(tableLayout);
    mTable = new Sui::UserPresetTableView(this);
    mTable->setObjectName(QStringLiteral("userPresetTable"));
    mTable->setAcceptDrops(true);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setDragEnabled(true);
    mTable->setDragDropOverwriteMode(false);
    mTable->setDragDropMode(QAbstractItemView::DragDrop);
    mTable->setDefaultDropAction(Qt::MoveAction);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setShowGrid(false);
    mTable->setCornerButtonEnabled(false);
    mTable->setProperty("joinWithBelow", true);
    mTable->horizontalHeader()->setVisible(false);
    mTable->horizontalHeader()->setMinimumSectionSize(23);
    mTable->horizontalHeader()->setDefaultSectionSize(30);
    mTable->verticalHeader()->setVisible(false);
    tableLayout->addWidget(mTable);
    mNewPresetButton = new QPushButton(tr("Save Current Device State to New Preset"), this);
    mNewPresetButton->setObjectName(QStringLiteral("newPresetButton"));
    mNewPresetButton->setProperty("joinWithAbove", true);
    tableLayout->addWidget(mNewPresetButton);
    mStatusLabel = new QLabel(tr("<Status>"), this);
    mStatusLabel->setObjectName(QStringLiteral("statusLabel"));
    mStatusLabel->setWordWrap(true);
    mStatusLabel->setTextFormat(Qt::RichText);
    mStatusLabel->setProperty("isAlert", true);
    mStatusLabel->hide();
    layout->addWidget(mStatusLabel);

    mBusy = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this);
    mNameValidator = new Tebil::UserPresetNameValidator(this);

    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance(); style && style->iconProvider())
        mNewPresetButton->setIcon(style->icon(QStringLiteral("circle-add"), 0));

    mTable->setModel(mModel);
    mTable->setEditable(mModel->deviceSupportsFeature());
    mNameValidator->setPresetList(mSyncer);
    mTable->setItemDelegate(new Tebik::FancyTableDelegate(mTable));
    mNameDelegate = new PresetNameDelegate(mNameValidator, mTable);
    mTable->setItemDelegateForColumn(0, mNameDelegate);
    // Return keeps a refused name in its editor: the status line says why.
    mNameDelegate->explainRefusals(
        [validator = mNameValidator](const QString &name) { return validator->refusal(name); }, mStatusLabel);
    QHeaderView *header = mTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    mTable->setColumnHidden(1, Tebil::userPresetKind(mSyncManager->device()->deviceData()) != 1);

    connect(mSyncManager->device(), &Tebik::Device::deviceDataChanged, this, &UserPresetManagerWindow::updateTitle);
    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this, &UserPresetManagerWindow::updateState);
    if (mSyncer)
        connect(mSyncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &UserPresetManagerWindow::updateFreeSpace);
    connect(mModel, &Tebil::DeviceUserPresetModel::startedSending, this, [this](const QString &what) {
        mBusy->setText(what);
        mBusy->setBusy(true);
    });
    connect(mModel, &Tebil::DeviceUserPresetModel::finishedSending, this, [this] {
        mStatusLabel->hide();
        mBusy->setBusy(false);
    });
    connect(mModel, &Tebil::DeviceUserPresetModel::failedSending, this, [this](const QString &explanation) {
        mStatusLabel->setText(explanation);
        mStatusLabel->show();
        mBusy->setBusy(false);
    });
    // The same model may be shown by other windows at once: only the one the user works in reacts.
    connect(mModel, &Tebil::DeviceUserPresetModel::presetRenameRequested, this,
            [this](Tebik::PresetInfoList::Index index) {
                if (QApplication::activeWindow() == this)
                    editRow(mModel->rowOf(index));
            });
    connect(mModel, &Tebil::DeviceUserPresetModel::presetDeleteRequested, this,
            [this](Tebik::PresetInfoList::Index index) {
                if (QApplication::activeWindow() == this)
                    mTable->confirmAndDeleteRow(mModel->rowOf(index));
            });
    connect(mNameDelegate, &QAbstractItemDelegate::closeEditor, mModel, &Tebil::DeviceUserPresetModel::revert);
    connect(mNewPresetButton, &QPushButton::clicked, this, [this] { editRow(mModel->addPendingRow().row()); });
    connect(mStatusLabel, &QLabel::linkActivated, this,
            [this] { Q_EMIT deviceDoctorRequested(mSyncManager->device()); });

    updateTitle();
    updateFreeSpace();
    updateState();
}

UserPresetManagerWindow::~UserPresetManagerWindow() = default;

void UserPresetManagerWindow::editRow(int row)
{
    if (row < 0 || row >= mModel->rowCount())
        return;
    const QModelIndex index = mModel->index(row, 0);
    mTable->setCurrentIndex(index);
    const QAbstractItemView::EditTriggers triggers = mTable->editTriggers();
    mTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    static_cast<QAbstractItemView *>(mTable)->edit(index);
    mTable->setEditTriggers(triggers);
}

void UserPresetManagerWindow::updateTitle()
{
    setWindowTitle(tr("User Presets on \"%1\"").arg(mSyncer ? mSyncer->deviceName() : mSyncManager->device()->name()));
}

void UserPresetManagerWindow::updateFreeSpace()
{
    const int n = Tebik::freeUserPresetSlots(mSyncer);
    mNewPresetButton->setEnabled(n != 0);
    if (n < 0) {
        mFreeSpaceLabel->hide();
        return;
    }
    mFreeSpaceLabel->setText(n == 0 ? tr("No space left on device") : tr("Space left for %n more preset(s)", nullptr, n));
    mFreeSpaceLabel->show();
}

void UserPresetManagerWindow::updateState()
{
    switch (mSyncManager->linkState(presetListCategory)) {
    case Tebil::AbstractSyncManager::InSync: {
        setEnabled(true);
        const bool consistent = mSyncer && mSyncer->presetInfoList().componentCount() > 0
            && mSyncer->presetInfoList().isConsistent();
        if (consistent) {
            mTable->setEnabled(true);
            mNewPresetButton->setEnabled(true);
            if (mInconsistent) {
                mStatusLabel->hide();
                mInconsistent = false;
            }
        } else {
            mStatusLabel->setText(
                tr("Preset list on device is inconsistent among components. <a href=\"#\">Repair</a>"));
            mStatusLabel->show();
            mInconsistent = true;
            mTable->setEnabled(false);
            mNewPresetButton->setEnabled(false);
        }
        break;
    }
    case Tebil::AbstractSyncManager::Syncing:
        mTable->setEnabled(false);
        mNewPresetButton->setEnabled(false);
        setEnabled(true);
        break;
    case Tebil::AbstractSyncManager::OutOfSync:
    case Tebil::AbstractSyncManager::Unreadable: setEnabled(false); break;
    }
}

} // namespace Zuv::Man
