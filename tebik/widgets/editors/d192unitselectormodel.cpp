/*
 * Serves a list of units, fixed at construction, as a flat read-only model: a row is a position in
 * that list, and data() turns it into translated text, a tool tip or the unit itself. The text
 * functions are static, so a caller can name a unit without having a model.
 */
#include "tebik/widgets/editors/d192unitselectormodel.h"

namespace Tebik {

D192UnitSelectorModel::D192UnitSelectorModel(const QList<Unit> &units, QObject *parent)
    : QAbstractListModel(parent)
    , mUnits(units)
{
}

QList<D192UnitSelectorModel::Unit> D192UnitSelectorModel::allUnits()
{
    return {Ms, Mm, M, Ft, SamplesCurrent, Samples192};
}

QString D192UnitSelectorModel::unitText(Unit unit)
{
    switch (unit) {
    case Ms: return tr("ms");
    case Mm: return tr("mm");
    case M: return tr("m");
    case Ft: return tr("ft");
    case SamplesCurrent: return tr("smp");
    case Samples192: return tr("i.u. (1/192 ms)");
    }
    return QString();
}

QString D192UnitSelectorModel::unitToolTip(Unit unit)
{
    switch (unit) {
    case Ms: return tr("milliseconds");
    case Mm: return tr("millimetres");
    case M: return tr("metres");
    case Ft: return tr("feet");
    case SamplesCurrent: return tr("samples");
    case Samples192: return tr("internal unit (1/192 ms)");
    }
    return QString();
}

int D192UnitSelectorModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : mUnits.size();
}

QVariant D192UnitSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mUnits.size())
        return QVariant();
    const Unit unit = mUnits.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return unitText(unit);
    case Qt::ToolTipRole: return unitToolTip(unit);
    // Callers read the unit here rather than from the row number, which differs from the
    // enumeration once a list leaves units out.
    case Qt::UserRole: return QVariant::fromValue(unit);
    default: return QVariant();
    }
}

} // namespace Tebik
