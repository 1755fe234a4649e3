#include "zuv/designer/eqeditor.h"

#include "zuv/designer/copyeqstosiblingsdialog.h"
#include "zuv/designer/designerresources.h"
#include "zuv/designer/developertablemodels.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtabledelegate.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kEditorIsSpecial = QStringLiteral("is-special");
const QString kIirsConfigurable = QStringLiteral("iirs-configurable");
//! The "Max." column of a filter table, shown only for user-controllable outputs.
constexpr int kEditorMaxOrderColumn = 5;
//! The height of the table however few rows it holds.
constexpr int kLeastTableHeight = 100;

/*!
 * The editor's table: a box of a least height that scrolls its rows, or, in
 * a page that scrolls as a whole, as high as all its rows.
 */
class EqTableView : public Tebik::FixedRelativeColumnSizeTableView
{
public:
    using Tebik::FixedRelativeColumnSizeTableView::FixedRelativeColumnSizeTableView;

    bool everyRow = false;

    QSize minimumSizeHint() const override
    {
        QSize hint = Tebik::FixedRelativeColumnSizeTableView::minimumSizeHint();
        // The size hint follows the rows (the table adjusts to its contents).
        if (everyRow)
            hint.setHeight(std::max({hint.height(), kLeastTableHeight, sizeHint().height()}));
        return hint;
    }
};

} // namespace

