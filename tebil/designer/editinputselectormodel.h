#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractListModel>
#include <QList>

namespace Tebik {
class DPreset;
} // namespace Tebik

/*!
 * The input types that the inputs of a developer preset use, one row per
 * type in ascending order. Rows come and go one at a time as the inputs
 * change, never through a reset, so a view keeps its current row.
 */
class EditInputSelectorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    //! The preset is not owned and must outlive the model.
    explicit EditInputSelectorModel(Tebik::DPreset *preset, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display: the input type's name; Qt::UserRole: its number.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void reload();

private:
    void onValueChanged(const Tebik::TIAddr &addr);
    void onStructureChanged(const Tebik::TIAddr &parent);

    Tebik::DPreset *mPreset;
    QList<int> mInputTypes;
};
