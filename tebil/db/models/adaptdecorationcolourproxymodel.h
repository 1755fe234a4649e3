#pragma once

#include <QIdentityProxyModel>

namespace Tebil {

/*!
 * Shows a persistent-objects model with each object's own icon, in one icon
 * variant, as the decoration of one column. Everything else passes through.
 */
class AdaptDecorationColourProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    AdaptDecorationColourProxyModel(QAbstractItemModel *source, int iconVariant, int column,
                                    QObject *parent = nullptr);
    ~AdaptDecorationColourProxyModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int mIconVariant;
    int mColumn;
};

} // namespace Tebil
