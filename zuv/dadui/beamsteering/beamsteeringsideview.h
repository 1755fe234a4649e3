/*
 * Declares the section plot together with the geometry, map and hover state that its methods
 * share. setup() binds the models, setSpeaker() then chooses the system and starts a map, and
 * updateExtent(), setVirtualAreas() and startMapping() refresh single parts later. Ownership is
 * mixed: some members are Qt children, some are plot items freed in the destructor, and others are
 * only borrowed.
 */
#pragma once

#include "zuv/dadui/abstractprojectedplot.h"

#include "zuv/dadui/beamsteering/beamviewnavigation.h"

#include "tebil/scenario/synchronizer.h"

#include "tebik/widgets/plots/hoverleavewatch.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFutureWatcher>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <memory>
#include <vector>

class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotSpectrogram;

namespace Tebik {
class AxisAdjuster;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Tebil {
class BeamsteeringArray;
class ListenerAreaObject;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class BeamsteeringAreaModel;
class BeamsteeringSharedViewState;
class BeamsteeringViewPlotControl;
class ListenerAreaSidePlotItem;
class MappingData;
class MappingProgressIndicator;
class SpeakerSidePlotItem;

//! A target segment of the optimiser between two scenario points, metres.
struct VirtualAreaSegment
{
    double x1 = 0.0;
    double y1 = 0.0;
    double z1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double z2 = 0.0;
};

/*!
 * The vertical plane through the aim of a beam system: the level of the
 * steered array relative to its level 1 m in front of it, the sections of
 * the areas with the plane, the system and the optimiser's virtual areas.
 * Dragging pans, the wheel zooms about the pointer, hovering an area
 * highlights its table row.
 */
class BeamsteeringSideView : public AbstractProjectedPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor listenerObjectActiveBorderColor MEMBER mActiveBorderColour)
    Q_PROPERTY(QColor listenerObjectBorderColor MEMBER mBorderColour)
    Q_PROPERTY(QColor virtAreaColor READ virtAreaColor WRITE setVirtAreaColor)
    Q_PROPERTY(QColor fontColor MEMBER mFontColour)
    Q_PROPERTY(QBrush fontBackground MEMBER mFontBackground)

public:
    // Gives cells of 0.2 m, unless one of the two limits below takes over for a very small or very
    // large extent.
    static constexpr int PointsPerMetre = 5;
    static constexpr int MinimumRasterPoints = 20;
    static constexpr int MaximumRasterPoints = 300;
    // Zoom limits in pixels per metre. They bound the wheel only, as fitView() sets its zoom
    // without them.
    static constexpr float MinimumZoom = 0.1f;
    static constexpr float MaximumZoom = 1000.0f;

    // Defined in the source file, so the item and synchronizer details stay out of this header.
    class AudienceMap;

    explicit BeamsteeringSideView(QWidget *parent = nullptr);
    ~BeamsteeringSideView() override;

    void setup(BeamsteeringAreaModel *areaModel, Tebik::RowWiseHoverTableView *hoverTable,
               BeamsteeringSharedViewState *state);
    void setSpeaker(Tebil::LoudspeakerSystemObject *speaker, const std::shared_ptr<Tebil::BeamsteeringArray> &array);
    // Recomputes axis line and extent from the system, the areas and the virtual areas. Call it
    // before startMapping() when any of these has moved, since the map takes both as they are.
    void updateExtent();
    // Cancels the running map and starts another. It processes pending events on the way, so
    // callers must expect other slots to run during the call.
    void startMapping();
    void setVirtualAreas(const std::vector<VirtualAreaSegment> &segments);
    QLineF projectionLine() const override { return mAxisLine; }

    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor virtAreaColor() const { return mVirtAreaColour; }
    void setVirtAreaColor(const QColor &colour);

