/*
 * Declares a Qwt plot that shows the plan of a beam array, with plot items for the listener areas
 * and one for the loudspeaker. setup() brings the area model, the hover table and the shared view
 * state, while setSpeaker() brings the speaker and its array. Mouse and wheel handling rest on one
 * PanZoomState, whose centre and zoom say which part of the plan is visible. The hovered area is
 * remembered in one place, whether it is looked up by position or by table row.
 */
#pragma once

#include "zuv/dadui/beamsteering/beamviewnavigation.h"

#include "tebil/scenario/synchronizer.h"

#include "tebik/widgets/plots/hoverleavewatch.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <qwt_plot.h>

#include <memory>

class QwtPlotGrid;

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
class ListenerAreaPlotItemBsa;
class LoudspeakerPlotItem;
class MappingProgressIndicator;

/*!
 * The plan of a two-dimensional beam array: every area filled with the
 * steered array's level on its own grid, relative to the array's reference
 * level, in the shared band and colour scale. It is never refitted: it
 * starts at the origin and only the user pans and zooms.
 */
class BeamsteeringTopView : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor listenerObjectActiveBorderColor MEMBER mActiveBorderColour)
    Q_PROPERTY(QColor listenerObjectBorderColor MEMBER mBorderColour)
    Q_PROPERTY(QColor virtAreaColor MEMBER mVirtAreaColour)
    Q_PROPERTY(QColor speakerEdgeColor MEMBER mSpeakerEdgeColour)
    Q_PROPERTY(QColor fontColor MEMBER mFontColour)
    Q_PROPERTY(QBrush fontBackground MEMBER mFontBackground)

public:
    // Both limits are in pixels per metre, like PanZoomState::zoom: at 0.02 one pixel spans 50 m,
    // at 1000 it spans 1 mm.
    static constexpr float MinimumZoom = 0.02f;
    static constexpr float MaximumZoom = 1000.0f;

    class ListenerAreaMap;

    explicit BeamsteeringTopView(QWidget *parent = nullptr);
    // Has to be defined where LoudspeakerPlotItem is complete, since the unique_ptr member deletes
    // it and this header only forward declares the type.
    ~BeamsteeringTopView() override;

    //! Only the first call counts.
    void setup(BeamsteeringAreaModel *areaModel, Tebik::RowWiseHoverTableView *hoverTable,
               BeamsteeringSharedViewState *state);
    void setSpeaker(Tebil::LoudspeakerSystemObject *speaker, const std::shared_ptr<Tebil::BeamsteeringArray> &array);
    //! Every area follows its object again and re-maps.
    void updateAllItems();

    QColor gridColor() const;
    void setGridColor(const QColor &colour);

    BeamsteeringViewPlotControl *plotControl() const { return mPlotControl; }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAxisAdjuster; }
    MappingProgressIndicator *progressIndicator() const { return mProgressIndicator; }
    LoudspeakerPlotItem *speakerItem() const { return mSpeakerItem.get(); }
    ListenerAreaPlotItemBsa *itemOf(Tebil::ListenerAreaObject *area) const;
    ListenerAreaPlotItemBsa *hoveredItem() const;
    QPointF centre() const { return mView.centre; }
    float zoom() const { return mView.zoom; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescaleAxes();
    void applySplLimits();
    void updateAreaRoles();
    void onBandSelectionChanged();
    void onHoveredRowChanged(int row);
    ListenerAreaPlotItemBsa *itemAt(const QPointF &point) const;
    void setHoveredItem(ListenerAreaPlotItemBsa *item);

    QCursor mCanvasCursor;
    BeamsteeringViewPlotControl *mPlotControl;
    Tebik::AxisAdjuster *mAxisAdjuster;
    MappingProgressIndicator *mProgressIndicator;
    QwtPlotGrid *mGrid;
    std::unique_ptr<LoudspeakerPlotItem> mSpeakerItem;
    std::shared_ptr<ListenerAreaMap> mAreaMap;
    // The model, table and state pointers stay null until setup(), so code that can run earlier,
    // such as a resize, has to allow for that.
    BeamsteeringAreaModel *mAreaModel = nullptr;
    Tebik::RowWiseHoverTableView *mHoverTable = nullptr;
    BeamsteeringSharedViewState *mState = nullptr;
    // Turns null by itself when the speaker is deleted; mArray, in contrast, shares ownership and
    // keeps its array alive.
    QPointer<Tebil::LoudspeakerSystemObject> mSpeaker;
    std::shared_ptr<Tebil::BeamsteeringArray> mArray;
    // Weak, so the hover never keeps an item alive: lock() gives null once the item is gone.
    std::weak_ptr<ListenerAreaPlotItemBsa> mHoveredItem;
    PanZoomState mView;
    // These colours are start values; the MEMBER properties write straight into them without
    // running a setter.
    QColor mActiveBorderColour{Qt::white};
    QColor mBorderColour{Qt::lightGray};
    QColor mVirtAreaColour{Qt::gray};
    QColor mSpeakerEdgeColour{Qt::white};
    QColor mFontColour{Qt::black};
    QBrush mFontBackground{Qt::white, Qt::SolidPattern};
    // Its callbacks reach mHoveredItem through this, so it stays the last member: it is then
    // destroyed first, while everything the callbacks use still exists.
    Tebik::HoverLeaveWatch mHoverLeaveWatch{this, [this] { return hoveredItem() != nullptr; },
                                           [this] { setHoveredItem(nullptr); }};
};

} // namespace Dad
} // namespace Zuv
