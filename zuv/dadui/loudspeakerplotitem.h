#pragma once

#include "zuv/dadui/scenarioplotitem.h"

#include "tebik/dsp/geometry/planeprojection.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QwtPlotCurve;
class QwtPlotMarker;

namespace Tebil {
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class GeomGraphicsItem;
class PlotItemLabel;

/*!
 * A loudspeaker system in plan: its icon turned to the aim, the aim line,
 * the ring that marks members of the selected speaker group, a hover label,
 * and the wireframe of every component drawn to scale. Outlines are not
 * rebuilt while the scenario is inside a transition, only at its end.
 */
class LoudspeakerPlotItem : public QObject, public ScenarioPlotItem
{
    Q_OBJECT

public:
    static constexpr double AimLineLength = 5000.0;
    static constexpr int IconSize = 32;
    static constexpr int GroupMarkerSize = 45;

    //! plot carries "speakerEdgeColor", "speakerEdgeInactiveColor", "aimLineBaseColor", "groupMarkerColor".
    LoudspeakerPlotItem(QObject *system, QwtPlot *plot);
    ~LoudspeakerPlotItem() override;

    //! Follows the system's columns: symbol, outlines, aim line, markers and label.
    void update();
    void updateSymbol();
    void rebuildOutlines();
    //! 2 px in full colour while the aim handle is active, else 1 px faint.
    void updateAimPen();
    void updateGroupMarker();
    void setGroupMarkerVisible(bool on);

    void setHandlesVisible(bool on) override;
    void setActiveHandle(int handle) override;
    bool contains(const QPointF &point) const override;
    //! Within 20 px of the aim line: the aim handle (0, 0).
    HandleHit handleAt(const QPointF &point) const override;
    double z() const override;
    QList<QAction *> contextMenuActions() const override;
    QObject *object() const override;
    void updateAppearance() override;

    Tebil::LoudspeakerSystemObject *system() const;
    int activeHandle() const { return mActiveHandle; }
    bool isGroupMarkerVisible() const { return mGroupMarkerVisible; }
    bool isRebuildDeferred() const { return mRebuildDeferred; }
    const QList<GeomGraphicsItem *> &outlines() const { return mOutlines; }
    QwtPlotMarker *symbolMarker() const { return mSymbolMarker; }
    QwtPlotMarker *groupMarker() const { return mGroupMarker; }
    QwtPlotCurve *aimCurve() const { return mAimLine; }
    PlotItemLabel *label() const { return mLabel; }

private:
    void onComponentChanged(const QString &column, int index);
    void onTransitionFinished();
    void clearOutlines();

    const Tebik::PlaneProjection mPlanProjection{QVector3D(1, 0, 0), QVector3D(0, 1, 0)};
    QList<GeomGraphicsItem *> mOutlines;
    QwtPlotMarker *const mSymbolMarker;
    QwtPlotMarker *const mGroupMarker;
    bool mGroupMarkerVisible = false;
    QwtPlotCurve *const mAimLine;
    PlotItemLabel *const mLabel;
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    qint32 mActiveHandle = -1;
    bool mRebuildDeferred = false;
};

} // namespace Dad
} // namespace Zuv
