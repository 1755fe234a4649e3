#pragma once

#include "tebil/db/abstractpersistentobject.h"

#include "tebik/dsp/point.h"

#include <QList>
#include <QPair>
#include <QRectF>

namespace Tebil {

class ListenerObjectsModel;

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

    int objectType();
    virtual WeightedPoints weightedPoints();
    virtual QList<QSqlRecord> geometryRecords();
    virtual QRectF boundingRect();
    virtual bool isValid();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
};

//! A single listening position.
class ListenerPosition : public ListenerObject
{
    Q_OBJECT

public:
    ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record);

    //! Its position with weight 1.
    WeightedPoints weightedPoints() override;
    QList<QSqlRecord> geometryRecords() override;
    //! 0.1 m square at the position.
    QRectF boundingRect() override;
    bool isValid() override;
};

/*!
 * An audience area: a listener object whose shape is held in one or two
 * rows of "listener_object_geometry" (vertex 0, and for trapezia and
 * annular sectors vertex 1). The shapes derive from it.
 */
class ListenerAreaObject : public ListenerObject
{
    Q_OBJECT

public:
    ListenerAreaObject(ListenerObjectsModel *model, const QSqlRecord &record);

    //! The shape's geometry rows, row 0 first; a missing row is an empty record.
    QList<QSqlRecord> geometryRecords() override;
    //! False when a geometry row is missing.
    bool hasCompleteGeometry();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;

private:
    //! The prefixes of the shape's geometry rows, row 0 first.
    QStringList geometryPrefixes();
    QString geometryColumns(int row);
};

} // namespace Tebil
