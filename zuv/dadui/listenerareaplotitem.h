#pragma once

#include "zuv/dad/progresswatcher.h"
#include "zuv/dadui/scenarioplotitem.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QVector3D>
#include <QVector>

#include <qwt_interval.h>

#include <memory>

class QTimer;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtSymbol;

namespace Tebik {
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {
class BeamsteeringArray;
class ListenerAreaObject;
class Simulation;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class MappingData;
class PlotItemLabel;

/*!
 * An audience area in plan: outline, name label, direction marker at its
 * reference point, edit handles, and a sound-pressure raster over a grid
 * inside the area, computed coarse to fine and drawn level by level. Any
 * change of the area or of what the levels depend on hides the raster and
 * starts again 10 ms after the last change. The kinds differ in where the
 * levels come from.
 */
class ListenerAreaPlotItem : public QObject, public ScenarioPlotItem
{
    Q_OBJECT

public:
    //! Pixels from the first handle point to the rotation handle, at every zoom.
    static constexpr double RotationHandleDistance = 22.0;
    static constexpr int HandleSize = 11;
    static constexpr int RemapDelayMs = 10;
    /*!
     * Levels that arrive within this interval, from any area of the view,
     * are drawn by one replot: a large venue delivers dozens a second.
     */
    static constexpr int LevelReplotMs = 40;

    ListenerAreaPlotItem(QObject *area, QwtPlot *plot);
    //! Waits for a running computation to end, so that it never outlives the item.
    ~ListenerAreaPlotItem() override;

    //! One level in dB per point, in order, computed in the background.
    virtual QFuture<double> computeLevels(const QVector<QVector3D> &points) = 0;
    //! Whether there are levels to map now; while there are none the area shows no raster.
    virtual bool mapsLevels() const { return true; }

    //! Follows the area: outline, label, raster rectangle, stacking, style, and a new map.
    void update();
    //! What the levels depend on changed: hides the raster and maps again shortly.
    void scheduleRemap();
    /*!
     * Cancels the map under way or queued and schedules none. A view about to
     * delete its items stops them all first (deleteAreaItems): otherwise each
     * deletion lets the next queued level of another item start, only for
     * that to be waited for.
     */
    void stopMapping();
    //! The colour range of the raster.
    void setSplInterval(const QwtInterval &interval);
    //! Bilinear when on, else nearest neighbour.
    void setInterpolation(bool on);
    std::shared_ptr<ProgressWatcherScheduled> progressWatcher() const { return mProgress; }
    //! The style of audienceOutlinePens; 0 in the plan view.
    int outlineStyle() const { return mOutlineStyle; }
    void setOutlineStyle(int style) { mOutlineStyle = style; }

    void setHandlesVisible(bool on) override;
    void setActiveHandle(int index) override;
    //! On the outline: a point deep inside a large area does not hit it.
    bool contains(const QPointF &point) const override;
    HandleHit handleAt(const QPointF &point) const override;
    double z() const override;
    QList<QAction *> contextMenuActions() const override;
    void scaleChanged() override;
    QObject *object() const override;
    void updateAppearance() override;

    Tebil::ListenerAreaObject *area() const;
    const QPainterPath &path() const { return mPath; }
    const MappingData &mappingData() const { return *mMappingData; }
    bool isRasterVisible() const;
    bool isMapPending() const;
    int levelsLeft() const { return mLevelsLeft; }
    //! Of the level computed last: which points were sent.
    const QVector<bool> &mask() const { return mMask; }
    const QFutureWatcher<double> &watcher() const { return *mWatcher; }
    PlotItemLabel *label() const { return mLabel; }
    QwtPlotMarker *positionMarker() const { return mPositionMarker; }
    const QList<QwtPlotMarker *> &handles() const { return mHandles; }
    QwtPlotCurve *rotationLine() const { return mRotationLine; }
    //! The stacking value of the raster.
    double rasterZ() const;

private:
    class InternalItem;

    void startComputation();
    void launchLevel();
    void onLevelFinished();
    void restyle();
    void placeRotationHandle(const QPointF &anchor);
    void rebuildHandleSymbols();
    QwtSymbol *directionArrow() const;
    void cancelMapping();
    //! Cancels the watched job, taking it out of the maps' queue when it still waits there.
    void cancelJob();

    QPainterPath mPath;
    MappingData *mMappingData;
    PlotItemLabel *const mLabel;
    QwtPlotMarker *const mPositionMarker;
    InternalItem *const mRasterItem;
    QList<QwtPlotMarker *> mHandles;
    QwtPlotCurve *const mRotationLine;
    int mLevelsLeft = 0;
    QFutureWatcher<double> *const mWatcher;
    std::shared_ptr<ProgressWatcherScheduled> mProgress;
    QVector<bool> mMask;
    int mOutlineStyle = 0;
    QPointer<Tebil::ListenerAreaObject> mArea;
    int mActiveHandle = -1;
    QTimer *const mMapTimer;
};

//! The plan view's kind: levels from the scenario's simulation in its current band.
class ListenerAreaPlotItemScenario : public ListenerAreaPlotItem
{
    Q_OBJECT

public:
    ListenerAreaPlotItemScenario(QObject *area, Tebil::Simulation *simulation, Tebik::SqlSingeltonTable *settings,
                                 QwtPlot *plot);

    QFuture<double> computeLevels(const QVector<QVector3D> &points) override;
    //! Only while the simulation is on: switched off it gives the lowest level everywhere, which a raster
    //! would show as a result.
    bool mapsLevels() const override;

private:
    void applyInterpolationMode();

    QPointer<Tebil::Simulation> mSimulation;
    QPointer<Tebik::SqlSingeltonTable> mSettings;
};

/*!
 * The beam-steering top view's kind: levels of a beam-steering array for a
 * list of frequencies, relative to the array's own reference level.
 */
class ListenerAreaPlotItemBsa : public ListenerAreaPlotItem
{
    Q_OBJECT

public:
    using ListenerAreaPlotItem::ListenerAreaPlotItem;

    void setFrequencies(const QList<double> &frequencies);
    void setArray(const std::shared_ptr<const Tebil::BeamsteeringArray> &array);

    //! Without array or frequencies a job that is already cancelled: nothing is shown.
    QFuture<double> computeLevels(const QVector<QVector3D> &points) override;

private:
    QList<double> mFrequencies;
    std::shared_ptr<const Tebil::BeamsteeringArray> mArray;
};

//! Deletes every area item of a view's map, each map stopped before any item goes.
template<typename AreaMap>
void deleteAreaItems(AreaMap &map)
{
    for (const auto &entry : map.all())
        entry.second->stopMapping();
    map.clear();
}

} // namespace Dad
} // namespace Zuv
