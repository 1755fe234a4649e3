#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QModelIndex;

namespace Tebil {

/*!
 * Keeps collections of view items (one plot item per scenario object) in
 * step with a model of persistent objects. Each view attaches its maps; the
 * synchronizer tells every map which objects appear, change and go away.
 * Rows removed from the model are not watched: an object leaves the maps when
 * it is destroyed, which the persistent-object models do on removal.
 *
 * A view ends its maps in its own destructor, before any of its members or
 * bases go: first its synchronizers (deleteChildrenOf), so that no model
 * reaches a map any more, then it clears each map. So an item is destroyed
 * only once out of its map (remove() takes it out first; clear() takes every
 * item out before any goes, and the map is then found empty), and while the
 * view is whole but for what its destructor ended before (a mode, a hover):
 * an item's destructor may touch the view (its members, its virtual
 * functions, its other maps, full or already empty) and its own map, but
 * must not add to a map, nor count on a synchronizer, which may have gone.
 */
class Synchronizer : public QObject
{
    Q_OBJECT

public:
    //! One participant: a collection of items keyed by object.
    class Map
    {
    public:
        //! Takes the object when it is of the map's kind; whether it was taken.
        virtual bool add(QObject *object) = 0;
        //! The pointer may belong to an object being destroyed: it serves only as a key.
        virtual void remove(QObject *object) = 0;
        virtual void clear() = 0;
        virtual void update(QObject *object, const QString &column) = 0;
        //! A batch of additions or removals is complete.
        virtual void refresh(bool force) = 0;
        virtual ~Map();
    };

    //! Watches the model's inserted rows and resets; the model is not owned.
    explicit Synchronizer(QAbstractItemModel *model, QObject *parent = nullptr);
    ~Synchronizer() override;

    //! Fills the map from the model's current rows and keeps it in step from now on.
    void attach(const std::shared_ptr<Map> &map);

    //! Deletes the synchronizers among the owner's children: what a view does first in its destructor.
    static void deleteChildrenOf(QObject *owner);

private:
    void fill(Map &map);
    QObject *objectAtRow(int row) const;
    void watch(QObject *object);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onModelReset();
    void onObjectChanged(const QString &column);
    void onObjectDestroyed(QObject *object);

    QPointer<QAbstractItemModel> mModel;
    std::vector<std::shared_ptr<Map>> mMaps;
};

/*!
 * The base of every map: an ordered map from objects of type T to their
 * items, redrawn after each batch unless redraws are held.
 */
template <class T, class Item>
class SynchronizedMap : public Synchronizer::Map
{
public:
    ~SynchronizedMap() override { SynchronizedMap::clear(); }

    bool add(QObject *object) override
    {
        T *typed = qobject_cast<T *>(object);
        if (!typed)
            return false;
        std::shared_ptr<Item> item(createItem(typed));
        updateItem(typed, item.get());
        items[typed] = std::move(item);
        return true;
    }

    void remove(QObject *object) override
    {
        // Never cast: the object may be half destroyed; its address still finds the entry.
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (static_cast<QObject *>(it->first) == object) {
                // Out of the map before it goes: an item's destructor may tell
                // the view, which walks the map.
                const std::shared_ptr<Item> item = std::move(it->second);
                items.erase(it);
                return;
            }
        }
    }

    //! The items leave the map first and go afterwards, so whatever their destructors reach finds it empty.
    void clear() override
    {
        std::map<T *, std::shared_ptr<Item>> gone;
        gone.swap(items);
    }

    void update(QObject *object, const QString &column) override
    {
        T *typed = qobject_cast<T *>(object);
        if (!typed)
            return;
        const auto it = items.find(typed);
        if (it != items.end())
            onObjectChanged(typed, it->second.get(), column);
    }

    void refresh(bool force) override
    {
        if (!holdRedraw || force)
            redraw();
    }

    virtual Item *createItem(T *object) = 0;
    virtual void updateItem(T *object, Item *item) = 0;
    virtual void redraw() = 0;
    virtual bool isRelevantChange(const QString &column)
    {
        Q_UNUSED(column)
        return true;
    }
    virtual void onObjectChanged(T *object, Item *item, const QString &column)
    {
        if (!isRelevantChange(column))
            return;
        updateItem(object, item);
        if (!holdRedraw)
            redraw();
    }

    //! Every item follows its object again, in key order; then one redraw unless redraws are held.
    void updateAll()
    {
        for (auto &entry : items)
            updateItem(entry.first, entry.second.get());
        if (!holdRedraw)
            redraw();
    }

    bool holdRedraw = false;

protected:
    std::map<T *, std::shared_ptr<Item>> items;
};

} // namespace Tebil
