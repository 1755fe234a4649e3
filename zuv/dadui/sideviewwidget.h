/*
 * Declares a plot widget that joins three synchronized item maps, a level computation done in
 * steps, and an exchangeable interaction mode around one vertical plane. The maps turn listener
 * positions, audience areas and loudspeaker systems into side plot items, each map with its own
 * item type. The plane is kept as a ground line plus a size, and the base class reads the line
 * through projectionLine(). Centre, scale and the fit flag describe the visible part, and moving
 * the centre ends the fitted state. Items are handed out as shared pointers, while the view itself
 * remembers the hovered one only weakly.
 */
#pragma once

#include "zuv/dad/progresswatcher.h"
#include "zuv/dadui/abstractprojectedplot.h"
#include "zuv/dadui/positionplotitem.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/synchronizer.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/widgets/plots/hoverleavewatch.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFutureWatcher>
#include <QPointer>
#include <QSizeF>

#include <qwt_interval.h>

#include <memory>

class QTimer;
class QwtPlotGrid;
class QwtPlotSpectrogram;

namespace Tebik {
class EmptyRoomHint;
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {
class DeviceObject;
class DevicesModel;
class ListenerObjectsModel;
class ScenarioDbManager;
class Simulation;
} // namespace Tebil

namespace Zuv {
namespace Dad {

// The view holds these types only through pointers. For AbstractSideViewMode that pointer is a
// unique_ptr, so the view's destructor has to be defined where the full type is known; an inline
// or defaulted one in this header would not compile for includers that see only this declaration.
class AbstractSideViewMode;
class MappingData;
class MappingProgressIndicator;
class SideViewPlotControl;

/*!
 * The "Side View": a vertical cut along the aim of a chosen loudspeaker
 * system or listener position (else along the x axis), with a sound-pressure
 * map of that plane computed coarse to fine, and the scenario's objects
 * projected onto it and faded by their distance from it.
 */
class SideViewWidget : public AbstractProjectedPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QRectF fittedContent READ fittedContent)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)
    Q_PROPERTY(QColor listenerObjectActiveBorderColor READ listenerObjectActiveBorderColor WRITE
                   setListenerObjectActiveBorderColor)
    Q_PROPERTY(QColor listenerObjectBorderColor READ listenerObjectBorderColor WRITE setListenerObjectBorderColor)
    Q_PROPERTY(QColor speakerEdgeColor READ speakerEdgeColor WRITE setSpeakerEdgeColor)
    Q_PROPERTY(QColor speakerEdgeInactiveColor READ speakerEdgeInactiveColor WRITE setSpeakerEdgeInactiveColor)
    Q_PROPERTY(QColor aimLineBaseColor READ aimLineBaseColor WRITE setAimLineBaseColor)

public:
    static constexpr double MinScale = 0.1;
    static constexpr double MaxScale = 1000.0;
    static constexpr int MappingDelayMs = 10;

    // Keyed by ListenerPosition and not by the wider listener object type, because areas need
    // another kind of item and go to AudienceMap.
    class ListenerMap : public Tebil::SynchronizedMap<Tebil::ListenerPosition, PositionSidePlotItem>
    {
    public:
        // The view is borrowed, not owned. The map lives in a shared_ptr, so another holder could
        // keep it longer than the view; it must not be used after that.
        explicit ListenerMap(SideViewWidget *view)
            : view(view)
        {
        }
        PositionSidePlotItem *createItem(Tebil::ListenerPosition *position) override;
        // The position is left unnamed because update() takes no argument: the item has to reach
        // the object's current state by itself.
        void updateItem(Tebil::ListenerPosition *, PositionSidePlotItem *item) override { item->update(); }
        void redraw() override;
        // A read-only reference to the live container, not a copy. A loop over it must not cause
        // items to be added or removed on the way.
        const auto &all() const { return items; }
        SideViewWidget *const view;
    };

    class AudienceMap : public Tebil::SynchronizedMap<Tebil::ListenerAreaObject, ListenerAreaSidePlotItem>
    {
    public:
        explicit AudienceMap(SideViewWidget *view)
            : view(view)
        {
        }
        ListenerAreaSidePlotItem *createItem(Tebil::ListenerAreaObject *area) override;
        void updateItem(Tebil::ListenerAreaObject *, ListenerAreaSidePlotItem *item) override { item->update(); }
        void redraw() override;
        const auto &all() const { return items; }
        SideViewWidget *const view;
    };

