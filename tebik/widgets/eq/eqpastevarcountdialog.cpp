/*
 * Pastes bands into a channel by growing it or by swapping out one class of its bands, within the
 * minimum and maximum count read from the channel's description. The copy filter decides which
 * bands a replace removes and how new ones are flagged. Each change of the source selection works
 * out anew which of the two actions fits the limits, and append and replace rely on that button
 * state before they write. Bands are read from a clone of the source, so editing the target cannot
 * disturb them.
 */
#include "tebik/widgets/eq/eqpastevarcountdialog.h"

#include "ui_eqpastevarcountdialog.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqpastecommon_p.h"
#include "tebik/widgets/eq/eqtablemodels.h"

#include <algorithm>

namespace Zuv {
namespace Sui {

namespace {

const QString eqTag = QStringLiteral("eq");
const QString isSpecialTag = QStringLiteral("is-special");

} // namespace

EqPasteVarCountDialog::EqPasteVarCountDialog(const Tebik::DPreset &source, Tebik::TIAddr sourceAddr,
                                             Tebik::DPreset *target, Tebik::TIAddr targetAddr, int copyFilter,
                                             QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::EqPasteVarCountDialog>())
    , mSourcePreset(source.clone())
    , mTarget(target)
    , mSourceAddr(sourceAddr)
    , mTargetAddr(targetAddr)
    , mCopyFilter(copyFilter)
    , mSourceModel(new Tebik::EqSelectionTableModel(this))
{
    ui->setupUi(this);
    // If the channel is not found, both limits stay 0, which keeps both buttons disabled for every
    // selection.
    if (const Tebik::TreeItem *channel = mTarget->findItem(mTargetAddr)) {
        const Tebik::TreeItemDescription::ChildSpec spec = channel->description()->childSpec(eqTag);
        mMinCount = spec.minElements;
        mMaxCount = spec.maxElements;
    }
    mSourceModel->setPreset(mSourcePreset.get(), mSourceAddr);
    setUpPasteTable(ui->srcEqTable, mSourceModel);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->appendButton, &QPushButton::clicked, this, &EqPasteVarCountDialog::append);
    connect(ui->replaceButton, &QPushButton::clicked, this, &EqPasteVarCountDialog::replace);
    connect(ui->srcEqTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EqPasteVarCountDialog::onSourceSelectionChanged);
    // Called by hand because selectAll sends no signal for an empty table, and the buttons need
    // their state then too.
    onSourceSelectionChanged();
    ui->srcEqTable->selectAll();
}

EqPasteVarCountDialog::~EqPasteVarCountDialog() = default;

bool EqPasteVarCountDialog::isReplaced(const Tebik::TreeItem *band) const
{
    if (mCopyFilter == 0)
        return true;
    const bool special = band->childFlag(isSpecialTag, false);
    return mCopyFilter == 1 ? special : !special;
}

int EqPasteVarCountDialog::targetCount() const
{
    const Tebik::TreeItem *channel = mTarget->findItem(mTargetAddr);
    return channel ? channel->childCount(eqTag) : 0;
}

int EqPasteVarCountDialog::keptCount() const
{
    const Tebik::TreeItem *channel = mTarget->findItem(mTargetAddr);
    if (!channel)
        return 0;
    const QList<Tebik::TreeItem *> bands = channel->children(eqTag);
    return int(std::count_if(bands.cbegin(), bands.cend(), [this](const Tebik::TreeItem *band) {
        return !isReplaced(band);
    }));
}

void EqPasteVarCountDialog::onSourceSelectionChanged()
{
    const int n = int(selectedRows(ui->srcEqTable).size());
    const int count = targetCount();
    // Kept bands take up room that a replace cannot free, so they count against the maximum.
    const int kept = keptCount();
    // A replace must also leave the channel at its minimum band count.
    const int replacedCount = mCopyFilter == 0 ? std::min(n, mMaxCount) : kept + n;
    // With a maximum of 10 and 8 bands, 3 of them kept, 6 selected bands may replace, as 10 - 3 =
    // 7 leaves room and 3 + 6 = 9 is the new count, if the minimum allows it. Appending them is
    // refused, as only 10 - 8 = 2 fit.
    ui->replaceButton->setEnabled(n > 0 && mMaxCount - kept >= n && replacedCount >= mMinCount);
    // With nothing to take away, replacing would equal appending, so one button remains and is
    // called a paste.
    ui->replaceButton->setVisible(kept < count);
    ui->appendButton->setEnabled(n > 0 && mMaxCount - count >= n);
    ui->appendButton->setText(kept < count ? tr("Append EQs") : tr("Paste EQs"));
}

void EqPasteVarCountDialog::appendBand(const Tebik::TreeItem *source)
{
    // The old count is the new band's index: 4 bands grow to 5 and the new one is at 4. The
    // channel must grow before that address is written.
    const int index = targetCount();
    mTarget->setChildCount(mTargetAddr, eqTag, index + 1);
    const Tebik::TIAddr band = mTargetAddr.child(eqTag, index);
    writeBand(source, *mTarget, band);
    // writeBand does not carry this flag over, so it is set here to put the band in the filter's
    // class: true for 1, false for 2.
    if (mCopyFilter == 1 || mCopyFilter == 2)
        mTarget->setValue(band.child(isSpecialTag), mCopyFilter == 1);
}

void EqPasteVarCountDialog::appendSelected()
{
    for (const Tebik::TreeItem *source : bandsAt(mSourceModel, selectedRows(ui->srcEqTable)))
        appendBand(source);
}

void EqPasteVarCountDialog::append()
{
    if (!ui->appendButton->isEnabled())
        return;
    appendSelected();
    accept();
}

void EqPasteVarCountDialog::replace()
{
    if (!ui->replaceButton->isEnabled())
        return;
    if (mCopyFilter == 0) {
        Tebil::copyEqBands(bandsAt(mSourceModel, selectedRows(ui->srcEqTable)), *mTarget, mTargetAddr);
    } else {
        // Removing and appending take turns so that the count never leaves
        // the channel's limits on the way: the enabling rules only vouch for
        // the end result.
        Tebik::TreeItem *channel = mTarget->item(mTargetAddr);
        // Gathered before the loop, since bands appended there can fall in the same class and
        // would be removed again.
        QList<Tebik::TreeItem *> replaced;
        for (Tebik::TreeItem *band : channel->children(eqTag)) {
            if (isReplaced(band))
                replaced.append(band);
        }
        const QList<Tebik::TreeItem *> sources = bandsAt(mSourceModel, selectedRows(ui->srcEqTable));
        int next = 0;
        // With limits 2 and 3, three bands to remove and two to add, the count runs 3, 2, 3, 2, 3,
        // 2. It is read afresh on each pass because both branches change it.
        while (!replaced.isEmpty() || next < sources.size()) {
            const int count = targetCount();
            if (!replaced.isEmpty() && count > mMinCount)
                channel->removeChild(replaced.takeFirst());
            else if (next < sources.size() && count < mMaxCount)
                appendBand(sources.at(next++));
            else
                break;
        }
    }
    accept();
}

} // namespace Sui
} // namespace Zuv
