#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/dsp/geometry/point.h"

#include <QColor>
#include <QFutureWatcher>
#include <QIcon>
#include <QLineF>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QVector3D>

QT_BEGIN_NAMESPACE
class QAction;
class QTimer;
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

/*!
 * A single listening position. It shows a marker in its colour and keeps the
 * broadband levels the simulation computes at its place ("calc.spl_total",
 * "calc.spl_aweighted", "calc.spl_cweighted"). It asks for them 10 ms after
 * it is inserted into an open scenario (its model tells it) and after a new
 * audio system; a move or a new audio system drops them at once and asks
 * again 10 ms after the last such change. A loaded position waits for the
 * audio system of the loaded scenario.
 */
class ListenerPosition : public ListenerObject
{
    Q_OBJECT

public:
    ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record);
    ~ListenerPosition() override;

    //! Whether the key is one of the levels the simulation computes here: shown, never stored.
    static bool isLevelKey(const QString &key);

    //! The marker icon, whatever the variant.
    QIcon icon(int variant) const override;

    //! Its position with weight 1.
    WeightedPoints weightedPoints(double resolution = 1.0) override;
    QList<QSqlRecord> geometryRecords() override;
    //! 0.1 m square at the position.
    QRectF boundingRect() override;

    double dirPhi();
    //! The line of the given length from the position in its direction.
    QLineF aimLine(double length);
    //! Whether the levels belong to the current position and audio system.
    bool hasValidLevels() const { return mLevelsValid; }

    //! Drops the levels and asks again once changes have settled.
    void invalidateLevels();
    void requestLevels();
    //! Redraws the marker in the colour, with the style's normal and active outlines.
    void updateIcon(const QColor &colour);

protected:
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    void valueSet(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;

private:
    QFutureWatcher<Dad::BroadbandResponse> *levelsWatcher();
    void onLevelsReady();
    void emitLevelKeys();

    QIcon mIcon;
    QTimer *mRefreshTimer = nullptr;
    QFutureWatcher<Dad::BroadbandResponse> *mLevelsWatcher = nullptr;
    Dad::BroadbandResponse mLevels;
    bool mLevelsValid = false;
};

} // namespace Tebil
