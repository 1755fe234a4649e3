#pragma once

#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/positionplotitem.h"
#include "zuv/dadui/scenarioplotitem.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebil/scenario/synchronizer.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/widgets/plots/hoverleavewatch.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QSize>

#include <qwt_interval.h>
#include <qwt_plot.h>

#include <functional>
#include <memory>
#include <vector>

class QwtPlotGrid;

namespace Tebik {
class AxisAdjuster;
class EmptyRoomHint;
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {
class DeviceObject;
class DevicesModel;
class ListenerAreaObject;
class ListenerObject;
class ListenerObjectsModel;
class ListenerPosition;
class LoudspeakerSystemObject;
class ScenarioDbManager;
class Simulation;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AbstractTopViewMode;
class ListenerAreaPlotItemScenario;
class LoudspeakerPlotItem;
class MappingProgressIndicator;
class PositionTopPlotItem;
class TopViewPlotControl;

/*!
 * The plan view of a scenario, in metres with one scale for both axes: an
 * item for every audience area (with its sound-pressure raster), listener
 * position and loudspeaker system, a colour bar on the right axis whose
 * range is edited in place and stored with the scenario, and one interaction
 * mode at a time that receives the mouse (pan and hover, move, modify,
 * select). Ctrl, Alt and Shift switch modes while the pointer is over the view.
 */
class TopViewWidget : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)
    Q_PROPERTY(QRectF fittedContent READ fittedContent)
    Q_PROPERTY(QColor rubberBandColor READ rubberBandColor WRITE setRubberBandColor)
    Q_PROPERTY(int rubberBandWidth READ rubberBandWidth WRITE setRubberBandWidth)
    Q_PROPERTY(QColor listenerObjectActiveBorderColor READ listenerObjectActiveBorderColor WRITE
                   setListenerObjectActiveBorderColor)
    Q_PROPERTY(QColor listenerObjectBorderColor READ listenerObjectBorderColor WRITE setListenerObjectBorderColor)
    Q_PROPERTY(QColor aimLineBaseColor READ aimLineBaseColor WRITE setAimLineBaseColor)
    Q_PROPERTY(QColor handleBorderColor MEMBER mHandleBorderColor)
    Q_PROPERTY(QBrush handleBrush MEMBER mHandleBrush)
    Q_PROPERTY(QBrush handleBrushHighlight MEMBER mHandleBrushHighlight)
    Q_PROPERTY(QColor groupMarkerColor READ groupMarkerColor WRITE setGroupMarkerColor)
    Q_PROPERTY(QColor speakerEdgeColor READ speakerEdgeColor WRITE setSpeakerEdgeColor)
    Q_PROPERTY(QColor speakerEdgeInactiveColor READ speakerEdgeInactiveColor WRITE setSpeakerEdgeInactiveColor)

public:
    static constexpr double MinScale = 0.02;
    static constexpr double MaxScale = 1000.0;

    //! The view's picker: coordinates as tracker text, and a rubber band that works with Shift held.
    class PlotPicker : public Tebik::StylablePlotPicker
    {
    public:
        PlotPicker(TopViewWidget *view, QWidget *canvas);
        //! The tracker text for a point in plot coordinates.
        QString trackerString(const QPointF &pos) const override;

    protected:
        bool mouseMatch(const MousePattern &pattern, const QMouseEvent *event) const override;
        QList<QRect> keptClear() const override;

    private:
        TopViewWidget *mView;
    };

    class ListenerAreaMap : public Tebil::SynchronizedMap<Tebil::ListenerAreaObject, ListenerAreaPlotItemScenario>
    {
    public:
        explicit ListenerAreaMap(TopViewWidget *view)
            : view(view)
        {
        }
        ListenerAreaPlotItemScenario *createItem(Tebil::ListenerAreaObject *area) override;
        void updateItem(Tebil::ListenerAreaObject *area, ListenerAreaPlotItemScenario *item) override;
        void redraw() override;
        const auto &all() const { return items; }

        TopViewWidget *const view;
    };

    class ListenerPosMap : public Tebil::SynchronizedMap<Tebil::ListenerPosition, PositionTopPlotItem>
    {
    public:
        explicit ListenerPosMap(TopViewWidget *view)
            : view(view)
        {
        }
        PositionTopPlotItem *createItem(Tebil::ListenerPosition *position) override;
        void updateItem(Tebil::ListenerPosition *position, PositionTopPlotItem *item) override;
        void redraw() override;
        bool isRelevantChange(const QString &column) override;
        const auto &all() const { return items; }

        TopViewWidget *const view;
    };

