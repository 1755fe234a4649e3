/*
 * Replaces the decoration of one column by the icon of the persistent object behind the row, and
 * hands all other columns and roles through unchanged.
 */
#include "tebil/db/models/adaptdecorationcolourproxymodel.h"

#include "tebil/db/persistence/abstractpersistentobject.h"

namespace Tebil {

AdaptDecorationColourProxyModel::AdaptDecorationColourProxyModel(QAbstractItemModel *source,
                                                                 int iconVariant, int column,
                                                                 QObject *parent)
    : QIdentityProxyModel(parent)
    , mIconVariant(iconVariant)
    , mColumn(column)
{
    setSourceModel(source);
}

AdaptDecorationColourProxyModel::~AdaptDecorationColourProxyModel() = default;

QVariant AdaptDecorationColourProxyModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != mColumn || role != Qt::DecorationRole)
        return QIdentityProxyModel::data(index, role);
    // The source has to supply its object pointer under this role.
    const auto *object = QIdentityProxyModel::data(index, Qt::UserRole + 1)
                             .value<AbstractPersistentObject *>();
    // A row without an object shows no decoration, not the one of the source.
    if (!object)
        return QVariant();
    return QVariant::fromValue(object->icon(mIconVariant));
}

} // namespace Tebil
