#pragma once

// Copying the EQs of a channel of a developer preset to other channels of
// the same kind (outputs to outputs, inputs to inputs): all of them, only
// the special (room) EQs or only the regular (master) EQs.

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractListModel>
#include <QList>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

//! Which EQs a copy covers: all, those whose "is-special" is true, or the others.
namespace EqCopyMode {
constexpr int all = 0;
constexpr int special = 1;
constexpr int regular = 2;
} // namespace EqCopyMode

/*!
 * The EQs of the channel at \a target become those of the channel at
 * \a source: in mode 0 all of them (also when the source has none), in
 * mode 1 or 2 only the special or only the regular ones, appended after the
 * target's kept EQs. An EQ without "is-special" counts as regular. Throws
 * the preset's ChildNotFoundError for a missing target.
 */
void copyEqsToSibling(Tebik::DPreset *preset, const Tebik::TIAddr &source, const Tebik::TIAddr &target, int mode);

/*!
 * The other channels of the kind of a source channel, one row each in
 * ascending order, never the source itself. A channel without room for the
 * copied EQs cannot be selected.
 */
class SiblingListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    SiblingListModel(Tebik::DPreset *preset, const Tebik::TIAddr &source, int mode, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display: the channel's name; tool tip: why it cannot be chosen; Qt::UserRole: its channel index.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool hasEnoughFreeEqs(int row) const;
    const QList<Tebik::TIAddr> &siblings() const { return mSiblings; }
    int neededEqs() const { return mNeededEqs; }

private:
    Tebik::DPreset *mPreset;
    int mMode;
    QList<Tebik::TIAddr> mSiblings;
    int mNeededEqs = 0;
};
