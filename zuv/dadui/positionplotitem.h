#pragma once

#include "zuv/dadui/scenarioplotitem.h"

#include <QLineF>
#include <QPointer>
#include <QPointF>
#include <QString>

class QwtPlotCurve;
class QwtPlotMarker;

namespace Tebil {
class ListenerPosition;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AbstractProjectedPlot;
class PlotItemLabel;

/*!
 * A listener position as a pin with a hover label (name, computed levels,
 * coordinates), and in plan an aim line. The kinds differ in where the pin
 * goes and how opaque it is (placement()).
 */
class PositionPlotItem : public ScenarioPlotItem
{
public:
    //! The pin icon's size and the pin point at its tip, in pixels.
    static constexpr int PinWidth = 23;
    static constexpr int PinHeight = 32;
    static constexpr QPointF PinPoint{11, 32};

    struct Placement
    {
        //! Plot coordinates.
        QPointF position;
        QLineF aimLine;
        double opacity = 1.0;
    };

    PositionPlotItem(QObject *position, bool hasAimLine, QwtPlot *plot);
    ~PositionPlotItem() override;

    virtual Placement placement() const = 0;

    //! Follows the position's columns: placement, symbol, title, aim line and label.
    void update();

    bool contains(const QPointF &point) const override;
    double z() const override;
    QList<QAction *> contextMenuActions() const override;
    void scaleChanged() override;
    QObject *object() const override;
    void updateAppearance() override;

    Tebil::ListenerPosition *position() const;
    double opacity() const { return mOpacity; }
    QwtPlotMarker *marker() const { return mMarker; }
    PlotItemLabel *label() const { return mLabel; }
    //! Detached from the plot for kinds without aim line.
    QwtPlotCurve *aimCurve() const { return mAimLine; }

    //! The position's rich-text label: bold name, levels, coordinates.
    static QString labelText(Tebil::ListenerPosition *position);
    //! A level in dB with one decimal; "-∞" at -100 or below.
    static QString levelText(double level);

protected:
    //! Run after each symbol refresh by update() and on zoom changes.
    virtual void placementUpdated();
    void updateSymbol();

private:
    const bool mHasAimLine;
    QwtPlotMarker *const mMarker;
    PlotItemLabel *const mLabel;
    QwtPlotCurve *const mAimLine;
    QPointer<Tebil::ListenerPosition> mPosition;
    double mOpacity = 1.0;
};

//! A listener position in plan, facing along its aim line.
class PositionTopPlotItem : public PositionPlotItem
{
public:
    static constexpr double AimLineLength = 5000.0;

    //! plot carries the style property "aimLineBaseColor".
    PositionTopPlotItem(QObject *position, QwtPlot *plot);

    Placement placement() const override;
    //! Within 20 px of the aim line: the aim handle (0, 0).
    HandleHit handleAt(const QPointF &point) const override;
    void setActiveHandle(int handle) override;
    void setHandlesVisible(bool on) override;
    int activeHandle() const { return mActiveHandle; }

    //! The aim line 2 px in full colour while it is the active handle, else 1 px faint.
    void updateAimPen();

private:
    qint32 mActiveHandle = -1;
};

/*!
 * A listener position in a vertical-plane view, faded with its horizontal
 * distance from the plane and hidden from 15 m on; it offers to move the
 * position onto the plane.
 */
class PositionSidePlotItem : public PositionPlotItem
{
public:
    //! Items this far from the plane (metres) or farther are hidden.
    static constexpr double FadeDistance = 15.0;

    //! view is an AbstractProjectedPlot.
    PositionSidePlotItem(QObject *position, QwtPlot *view);
    ~PositionSidePlotItem() override;

    Placement placement() const override;
    QList<QAction *> contextMenuActions() const override;

    //! Moves the position to the foot of its perpendicular on the plane; the height stays.
    void moveToPlane();
    QAction *moveToPlaneAction() const { return mMoveAction; }

private:
    QPointer<AbstractProjectedPlot> mView;
    QAction *const mSeparator;
    QAction *const mMoveAction;
};

} // namespace Dad
} // namespace Zuv