    class SpeakerMap : public Tebil::SynchronizedMap<Tebil::LoudspeakerSystemObject, SpeakerSideScenarioPlotItem>
    {
    public:
        explicit SpeakerMap(SideViewWidget *view)
            : view(view)
        {
        }
        SpeakerSideScenarioPlotItem *createItem(Tebil::LoudspeakerSystemObject *system) override;
        void updateItem(Tebil::LoudspeakerSystemObject *, SpeakerSideScenarioPlotItem *item) override
        {
            // Loudspeaker items are refreshed through updateAppearance(), where the items of the
            // other two maps use update().
            item->updateAppearance();
        }
        void redraw() override;
        const auto &all() const { return items; }
        SideViewWidget *const view;
    };

    SideViewWidget(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, QWidget *parent = nullptr);
    //! Waits for the level being computed, so that it never outlives the view.
    ~SideViewWidget() override;

    // Before a plane has been chosen this is the line from (0, 0) to (1, 0), so callers get a
    // usable direction along x from the start.
    QLineF projectionLine() const override { return mPlaneLine; }

    void setCurrentObject(QObject *object);
    // Null when nothing is chosen and also once the chosen object has been deleted, since the
    // QPointer clears itself. Test the result on each use instead of storing it.
    QObject *currentObject() const { return mCurrentObject; }
    //! The colour range of the map, in dB.
    void setSplLimits(const QwtInterval &interval);

    void applyZoom();
    void fitView();
    //! The plane's extent the view fitted, in plane metres, while it shows the fit; null once the user zoomed
    //! or moved it.
    QRectF fittedContent() const { return mShowsFit ? mFitted : QRectF(); }
    //! Chooses the plane and its size anew; a changed plane is fitted and mapped again.
    void updatePlane();

    // The shared pointer keeps the found item alive for as long as the caller holds it, even if
    // its map drops it meanwhile.
    std::shared_ptr<ScenarioPlotItem> itemAt(const QPointF &point) const;
    void setHoveredItem(const std::shared_ptr<ScenarioPlotItem> &item);
    // Empty when nothing is hovered or when the hovered item has since been destroyed; callers
    // need not tell the two apart.
    std::shared_ptr<ScenarioPlotItem> hoveredItem() const { return mHoveredItem.lock(); }
    QObject *hoveredObject() const;
    //! Every item: positions, areas, loudspeakers.
    QList<std::shared_ptr<ScenarioPlotItem>> allItems() const;
    std::shared_ptr<ScenarioPlotItem> itemForObject(QObject *object) const;

    void setMode(Tebil::Dad::UiMode mode);
    // The view keeps ownership, so the pointer is valid only while this mode is the current one.
    AbstractSideViewMode *mode() const { return mMode.get(); }
    Tebil::Dad::UiMode uiMode() const;

    QPointF centre() const { return mCentre; }
    // Setting the centre it already has keeps the fit, so fittedContent() stays valid: with the
    // centre at (5, 2), passing (5, 2) changes nothing, while (6, 2) ends the fit. The comparison
    // has to come before the assignment, as afterwards both sides would be equal and the flag
    // would never clear. No repaint is requested here.
    void setCentre(const QPointF &centre)
    {
        if (centre != mCentre)
            mShowsFit = false;
        mCentre = centre;
    }
    double scale() const { return mScale; }
    QSizeF planeSize() const { return mPlaneSize; }
    const QCursor &defaultCursor() const { return mDefaultCursor; }
    SideViewPlotControl *plotControl() const { return mPlotControl; }
    MappingData *mappingData() const { return mMappingData; }
    QwtPlotSpectrogram *spectrogram() const { return mSpectrogram; }
    // Dereferences the member without a check, so the watcher has to exist from construction on.
    const QFutureWatcher<double> &watcher() const { return *mWatcher; }
    std::shared_ptr<ProgressWatcherScheduled> progressWatcher() const { return mProgress; }
    MappingProgressIndicator *progressIndicator() const { return mProgressIndicator; }
    int refinementLevel() const { return mRefinement; }
    bool isMappingPending() const;
    //! Levels started in this view's life, one per computed level.
    int levelsStarted() const { return mLevelsStarted; }
    //! Why the plane shows no level colours: no speaker, or the simulation off; empty where it shows them.
    QString noLevelsReason() const;
    const ListenerMap &listenerMap() const { return *mListenerMap; }
    const AudienceMap &audienceMap() const { return *mAudienceMap; }
    const SpeakerMap &speakerMap() const { return *mSpeakerMap; }

    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor fontColor() const { return mFontColor; }
    // Only stores the colour; it requests no repaint.
    void setFontColor(const QColor &colour) { mFontColor = colour; }
    QBrush fontBackground() const { return mFontBackground; }
    void setFontBackground(const QBrush &brush);
    QColor listenerObjectActiveBorderColor() const { return mListenerObjectActiveBorderColor; }
    void setListenerObjectActiveBorderColor(const QColor &colour);
    QColor listenerObjectBorderColor() const { return mListenerObjectBorderColor; }
    void setListenerObjectBorderColor(const QColor &colour);
    QColor speakerEdgeColor() const { return mSpeakerEdgeColor; }
    void setSpeakerEdgeColor(const QColor &colour);
    QColor speakerEdgeInactiveColor() const { return mSpeakerEdgeInactiveColor; }
    void setSpeakerEdgeInactiveColor(const QColor &colour);
    QColor aimLineBaseColor() const { return mAimLineBaseColor; }
    void setAimLineBaseColor(const QColor &colour);

Q_SIGNALS:
    void listenerDoubleClicked(Tebil::ListenerObject *obj);
    void deviceDoubleClicked(Tebil::DeviceObject *obj);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateLayout() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void startMapping();
    void mapNextLevel();
    void onLevelFinished();
    void restartMapping();
    //! Hides the colours where there are no levels to show, and says why in the plane's room.
    void showLevelsOrWhyNot();
    void onScenarioChanged(const QString &column);
    void applyInterpolationMode();
    void updateAllItems();
    void watchWindow();

