/*
 * Keeps a sorted list of the distinct input types found in a preset and edits it in place. The
 * preset's change signals lead to reload(), for value and structure changes only after a check of
 * the address. reload() collects the types in use, drops rows that lost their last input and then
 * inserts missing types. Between calls mInputTypes is ascending and free of duplicates, which the
 * binary search relies on.
 */
#include "tebil/designer/editinputselectormodel.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"

#include <algorithm>
#include <utility>

namespace {

// One pattern serves both to collect the values and to recognise a changed address, so the two
// cannot drift apart.
const Tebik::TIBAList &inputTypePattern()
{
    static const Tebik::TIBAList pattern{QStringLiteral("device"), QStringLiteral("input"), Tebik::TIBA::Wildcard{},
                                         QStringLiteral("inputtype")};
    return pattern;
}

} // namespace

EditInputSelectorModel::EditInputSelectorModel(Tebik::DPreset *preset, QObject *parent)
    : QAbstractListModel(parent)
    , mPreset(preset)
{
    connect(mPreset, &Tebik::DPreset::presetChanged, this, &EditInputSelectorModel::reload);
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &EditInputSelectorModel::onValueChanged);
    connect(mPreset, &Tebik::DPreset::structureChanged, this,
            [this](const Tebik::TIAddr &parent) { onStructureChanged(parent); });
    reload();
}

int EditInputSelectorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mInputTypes.size();
}

QVariant EditInputSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int type = mInputTypes.at(index.row());
    if (role == Qt::DisplayRole)
        return Tebik::inputSelectionNames.value(type);
    if (role == Qt::UserRole)
        return type;
    return QVariant();
}

void EditInputSelectorModel::reload()
{
    QList<int> types;
    for (const QVariant &value : Tebik::valuesUnder(*mPreset, inputTypePattern()))
        types.append(Tebil::enumValueOf(value));
    std::sort(types.begin(), types.end());

    // The row advances only when nothing was removed, because a removal moves the next type into
    // the same row.
    for (int row = 0; row < mInputTypes.size();) {
        if (types.contains(mInputTypes.at(row))) {
            ++row;
            continue;
        }
        beginRemoveRows(QModelIndex(), row, row);
        mInputTypes.removeAt(row);
        endRemoveRows();
    }
    // Several inputs may share a type. With rows {2} and types {1, 2, 2}, 1 goes in at row 0 and
    // both 2s are found present.
    for (int type : std::as_const(types)) {
        const auto position = std::lower_bound(mInputTypes.begin(), mInputTypes.end(), type);
        if (position != mInputTypes.end() && *position == type)
            continue;
        const int row = int(position - mInputTypes.begin());
        beginInsertRows(QModelIndex(), row, row);
        mInputTypes.insert(row, type);
        endInsertRows();
    }
}

void EditInputSelectorModel::onValueChanged(const Tebik::TIAddr &addr)
{
    if (inputTypePattern().matches(addr))
        reload();
}

void EditInputSelectorModel::onStructureChanged(const Tebik::TIAddr &parent)
{
    if (parent == Tebik::TIAddr{QStringLiteral("device")})
        reload();
}
