/*
 * Feeds two read-only lists, each from its own list filled inside a model reset, so that views
 * drop their old indexes. The filter sets are taken over once per call from a description; the
 * warnings follow one device by signal and are read again when it reports a change. Both models
 * answer nothing for a row outside their list.
 */
#include "zuv/dad/deviceeditor/deviceeditormodels.h"

#include "tebil/scenario/devices/devicestatusmodel.h"

namespace Zuv::Dad {

FiltersetSelectorModel::FiltersetSelectorModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FiltersetSelectorModel::setSystemDescription(const Tebil::SpeakerSystemDescription &description)
{
    beginResetModel();
    mFiltersets.clear();
    const QList<Tebil::FilterSet> all = description.filtersets();
    for (const Tebil::FilterSet &set : all) {
        // Skipped entries take no row, so a row number is not an index into the description's own
        // list.
        if (!set.id.isEmpty())
            mFiltersets << set;
    }
    endResetModel();
}

int FiltersetSelectorModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : mFiltersets.size();
}

QVariant FiltersetSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mFiltersets.size())
        return {};
    const Tebil::FilterSet &set = mFiltersets.at(index.row());
    if (role == Qt::DisplayRole)
        return set.name.isEmpty() ? QStringLiteral("?") : set.name;
    if (role == Qt::UserRole)
        return set.id;
    return {};
}

DeviceWarningListModel::DeviceWarningListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeviceWarningListModel::setObject(Tebil::DeviceObject *object)
{
    // Without this the former device would go on triggering reloads.
    disconnect(mConnection);
    mObject = object;
    // Runs for null too, which empties the list.
    reload();
    if (object) {
        mConnection = connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                              [this](const QString &column) {
                                  if (column == QLatin1String("calc.warnings"))
                                      reload();
                              });
    }
}

void DeviceWarningListModel::reload()
{
    beginResetModel();
    // The QPointer turns null when the device is destroyed, so a later reload gives no rows.
    mDiagnostics = mObject ? mObject->diagnostics() : QList<Tebil::DeviceDiagnostic>();
    endResetModel();
}

int DeviceWarningListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mDiagnostics.size();
}

QVariant DeviceWarningListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mDiagnostics.size())
        return {};
    const Tebil::DeviceDiagnostic &diagnostic = mDiagnostics.at(index.row());
    if (role == Qt::DisplayRole)
        return diagnostic.text;
    if (role == Qt::DecorationRole)
        return Tebil::DeviceStatusModel::statusIcon(diagnostic.level);
    return {};
}

} // namespace Zuv::Dad