    // What tests and the dialog read back.
    BeamsteeringViewPlotControl *plotControl() const { return mPlotControl; }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAxisAdjuster; }
    const QSizeF &extent() const { return mExtent; }
    QPointF centre() const { return mView.centre; }
    float zoom() const { return mView.zoom; }
    int columns() const { return mColumns; }
    const MappingData &raster() const { return *mRaster; }
    const QFutureWatcher<double> &watcher() const { return *mWatcher; }
    const std::vector<QwtPlotCurve *> &virtualAreaLines() const { return mVirtualAreaLines; }
    SpeakerSidePlotItem *speakerItem() const { return mSpeakerItem.get(); }
    ListenerAreaSidePlotItem *itemOf(Tebil::ListenerAreaObject *area) const;
    ListenerAreaSidePlotItem *hoveredItem() const;
    //! The points of the last map, row 0 at z = 0.
    const QList<QVector3D> &mappedPoints() const { return mPoints; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitView();
    void rescaleAxes();
    void applySplLimits();
    void placeSpeakerItem();
    void onMappingFinished();
    void onHoveredRowChanged(int row);
    ListenerAreaSidePlotItem *itemAt(const QPointF &point) const;
    void setHoveredItem(ListenerAreaSidePlotItem *item);
    QPen virtualAreaPen() const;

    QCursor mCanvasCursor;
    BeamsteeringViewPlotControl *mPlotControl;
    Tebik::AxisAdjuster *mAxisAdjuster;
    // Freed in the destructor, because automatic deletion of plot items is switched off.
    QwtPlotGrid *mGrid;
    // The model, table and state are borrowed from the caller of setup() and are null before it.
    BeamsteeringAreaModel *mAreaModel = nullptr;
    Tebik::RowWiseHoverTableView *mHoverTable = nullptr;
    BeamsteeringSharedViewState *mState = nullptr;
    // Turns null by itself when the system is deleted elsewhere, so users of it test it first.
    QPointer<Tebil::LoudspeakerSystemObject> mSpeaker;
    std::shared_ptr<Tebil::BeamsteeringArray> mArray;
    QFutureWatcher<double> *mWatcher;
    std::unique_ptr<SpeakerSidePlotItem> mSpeakerItem;
    std::shared_ptr<AudienceMap> mAudienceMap;
    // Owned by the view although the pointers are raw: each curve is detached and deleted on
    // replacement and in the destructor.
    std::vector<QwtPlotCurve *> mVirtualAreaLines;
    std::vector<VirtualAreaSegment> mVirtualAreas;
    // Weak, so an area that leaves the model takes its hover with it and no dangling pointer
    // remains.
    std::weak_ptr<ListenerAreaSidePlotItem> mHoveredItem;
    // Owned by the spectrogram after setData(), so it must not be deleted separately.
    MappingData *mRaster;
    QwtPlotSpectrogram *mSpectrogram;
    MappingProgressIndicator *mProgressIndicator;
    // Plan line of one metre from the system along its aim. Its first point is distance 0 on the
    // horizontal axis.
    QLineF mAxisLine{0.0, 0.0, 1.0, 0.0};
    // Width and height of the section in metres. The width includes the metre behind the system,
    // so the map runs from -1 to width - 1.
    QSizeF mExtent{30.0, 10.0};
    // Centre in metres and zoom in pixels per metre. The axis scales are derived from these two.
    PanZoomState mView;
    QColor mActiveBorderColour{Qt::white};
    QColor mBorderColour{Qt::lightGray};
    QColor mVirtAreaColour{Qt::gray};
    QColor mFontColour{Qt::black};
    QBrush mFontBackground{Qt::white, Qt::SolidPattern};
    // Belongs to mPoints: both are set together in startMapping(), and the results are split into
    // rows by this count.
    int mColumns = 0;
    QList<QVector3D> mPoints;
    // Its callbacks use the hovered item and the audience map. As the last member it is destroyed
    // before both.
    Tebik::HoverLeaveWatch mHoverLeaveWatch{this, [this] { return hoveredItem() != nullptr; },
                                           [this] { setHoveredItem(nullptr); }};
};

} // namespace Dad
} // namespace Zuv