    class SpeakerMap : public Tebil::SynchronizedMap<Tebil::LoudspeakerSystemObject, LoudspeakerPlotItem>
    {
    public:
        explicit SpeakerMap(TopViewWidget *view)
            : view(view)
        {
        }
        LoudspeakerPlotItem *createItem(Tebil::LoudspeakerSystemObject *system) override;
        void updateItem(Tebil::LoudspeakerSystemObject *system, LoudspeakerPlotItem *item) override;
        void redraw() override;
        bool isRelevantChange(const QString &column) override;
        const auto &all() const { return items; }

        TopViewWidget *const view;
    };

    TopViewWidget(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, QWidget *parent = nullptr);
    ~TopViewWidget() override;

    //! The object the window edits; its item is shown selected (may be null).
    void setCurrentObject(QObject *object);
    QObject *currentObject() const { return mCurrentObject; }
    //! The item that shows a position, an area or a loudspeaker system; null for anything else.
    std::shared_ptr<ScenarioPlotItem> itemForObject(QObject *object) const;

    // For the modes.
    void setMode(Tebil::Dad::UiMode mode);
    AbstractTopViewMode *mode() const { return mMode.get(); }
    Tebil::Dad::UiMode uiMode() const;
    //! Hovers the item under the event's position.
    void hoverAt(const QMouseEvent *event);
    //! Of the items hit at a plot point the one with the greatest z; the first on ties.
    std::shared_ptr<ScenarioPlotItem> itemAt(const QPointF &point) const;
    QObject *hoveredObject() const;
    std::shared_ptr<ScenarioPlotItem> hoveredItem() const { return mHoveredItem.lock(); }
    void setHoveredItem(const std::shared_ptr<ScenarioPlotItem> &item);
    //! Loudspeakers, then positions, then areas; each in key order.
    QList<std::shared_ptr<ScenarioPlotItem>> allItems() const;
    //! The axes from centre and scale for the canvas size.
    void applyView();
    //! A widget position (event coordinates) as plot coordinates.
    QPointF plotPointOf(const QPoint &widgetPos) const;
    QPointF centre() const { return mCentre; }
    //! A centre of the user's: the view no longer shows the fit.
    void setCentre(const QPointF &centre);
    double scale() const { return mScale; }
    //! A zoom of the user's: its scale is the one a later canvas size keeps where it can.
    void zoomBy(double factor);
    //! Centre and scale that show the whole scenario with a margin.
    void fitToScenario();
    //! Fits and applies until the canvas keeps its size.
    void fitAndApply();
    //! The scenario with its margin while the view shows the fit; null once the user zoomed or moved it.
    QRectF fittedContent() const { return mShowsFit ? mFitted : QRectF(); }
    const QCursor &savedCursor() const { return mSavedCursor; }
    PlotPicker *picker() const { return mPicker; }
    Tebil::DevicesModel *devicesModel() const { return mDevices; }
    TopViewPlotControl *plotControl() const { return mPlotControl; }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAxisAdjuster; }
    MappingProgressIndicator *progressIndicator() const { return mProgressIndicator; }
    void emitListenerSelected(Tebil::ListenerObject *object) { Q_EMIT listenerSelected(object); }
    void emitDeviceSelected(Tebil::DeviceObject *object) { Q_EMIT deviceSelected(object); }

    // The sound-pressure range of the rasters.
    void setSplLimits(double lo, double hi);
    QwtInterval splLimits() const { return mSplLimits; }
    void updateColorBar();
    /*!
     * Said by the window that gives the view its minimum width (the room its
     * controls need): that minimum then also counts the colour scale, shown
     * or not, so the window makes room for it instead of the canvas covering
     * it, and keeps that room while the simulation is off.
     */
    void setMinimumCountsTheColourScale(bool counts);
    /*!
     * The width the colour scale takes beside the canvas while it shows; while
     * hidden, with labels as wide as the levels' range can make them, for a
     * window that keeps room for it before the simulation runs.
     */
    int colourScaleWidth() const;

    const ListenerAreaMap &areaMap() const { return *mAreaMap; }
    const ListenerPosMap &positionMap() const { return *mPositionMap; }
    const SpeakerMap &speakerMap() const { return *mSpeakerMap; }

    // Style properties.
    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);
    QColor rubberBandColor() const;
    void setRubberBandColor(const QColor &colour);
    int rubberBandWidth() const;
    void setRubberBandWidth(int width);
    QColor listenerObjectActiveBorderColor() const { return mListenerObjectActiveBorderColor; }
    void setListenerObjectActiveBorderColor(const QColor &colour);
    QColor listenerObjectBorderColor() const { return mListenerObjectBorderColor; }
    void setListenerObjectBorderColor(const QColor &colour);
    QColor aimLineBaseColor() const { return mAimLineBaseColor; }
    void setAimLineBaseColor(const QColor &colour);
    QColor groupMarkerColor() const { return mGroupMarkerColor; }
    void setGroupMarkerColor(const QColor &colour);
    QColor speakerEdgeColor() const { return mSpeakerEdgeColor; }
    void setSpeakerEdgeColor(const QColor &colour);
    QColor speakerEdgeInactiveColor() const { return mSpeakerEdgeInactiveColor; }
    void setSpeakerEdgeInactiveColor(const QColor &colour);

