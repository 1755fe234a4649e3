#pragma once

#include "tebil/db/abstractpersistentobject.h"

#include "tebik/dsp/point.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QVector3D>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace Tebil {

class ListenerObjectsModel;
class ObjectActions;

//! Points of a listener object with their weights; the weights of one object add up to 1.
using WeightedPoints = QList<QPair<Tebik::Point, double>>;

/*!
 * A place where the scenario is listened to: a row of "listener_object".
 * Positions, audience areas and averaging groups derive from it; the
 * simulation takes each as weighted points.
 */
class ListenerObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    //! The values of column object_type (a Dad::ListenerObjectType).
    enum Type {
        Position = 0,
        RectangleArea = 1,
        TrapeziumArea = 2,
        RightTrapeziumArea = 3,
        SectorArea = 4,
        AnnularSectorArea = 5,
        Average = 6,
    };

    ListenerObject(ListenerObjectsModel *model, const QSqlRecord &record);

    //! The columns of a row a file of the version holds, in field order.
    static QStringList columnsForFileVersion(int fileVersion);

    ListenerObjectsModel *listenerModel() const;
    int objectType();
    QVector3D position();
    QColor colour();
    void setColour(const QColor &colour);
    bool isComputed();
    //! The object's actions for context menus; empty without the GUI side.
    QList<QAction *> actions() const;

    //! resolution in points per metre, for objects that cover a surface.
    virtual WeightedPoints weightedPoints(double resolution) = 0;
    virtual QList<QSqlRecord> geometryRecords() = 0;
    virtual QRectF boundingRect() = 0;
    virtual bool isValid();

Q_SIGNALS:
    //! A column of a member of an averaging group changed.
    void somethingChangedOnMember(const QString &field);

protected:
    ObjectActions *objectActions() const { return mActions; }

    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    //! Clamps the position into the plan's limits.
    void adjustValue(const QString &column, QVariant &value) override;

private:
    ObjectActions *mActions = nullptr;
};

//! A single listening position.
class ListenerPosition : public ListenerObject
{
    Q_OBJECT

public:
    ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record);

    //! Its position with weight 1.
    WeightedPoints weightedPoints(double resolution = 1.0) override;
    QList<QSqlRecord> geometryRecords() override;
    //! 0.1 m square at the position.
    QRectF boundingRect() override;
};

} // namespace Tebil
