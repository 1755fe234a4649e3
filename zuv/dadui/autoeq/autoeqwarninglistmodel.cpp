/*
 * Keeps a copy of one automatic EQ's warnings and answers the views from that copy. A new object
 * and a change of its "calc.warnings" column both lead to reload(), which swaps the copy inside a
 * model reset, so row count and texts agree between resets.
 */
#include "zuv/dadui/autoeq/autoeqwarninglistmodel.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/widgets/style/globalstyleparams.h"

namespace Zuv::Dad {

AutoEqWarningListModel::AutoEqWarningListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

AutoEqWarningListModel::~AutoEqWarningListModel() = default;

void AutoEqWarningListModel::setObject(Tebil::AutoEqObject *object)
{
    // Without this the previous object would go on triggering reloads for a list that no longer
    // shows it.
    disconnect(mObjectConnection);
    mObjectConnection = QMetaObject::Connection();
    mObject = object;
    reload();
    if (object)
        mObjectConnection = connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                    &AutoEqWarningListModel::onObjectChanged);
}

void AutoEqWarningListModel::onObjectChanged(const QString &column)
{
    if (column == QLatin1String("calc.warnings"))
        reload();
}

void AutoEqWarningListModel::reload()
{
    beginResetModel();
    mWarnings = currentWarnings();
    endResetModel();
}

QStringList AutoEqWarningListModel::currentWarnings() const
{
    // The pointer clears itself when the object is deleted, so a later reload gives an empty list.
    return mObject ? mObject->warnings() : QStringList();
}

int AutoEqWarningListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of the rows, and those have no children.
    return parent.isValid() ? 0 : int(mWarnings.size());
}

QVariant AutoEqWarningListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mWarnings.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return mWarnings.at(index.row()).toHtmlEscaped();
    if (role == Qt::DecorationRole) {
        if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
            return style->icon(QStringLiteral("warning"), 1);
    }
    return QVariant();
}

} // namespace Zuv::Dad