EqEditor::EqEditor(QWidget *parent)
    : QWidget(parent)
    , mEqGui(new Tebik::EqGui(this))
    , mTableView(new EqTableView(this))
    , mAddButton(new QPushButton(this))
    , mCopyButton(new QPushButton(this))
{
    Zuv::Designer::initDesignerResources();
    setObjectName(QStringLiteral("EqEditor"));
    resize(400, 265);
    setWindowTitle(tr("Form"));
    mEqGui->setObjectName(QStringLiteral("eqGui"));
    mTableView->setObjectName(QStringLiteral("eqTableView"));
    mAddButton->setObjectName(QStringLiteral("addEqButton"));
    mCopyButton->setObjectName(QStringLiteral("copyButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 5);
    mEqGui->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mEqGui->setMaximumHeight(300);
    // Squeezed below this by a crowded tab, the gain axis loses its title and its labels touch.
    mEqGui->setMinimumHeight(150);
    layout->addWidget(mEqGui);
    mTableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    mTableView->setMinimumHeight(kLeastTableHeight);
    layout->addWidget(mTableView);
    auto *buttons = new QHBoxLayout;
    mAddButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mAddButton->setIcon(QIcon(QStringLiteral(":/icons-mono/plus32.png")));
    mAddButton->setText(tr("Add EQ"));
    mCopyButton->setIcon(QIcon(QStringLiteral(":/icons-svg/copy.svg")));
    mCopyButton->setText(tr("Copy to siblings..."));
    buttons->addWidget(mAddButton);
    buttons->addWidget(mCopyButton);
    layout->addLayout(buttons);

    auto *delegate = new Tebik::EqTableDelegate(mTableView);
    // The columns follow their cells' needs in a tab with room for them: a filter type's choice opens within its cell.
    delegate->setChoiceCellsFitTheirEditor(true);
    mTableView->setItemDelegate(delegate);
    mTableView->setSelectionMode(QAbstractItemView::NoSelection);
    mTableView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mTableView->setFocusPolicy(Qt::NoFocus);
    mTableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTableView->setStyleSheet(
        QStringLiteral("QTableView::item:hover { border: 1px solid rgb(202, 206, 235); margin: 0;}"
                       "QTableView::item { border: 1px solid rgba(0,0,0,0); margin: 0;}"));
    mTableView->horizontalHeader()->setSectionsClickable(false);
    mTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTableView->horizontalHeader()->setMinimumSectionSize(20);
    mTableView->verticalHeader()->hide();
    mTableView->verticalHeader()->setDefaultSectionSize(25);
    // The designed shares assume short values: "-12.5 dB" in the gain column takes what it needs from the others.
    static_cast<EqTableView *>(mTableView)->setShrinksToNeeds(true);
    mEqGui->setAxisScale(QwtPlot::yLeft, -20, 20);
    // The plot is short where the window is crowded: 10 dB steps keep the labels apart.
    mEqGui->setAxisMaxMajor(QwtPlot::yLeft, 4);
    mNoRowsHint = Tebik::EmptyRoomHint::belowRows(mTableView);
}

EqEditor::~EqEditor()
{
    // The views let go of the proxy before it goes.
    mTableView->setModel(nullptr);
    delete mProxy;
}

void EqEditor::setShowsEveryRow(bool every)
{
    static_cast<EqTableView *>(mTableView)->everyRow = every;
    // No fixed minimum then: the table asks for its rows, and for the least height with few of them.
    mTableView->setMinimumHeight(every ? 0 : kLeastTableHeight);
    mTableView->updateGeometry();
}

bool EqEditor::isEqList() const
{
    return qobject_cast<Tebik::EqTableModel *>(mModel) != nullptr;
}

void EqEditor::setup(Tebik::DPreset *preset, QAbstractItemModel *model, const QString &itemName,
                     const Tebik::TIAddr &listAddress, const Tebik::DeviceConfigRepo *repository,
                     bool showCopyButton)
{
    mPreset = preset;
    mModel = qobject_cast<AbstractTreeTableModel *>(model);
    Q_ASSERT(mModel);
    mItemName = itemName;
    mListAddress = listAddress;
    mTableView->setModel(mModel);
    mAddButton->setText(tr("Add %1").arg(itemName));
    // Until shares are given the columns divide the width evenly; shares given below, or later, take over.
    mTableView->horizontalHeader()->setStretchLastSection(true);
    mTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    if (auto *eqModel = qobject_cast<Tebik::EqTableModel *>(mModel)) {
        mEqGui->setModel(eqModel);
        // The manager only asks the repository for a clipboard preset.
        mCopyPasteManager = new Zuv::Sui::EqCopyPasteManager(
            0, const_cast<Tebik::DeviceConfigRepo *>(repository), eqModel, 0, this);
        mCopyPasteManager->installOn(mTableView);
        mCopyPasteManager->installOn(mEqGui);
    } else {
        mEqGui->hide();
        connect(mPreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &addr) {
            if (addr == mListAddress.child(kEditorIsSpecial))
                refreshSpecialColumn();
        });
        connect(mPreset, &Tebik::DPreset::structureChanged, this, &EqEditor::refreshSpecialColumn);
        connect(mPreset, &Tebik::DPreset::presetChanged, this, &EqEditor::refreshSpecialColumn);
        refreshSpecialColumn();
    }

    connect(mAddButton, &QPushButton::clicked, this, &EqEditor::addItem);
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &EqEditor::updateButtons);
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, &EqEditor::updateButtons);
    connect(mModel, &QAbstractItemModel::modelReset, this, &EqEditor::updateButtons);

    if (showCopyButton) {
        mCopyButton->setText(tr("Copy %1 to...").arg(itemName));
        connect(mCopyButton, &QPushButton::clicked, this, &EqEditor::openCopyDialog);
    } else {
        mCopyButton->hide();
    }
    mModel->setPreset(mPreset, mListAddress);
    followShownRows();
    updateButtons();
}

void EqEditor::setListAddress(const Tebik::TIAddr &listAddress)
{
    mListAddress = listAddress;
    if (mModel) {
        mModel->setPreset(mPreset, mListAddress);
        updateButtons();
        if (!isEqList())
            refreshSpecialColumn();
    }
}

QAbstractItemModel *EqEditor::shownModel() const
{
    return mTableView->model();
}

void EqEditor::setRoomEqMode(int mode)
{
    mMode = mode;
    RoomEqFilterModel *previous = mProxy;
    mProxy = nullptr;
    QAbstractItemModel *shown = mModel;
    if (mode == 1 || mode == 2) {
        mProxy = new RoomEqFilterModel(mModel, mode == 1);
        shown = mProxy;
    }
    mTableView->setModel(shown);
    if (isEqList())
        mEqGui->setModel(shown);
    delete previous;
    followShownRows();
    if (mCopyPasteManager)
        mCopyPasteManager->setCopyFilter(mode);
    applyColumnWidths();
}

