/*
 * Replaces one channel's EQs of a chosen kind with clones of another channel's, and lists the
 * channels such a copy can go to. The list model gathers the sibling addresses and the number of
 * EQs to copy once, in its constructor, but looks up a sibling's free room in the preset whenever
 * its tool tip or flags are asked for. Both halves sort EQs with the same helper, so the kind the
 * model counts as kept is the kind the copy leaves in place.
 */
#include "tebil/designer/siblingeqcopy.h"

#include "tebil/devpresets/outputlayout.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

const QString kSiblingEq = QStringLiteral("eq");

bool isSpecialEq(const Tebik::TreeItem *eq)
{
    return eq->childFlag(QStringLiteral("is-special"), false);
}

//! The channel's EQs that a copy in the mode covers.
int coveredEqCount(const Tebik::TreeItem *channel, int mode)
{
    // A channel that was not found counts as having no EQs, so a model whose source is missing
    // needs no room.
    if (!channel)
        return 0;
    int count = 0;
    for (const Tebik::TreeItem *eq : channel->children(kSiblingEq)) {
        // With special the right side is true and the flagged EQs match; with regular it is false
        // and the unflagged ones do.
        if (mode == EqCopyMode::all || isSpecialEq(eq) == (mode == EqCopyMode::special))
            ++count;
    }
    return count;
}

} // namespace

void copyEqsToSibling(Tebik::DPreset *preset, const Tebik::TIAddr &source, const Tebik::TIAddr &target, int mode)
{
    // Resolved before anything is cloned or removed, so a missing target throws while the preset
    // is still unchanged.
    Tebik::TreeItem *targetItem = preset->item(target);
    const bool wanted = mode == EqCopyMode::special;
    // The copies are taken before the target changes, so that nothing the copy removes is read.
    std::vector<std::unique_ptr<Tebik::TreeItem>> copies;
    for (const Tebik::TreeItem *eq : preset->items(Tebik::TIBAList{source, kSiblingEq, Tebik::TIBA::Wildcard{}})) {
        if (mode == EqCopyMode::all || isSpecialEq(eq) == wanted)
            copies.emplace_back(eq->clone());
    }

    if (mode == EqCopyMode::all) {
        targetItem->setChildCount(kSiblingEq, 0);
    } else {
        for (Tebik::TreeItem *eq : targetItem->children(kSiblingEq)) {
            if (isSpecialEq(eq) == wanted)
                targetItem->removeChild(eq);
        }
    }
    // Ownership passes to the target item, in source order. With special, a target holding special
    // A and regular B that receives X and Y ends as B, X, Y.
    for (std::unique_ptr<Tebik::TreeItem> &copy : copies)
        targetItem->appendChild(copy.release());
}

SiblingListModel::SiblingListModel(Tebik::DPreset *preset, const Tebik::TIAddr &source, int mode, QObject *parent)
    : QAbstractListModel(parent)
    , mPreset(preset)
    , mMode(mode)
{
    // An empty address has no last element to read; the model then stays without rows.
    if (source.isEmpty())
        return;
    const int own = source.last().index;
    const int channels = mPreset->childCount(source.parent(), source.last().tag);
    for (int i = 0; i < channels; ++i) {
        // Rows and channel indices part here: source 1 of 4 channels gives rows 0, 1, 2 for
        // channels 0, 2, 3.
        if (i != own)
            mSiblings.append(source.withLastIndex(i));
    }
    mNeededEqs = coveredEqCount(mPreset->findItem(source), mode);
}

int SiblingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mSiblings.size();
}

bool SiblingListModel::hasEnoughFreeEqs(int row) const
{
    // This copy clears the sibling's EQs first, so no kept EQ takes up room.
    if (mMode == EqCopyMode::all)
        return true;
    const Tebik::TreeItem *sibling = mPreset->findItem(mSiblings.value(row));
    if (!sibling)
        return false;
    const int max = sibling->description()->childSpec(kSiblingEq).maxElements;
    // What stays in the sibling is the other kind of EQ.
    const int kept = coveredEqCount(sibling, mMode == EqCopyMode::special ? EqCopyMode::regular : EqCopyMode::special);
    // With a maximum of 10 and 6 kept EQs, 4 copied ones still fit and 5 do not.
    return max >= kept + mNeededEqs;
}

QVariant SiblingListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Tebik::TIAddr &sibling = mSiblings.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Tebil::channelName(*mPreset, sibling);
    case Qt::ToolTipRole:
        return hasEnoughFreeEqs(index.row())
                   ? QString()
                   : QCoreApplication::translate("SiblingListModel", "Channel doesn't have enough free EQs");
    case Qt::UserRole:
        return sibling.last().index;
    default:
        return QVariant();
    }
}

Qt::ItemFlags SiblingListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    if (index.isValid() && !hasEnoughFreeEqs(index.row()))
        result &= ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return result;
}