Q_SIGNALS:
    void listenerSelected(Tebil::ListenerObject *obj);
    void deviceSelected(Tebil::DeviceObject *obj);
    void splLimitsChanged(QwtInterval splLimits);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    //! Also folds the control strip where the canvas is narrower than its one row.
    void updateLayout() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void keepRoomForTheAxes();
    //! Folds the control strip where the canvas is narrower than its one row.
    void foldPlotControl();
    /*!
     * Centre and scale for a canvas of a new size (the rigging plot beside
     * the view, the colour scale shown): a view that shows the fit fits
     * again; otherwise centre and scale stay, the scale made smaller only as
     * far as the region shown at the user's scale needs to stay in view.
     */
    void followCanvas();
    std::unique_ptr<AbstractTopViewMode> makeMode(int mode);
    //! Hands an event to the current mode, which stays alive until \a handle returns, also where it ends meanwhile.
    void runMode(const std::function<void(AbstractTopViewMode &)> &handle);
    bool canvasContains(const QPoint &widgetPos) const;
    void loadSplRange();
    void onModelsReloaded();
    void updateGroupMarkers();
    void updateSpeakerItems();
    void watchWindow();

    QCursor mSavedCursor;
    bool mMinimumCountsTheColourScale = false;
    QColor mListenerObjectBorderColor;
    QColor mListenerObjectActiveBorderColor;
    QColor mAimLineBaseColor = Qt::blue;
    QColor mHandleBorderColor = Qt::black;
    QBrush mHandleBrush = QBrush(Qt::white, Qt::SolidPattern);
    QBrush mHandleBrushHighlight = QBrush(Qt::red, Qt::SolidPattern);
    QColor mGroupMarkerColor = Qt::blue;
    QColor mSpeakerEdgeColor = Qt::white;
    QColor mSpeakerEdgeInactiveColor = Qt::lightGray;
    Tebil::ScenarioDbManager *const mManager;
    Tebil::ListenerObjectsModel *mListeners = nullptr;
    Tebil::DevicesModel *mDevices = nullptr;
    Tebik::SqlSingeltonTable *mSettings = nullptr;
    Tebil::Simulation *const mSimulation;
    QPointer<QObject> mCurrentObject;
    std::unique_ptr<AbstractTopViewMode> mMode;
    //! Modes replaced while a handler of theirs ran (what it did took the pointer off the view), kept until it returns.
    std::vector<std::unique_ptr<AbstractTopViewMode>> mEndedModes;
    int mRunningHandlers = 0;
    std::shared_ptr<ListenerPosMap> mPositionMap;
    std::shared_ptr<ListenerAreaMap> mAreaMap;
    std::shared_ptr<SpeakerMap> mSpeakerMap;
    QwtPlotGrid *mGrid;
    QPointer<PlotPicker> mPicker;
    std::weak_ptr<ScenarioPlotItem> mHoveredItem;
    TopViewPlotControl *mPlotControl = nullptr;
    Tebik::AxisAdjuster *mAxisAdjuster;
    MappingProgressIndicator *mProgressIndicator;
    Tebik::EmptyRoomHint *mNoAreaHint = nullptr;
    //! From the first size and each fit on, until the user zooms or moves the view.
    bool mShowsFit = true;
    //! What the last fit showed whole, in plan metres.
    QRectF mFitted;
    bool mApplying = false;
    //! The canvas size the axes were last set for; invalid before the first.
    QSize mAppliedCanvas;
    //! The scale the items last placed their parts of a size in pixels for.
    float mAppliedScale = 0.0f;
    float mScale = 10.0f;
    //! The scale the user or the fit chose, and the canvas it was chosen on.
    float mChosenScale = 10.0f;
    QSize mChosenCanvas;
    QPointF mCentre;
    bool mLoadingRange = false;
    QwtInterval mSplLimits{70.0, 120.0};
    QPointer<QWidget> mWatchedWindow;
    Tebik::HoverLeaveWatch mHoverLeaveWatch{this, [this] { return bool(mHoveredItem.lock()); },
                                           [this] { setHoveredItem(nullptr); }};
};

} // namespace Dad
} // namespace Zuv