    QCursor mDefaultCursor;
    SideViewPlotControl *mPlotControl;
    QwtPlotGrid *mGrid;
    QColor mFontColor;
    QBrush mFontBackground;
    QColor mListenerObjectBorderColor;
    QColor mListenerObjectActiveBorderColor;
    QColor mSpeakerEdgeColor = Qt::white;
    QColor mSpeakerEdgeInactiveColor = Qt::lightGray;
    QColor mAimLineBaseColor = Qt::blue;
    Tebil::DevicesModel *mDevices = nullptr;
    Tebil::ListenerObjectsModel *mListeners = nullptr;
    Tebik::SqlSingeltonTable *mScenario = nullptr;
    // The pointer itself is const: a view stays with one simulation for its whole life, and
    // another simulation needs another view.
    Tebil::Simulation *const mSimulation;
    QPointer<QObject> mCurrentObject;
    std::unique_ptr<AbstractSideViewMode> mMode;
    qint32 mRefinement = 0;
    QFutureWatcher<double> *mWatcher;
    std::shared_ptr<ProgressWatcherScheduled> mProgress;
    MappingData *mMappingData;
    // A line of length 1 and not a null line, because a null line has no direction to project
    // along.
    QLineF mPlaneLine{0, 0, 1, 0};
    QSizeF mPlaneSize{50, 10};
    QwtPlotSpectrogram *mSpectrogram;
    std::shared_ptr<ListenerMap> mListenerMap;
    std::shared_ptr<AudienceMap> mAudienceMap;
    std::shared_ptr<SpeakerMap> mSpeakerMap;
    // Weak, so that hovering never prolongs an item's life. When a map drops the item, lock()
    // returns null and the hover is over without further bookkeeping.
    std::weak_ptr<ScenarioPlotItem> mHoveredItem;
    QTimer *mMappingTimer;
    QPointF mCentre;
    // Stored as float although the scale bounds and scale() are double. A stored 0.1 therefore
    // reads back as about 0.1000000015, so compare scales with a tolerance and not for equality.
    float mScale = 10.0f;
    //! From each fit on, until the user zooms or moves the view.
    bool mShowsFit = false;
    // Meaningful only while mShowsFit is true; fittedContent() hides it otherwise, so read it
    // through that method.
    QRectF mFitted;
    MappingProgressIndicator *mProgressIndicator = nullptr;
    Tebik::EmptyRoomHint *mNoLevelsHint = nullptr;
    // A QPointer, because the window is not owned by this widget and may be destroyed first; the
    // pointer then becomes null instead of dangling.
    QPointer<QWidget> mWatchedWindow;
    int mLevelsStarted = 0;
    // Both lambdas use this object, and the first reads mHoveredItem. Being declared last, the
    // watch is built after that member and destroyed before it, so keep it below the members its
    // lambdas use. The weak pointer has no bool conversion of its own, hence the lock().
    Tebik::HoverLeaveWatch mHoverLeaveWatch{this, [this] { return bool(mHoveredItem.lock()); },
                                           [this] { setHoveredItem(nullptr); }};
};

} // namespace Dad
} // namespace Zuv
