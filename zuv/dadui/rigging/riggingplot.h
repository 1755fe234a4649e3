#pragma once

#include "tebik/dsp/geometry/planeprojection.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QRectF>

#include <qwt_interval.h>
#include <qwt_plot.h>

class QComboBox;
class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotMarker;

namespace Tebil {
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class SpeakerSidePlotItem;

/*!
 * One loudspeaker system with its rigging, in metres: the side drawing of
 * its components, the radiating elements (crosses for muted ones) and, seen
 * from the side, the frame's pin points with the centre of gravity, the
 * chosen pinpoint and the line between them. Both axes keep one scale so
 * the array is never distorted. Usable off screen for printed reports.
 */
class RiggingPlot : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QRectF fittedContent READ fittedContent)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)
    Q_PROPERTY(QColor gravityCenterColor READ gravityCenterColor WRITE setGravityCenterColor)
    Q_PROPERTY(QBrush gravityCenterBrush READ gravityCenterBrush WRITE setGravityCenterBrush)
    Q_PROPERTY(QColor pinPointColor READ pinPointColor WRITE setPinPointColor)
    Q_PROPERTY(QBrush pinPointBrush READ pinPointBrush WRITE setPinPointBrush)
    Q_PROPERTY(QColor speakerEdgeColor READ speakerEdgeColor WRITE setSpeakerEdgeColor)
    Q_PROPERTY(QColor aimLineBaseColor READ aimLineBaseColor WRITE setAimLineBaseColor)
    Q_PROPERTY(QColor mutedElementColor READ mutedElementColor WRITE setMutedElementColor)
    Q_PROPERTY(QColor nonMutedElementColor READ nonMutedElementColor WRITE setNonMutedElementColor)

public:
    enum Perspective { Side = 0, Top = 1, Oblique = 2 };
    Q_ENUM(Perspective)

    //! The tracker tells the position in the axes of the perspective; the oblique view has none.
    class PlotPicker : public Tebik::StylablePlotPicker
    {
    public:
        explicit PlotPicker(QWidget *canvas);
        void setPerspective(int perspective) { mPerspective = perspective; }
        QString trackerString(const QPointF &pos) const override;

    private:
        int mPerspective = Side;
    };

    explicit RiggingPlot(QWidget *parent = nullptr);
    ~RiggingPlot() override;

    //! Null clears the drawing; the same system again changes nothing.
    void setObject(Tebil::LoudspeakerSystemObject *system);
    Tebil::LoudspeakerSystemObject *object() const { return mSystem; }
    void setPerspective(int perspective);
    int perspective() const { return mPerspective; }
    //! Equal scales on both axes, the whole array visible and clear of the strip, tick labels apart.
    void fitAxes();
    //! Pixels the drawing keeps from the canvas's edges when the axes are fitted (none by default).
    void setDrawingMargin(int pixels);
    int drawingMargin() const { return mDrawingMargin; }
    //! What fitAxes() keeps in view: the drawing's bounds; null without a drawing.
    QRectF fittedContent() const;
    //! Rebuilds the drawing from the system, for a model reset.
    void refresh();

    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);
    QColor gravityCenterColor() const { return mGravityCenterColor; }
    void setGravityCenterColor(const QColor &colour);
    QBrush gravityCenterBrush() const { return mGravityCenterBrush; }
    void setGravityCenterBrush(const QBrush &brush);
    QColor pinPointColor() const { return mPinPointColor; }
    void setPinPointColor(const QColor &colour);
    QBrush pinPointBrush() const { return mPinPointBrush; }
    void setPinPointBrush(const QBrush &brush);
    QColor speakerEdgeColor() const { return mSpeakerEdgeColor; }
    void setSpeakerEdgeColor(const QColor &colour);
    QColor aimLineBaseColor() const { return mAimLineBaseColor; }
    void setAimLineBaseColor(const QColor &colour);
    QColor mutedElementColor() const { return mMutedElementColor; }
    void setMutedElementColor(const QColor &colour);
    QColor nonMutedElementColor() const { return mNonMutedElementColor; }
    void setNonMutedElementColor(const QColor &colour);

    // The drawing's parts, for the views around it.
    SpeakerSidePlotItem *sideItem() const { return mSideItem; }
    QwtPlotGrid *grid() const { return mGrid; }
    QwtPlotCurve *framePinPoints() const { return mFramePinPoints; }
    QwtPlotCurve *pinpointLine() const { return mPinpointLine; }
    QwtPlotCurve *mutedElements() const { return mMutedElements; }
    QwtPlotCurve *otherElements() const { return mOtherElements; }
    QwtPlotMarker *gravityCentreMarker() const { return mGravityCentre; }
    QwtPlotMarker *pinpointMarker() const { return mPinpoint; }
    PlotPicker *picker() const { return mPicker; }
    const Tebik::PlaneProjection &projection() const { return mProjection; }

    /*!
     * The control strip \a strip on the canvas lies whole on it: the canvas
     * keeps the strip's width with the strip's margin on both sides, also
     * when the strip grows with its style, and the plot's minimum width
     * (150 px at the least) counts the axes beside that canvas.
     */
    void keepRoomFor(QWidget *strip);
    /*!
     * The width the plot takes at the least, as its strip and axis ask for it
     * now (also while hidden, before the plot's minimum follows them).
     */
    int neededWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onColumnChanged(const QString &column);
    void updateAll();
    void updateProjection();
    //! As many major ticks on the axis over \a interval as their labels leave room for along \a pixels; true
    //! when that changed.
    bool limitMajorTicks(int axis, const QwtInterval &interval, double pixels);
    void updateRiggingOverlays();
    void updateElementMarkers();
    void updateGravitySymbol();
    void updatePinPointSymbols();
    void updateFramePinSymbol();
    void updateElementSymbols();
    QPointF itemOffset() const;
    void fitCanvasToStrip();
    int stripRoom() const;
    //! The corner of the canvas the strip takes, its margin included; empty without a strip.
    QRectF stripCorner() const;

    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    // Before the picker: its creation already passes the plot's event filter.
    QPointer<QWidget> mStrip;
    QList<QMetaObject::Connection> mSystemConnections;
    int mPerspective = Side;
    int mDrawingMargin = 0;
    Tebik::PlaneProjection mProjection{QVector3D(1, 0, 0), QVector3D(0, 0, 1)};

    QwtPlotGrid *mGrid;
    SpeakerSidePlotItem *mSideItem = nullptr;
    QwtPlotCurve *mFramePinPoints;
    QwtPlotCurve *mPinpointLine;
    QwtPlotCurve *mMutedElements;
    QwtPlotCurve *mOtherElements;
    QwtPlotMarker *mGravityCentre;
    QwtPlotMarker *mPinpoint;
    PlotPicker *mPicker;

    QColor mGravityCenterColor = Qt::white;
    QBrush mGravityCenterBrush{Qt::black, Qt::SolidPattern};
    QColor mPinPointColor = Qt::white;
    QBrush mPinPointBrush{Qt::black, Qt::SolidPattern};
    QColor mSpeakerEdgeColor = Qt::white;
    QColor mAimLineBaseColor = Qt::blue;
    QColor mMutedElementColor = Qt::red;
    QColor mNonMutedElementColor = Qt::green;
};

//! The strip on the rigging plot's canvas that chooses the perspective.
class RiggingPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit RiggingPlotControl(RiggingPlot *plot);

    QComboBox *perspectiveBox() const { return mPerspectiveBox; }

private:
    QComboBox *mPerspectiveBox;
};

} // namespace Dad
} // namespace Zuv
