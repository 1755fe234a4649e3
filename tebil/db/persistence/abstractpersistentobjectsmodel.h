#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace Tebil {

class AbstractPersistentObject;
class ScenarioDbContext;

/*!
 * A table model over the rows of one scenario table, with one persistent
 * object per row. Reloads keep the objects of surviving rows and report row
 * insertions and removals instead of a reset.
 */
class AbstractPersistentObjectsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using ObjectDeleter = std::function<void(AbstractPersistentObject *)>;
    //! Owns one object; the deleter runs whenever the row leaves the model.
    using ObjectHandle = std::unique_ptr<AbstractPersistentObject, ObjectDeleter>;
    using InsertFunction = std::function<int(QSqlQuery &)>;
    using ObjectCallback = std::function<void(AbstractPersistentObject *)>;
    using IdCallback = std::function<void(int)>;

    explicit AbstractPersistentObjectsModel(ScenarioDbContext *context);
    ~AbstractPersistentObjectsModel() override;

    ScenarioDbContext *context() const { return mContext; }
    QSqlDatabase database() const;
    int scenarioFileVersion() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    AbstractPersistentObject *objectAt(int row) const;
    //! Every object that is a T, in row order.
    template <class T>
    QList<T *> objectsOf() const
    {
        QList<T *> objects;
        for (int row = 0; row < rowCount(); ++row) {
            if (T *object = qobject_cast<T *>(objectAt(row)))
                objects.append(object);
        }
        return objects;
    }
    int rowOfId(int id) const;
    int idAt(int row) const;

    //! Full load inside a model reset; throws Tebik::DbSelectFailed before anything changes.
    //! A row whose object cannot be made leaves the model empty and the exception passes.
    void loadAll();
    /*!
     * Incremental reload; throws Tebik::DbSelectFailed before anything changes.
     * Objects waiting in the change scheduler keep their unwritten values.
     */
    void reload();
    /*!
     * Inserts a row inside a transaction (after writing pending changes into
     * it) and reloads. Returns the new id, or -1 when anything failed; never
     * throws for database errors.
     */
    int addObject(const InsertFunction &insert, const ObjectCallback &onObject = {},
                  const IdCallback &onId = {});

    virtual QString tableName() const = 0;
    virtual QStringList columnList() const = 0;

    //! The deleter every model uses: deleteLater, and the object counts as removed.
    static ObjectDeleter defaultDeleter();
    static ObjectHandle makeHandle(AbstractPersistentObject *object);

Q_SIGNALS:
    void objectChanged(int row, const QString &field);
    void objectAboutToBeRemoved(Tebil::AbstractPersistentObject *obj);

protected:
    virtual ObjectHandle createObjectFromRecord(const QSqlRecord &row) = 0;
    virtual void objectsLoaded();
    /*!
     * The columns each object is made with; the model's own by default. A
     * model whose objects read a longer row names it here, so that a load
     * reads every row whole in one query instead of one query an object.
     */
    virtual QStringList objectColumns() const;

private:
    //! Every row in id order, with the objects' columns where the table has them all.
    QSqlQuery selectObjectRows() const;
    ObjectHandle adoptObject(const QSqlRecord &row);
    int insertRowsFromRecords(const std::vector<QSqlRecord> &records, int row, int first, int count);

    ScenarioDbContext *const mContext;
    std::vector<ObjectHandle> mRows;
};

} // namespace Tebil
