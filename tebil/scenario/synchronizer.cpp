#include "tebil/scenario/synchronizer.h"

#include "tebil/db/persistence/abstractpersistentobject.h"

#include <QAbstractItemModel>

namespace Tebil {

namespace {

constexpr int ObjectRole = Qt::UserRole + 1;

} // namespace

Synchronizer::Map::~Map() = default;

Synchronizer::Synchronizer(QAbstractItemModel *model, QObject *parent)
    : QObject(parent)
    , mModel(model)
{
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &Synchronizer::onRowsInserted);
    connect(model, &QAbstractItemModel::modelReset, this, &Synchronizer::onModelReset);
}

Synchronizer::~Synchronizer()
{
    // A map whose last owner this is goes with its items; an item that takes
    // a watched object along makes it report here, and finds no map to walk.
    std::vector<std::shared_ptr<Map>> gone;
    gone.swap(mMaps);
}

void Synchronizer::deleteChildrenOf(QObject *owner)
{
    if (!owner)
        return;
    // A map that a synchronizer alone holds goes with its items here, while the owner is whole;
    // an item going may take other objects along, so each synchronizer is looked at again.
    QList<QPointer<Synchronizer>> own;
    for (Synchronizer *synchronizer : owner->findChildren<Synchronizer *>(QString(), Qt::FindDirectChildrenOnly))
        own.append(synchronizer);
    for (const QPointer<Synchronizer> &synchronizer : qAsConst(own))
        delete synchronizer.data();
}

void Synchronizer::attach(const std::shared_ptr<Map> &map)
{
    if (!map)
        return;
    fill(*map);
    mMaps.push_back(map);
}

void Synchronizer::fill(Map &map)
{
    map.clear();
    bool taken = false;
    // The count is read again after every row: adding an item may let the model grow.
    for (int row = 0; mModel && row < mModel->rowCount(); ++row) {
        QObject *object = objectAtRow(row);
        if (object && map.add(object)) {
            watch(object);
            taken = true;
        }
    }
    map.refresh(taken);
}

QObject *Synchronizer::objectAtRow(int row) const
{
    if (!mModel)
        return nullptr;
    const QVariant value = mModel->data(mModel->index(row, 0), ObjectRole);
    // A value that is no object pointer converts to null.
    return value.value<QObject *>();
}

void Synchronizer::watch(QObject *object)
{
    connect(object, &QObject::destroyed, this, &Synchronizer::onObjectDestroyed, Qt::UniqueConnection);
    if (auto *persistent = qobject_cast<AbstractPersistentObject *>(object))
        connect(persistent, &AbstractPersistentObject::somethingChanged, this, &Synchronizer::onObjectChanged,
                Qt::UniqueConnection);
}

void Synchronizer::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    for (const auto &map : mMaps) {
        bool taken = false;
        for (int row = first; row <= last; ++row) {
            QObject *object = objectAtRow(row);
            if (object && map->add(object)) {
                watch(object);
                taken = true;
            }
        }
        if (taken)
            map->refresh(false);
    }
}

void Synchronizer::onModelReset()
{
    for (const auto &map : mMaps)
        fill(*map);
}

void Synchronizer::onObjectChanged(const QString &column)
{
    QObject *object = qobject_cast<AbstractPersistentObject *>(sender());
    if (!object)
        return;
    for (const auto &map : mMaps)
        map->update(object, column);
}

void Synchronizer::onObjectDestroyed(QObject *object)
{
    for (const auto &map : mMaps) {
        disconnect(object, nullptr, this, nullptr);
        map->remove(object);
        map->refresh(true);
    }
}

} // namespace Tebil