void EqEditor::addItem()
{
    if (!mModel || !mPreset)
        return;
    const int row = mModel->appendItem();
    if (row < 0)
        return;
    const Tebik::TIAddr special = mListAddress.child(mModel->rowTag(), row).child(kEditorIsSpecial);
    if (mMode == 1 || mMode == 2) {
        mPreset->setValue(special, mMode == 1, false);
        return;
    }
    const Tebik::TIAddr configurable = mListAddress.child(kIirsConfigurable);
    if (!mListAddress.isEmpty() && mListAddress.last().tag == QLatin1String("output")
        && mPreset->description()->isValidAddress(configurable))
        mPreset->setValue(special, mPreset->value(configurable), false);
}

void EqEditor::updateButtons()
{
    if (mListAddress.isEmpty() || !mModel)
        return;
    // Greyed, each says why: a button that only looks dead leaves the user guessing.
    const bool canAdd = mModel->canAppendItem();
    mAddButton->setEnabled(canAdd);
    mAddButton->setToolTip(canAdd ? QString() : addRefusal());
    const bool canCopy = mPreset && mPreset->contains(mListAddress.withLastIndex(1));
    mCopyButton->setEnabled(canCopy);
    mCopyButton->setToolTip(canCopy ? QString() : tr("The preset has no sibling channel to copy to."));
    updateNoRowsHint();
}

void EqEditor::followShownRows()
{
    QAbstractItemModel *shown = mTableView->model();
    if (!shown)
        return;
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(shown, rowsChanged, this, &EqEditor::updateNoRowsHint, Qt::UniqueConnection);
    connect(shown, &QAbstractItemModel::modelReset, this, &EqEditor::updateNoRowsHint, Qt::UniqueConnection);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &EqEditor::updateNoRowsHint, Qt::UniqueConnection);
    updateNoRowsHint();
}

void EqEditor::updateNoRowsHint()
{
    const QAbstractItemModel *shown = mTableView->model();
    if (!mModel || !shown || shown->rowCount() > 0) {
        mNoRowsHint->setText(QString());
        return;
    }
    // An empty table says what comes into it and how, or why nothing can.
    mNoRowsHint->setText(mModel->canAppendItem()
                             ? tr("No %1 yet: \"%2\" below adds one.").arg(mItemName, mAddButton->text())
                             : addRefusal());
}

QString EqEditor::addRefusal() const
{
    const Tebik::TreeItem *list = mModel->listItem();
    const Tebik::TreeItemDescription *row = list ? list->description()->childDescription(mModel->rowTag()) : nullptr;
    const int most = row ? list->description()->childSpec(row).maxElements : 0;
    if (most <= 0)
        return tr("Presets of this device type have no %1 here.").arg(mItemName);
    return tr("Full: the device has room for %1 here.").arg(most);
}

void EqEditor::openCopyDialog()
{
    CopyEqsToSiblingsDialog dialog(mPreset, mListAddress, mMode, mItemName, nullptr);
    Tebik::Prompt::instance().execDialog(dialog);
}

void EqEditor::setColumnWidths(const QList<double> &fractions)
{
    mColumnFractions = fractions;
    applyColumnWidths();
}

void EqEditor::applyColumnWidths()
{
    if (mColumnFractions.isEmpty())
        return;
    QHeaderView *header = mTableView->horizontalHeader();
    // The header lays out a new model's sections later, from a timer, unless asked for its length: run then, that
    // layout came after the widths and the hidden "Max." column set here, laid the hidden column out at the
    // header's least section size and pushed the remove buttons after it past the table's edge.
    header->length();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    static_cast<EqTableView *>(mTableView)->setRelativeColumnWidths(mColumnFractions);
}

void EqEditor::refreshSpecialColumn()
{
    if (!mPreset || !mPreset->contains(mListAddress))
        return;
    const Tebik::TreeItem *output = mPreset->findItem(mListAddress);
    const bool special = output && output->childFlag(kEditorIsSpecial, false);
    mTableView->setColumnHidden(kEditorMaxOrderColumn, !special);
    // The characteristic column holds the longest word ("Linkwitz-Riley").
    setColumnWidths(special ? QList<double>{0.08, 0.2, 0.27, 0.16, 0.11, 0.1, 0.08}
                            : QList<double>{0.08, 0.24, 0.28, 0.2, 0.12, 0, 0.08});
}
