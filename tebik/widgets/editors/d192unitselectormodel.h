#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Tebik {

//! The units a delay in 1/192 ms can be shown in, one row per unit.
class D192UnitSelectorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Unit {
        Ms = 0,
        Mm = 1,
        M = 2,
        Ft = 3,
        SamplesCurrent = 4, //!< samples at the editor's sample rate
        Samples192 = 5,     //!< the internal unit, 1/192 ms
    };
    Q_ENUM(Unit)

    explicit D192UnitSelectorModel(const QList<Unit> &units, QObject *parent = nullptr);

    //! Every unit in enumeration order.
    static QList<Unit> allUnits();
    static QString unitText(Unit unit);
    static QString unitToolTip(Unit unit);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display text, tool tip, and the unit itself for Qt::UserRole.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Unit> mUnits;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::D192UnitSelectorModel::Unit)
