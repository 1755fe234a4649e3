#pragma once
// The interactive EQ plot: the summed response of the bands of an EQ table,
// one numbered marker per band to drag for frequency and gain (with Ctrl for
// the quality), and a filled curve of the band under the pointer.

#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPen>
#include <QPointer>

#include <complex>
#include <memory>

class QAction;
class QActionGroup;

namespace Tebik {

class EqGui;
class EqGuiPlotPicker;
class Filter;
struct PresetEditorStyle;

//! 1000 frequencies from 20 Hz to 20 kHz in logarithmic spacing, shared by every EQ plot.
const QList<double> &eqPlotFrequencies();

//! The numbered marker of one band, a child of the plot's canvas.
class EqMarker : public QLabel
{
    Q_OBJECT
public:
    EqMarker(int index, PresetEditorStyle *iconSet, EqGui *plot);

    int index() const { return mIndex; }
    int type() const { return mType; }
    void setType(int type);
    bool isHovered() const { return mHovered; }
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool on);
    //! Centres the marker on the band's point; pass types sit at -3 dB, allpasses at 0 dB.
    void setPosition(double frequency, double gain);
    //! Whole Hz at the marker's centre.
    double frequency() const;
    //! Gain at the marker's centre to 0.1 dB; pass types give their slope.
    double gain() const;
    void setBandAction(QAction *action) { mBandAction = action; }
    QActionGroup *typeActions() const { return mTypeActions; }

    //! Sets the closed-hand cursor once for a drag.
    void grabCursor();
    void releaseCursor();

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent *event) override;
#else
    void enterEvent(QEvent *event) override;
#endif
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updatePixmap();
    QPoint halfSize() const;

    int mIndex;
    int mType = 9;
    bool mHovered = false;
    bool mHighlighted = false;
    bool mPressed = false;
    EqGui *mPlot;
    QActionGroup *mTypeActions;
    QAction *mBandAction = nullptr;
    QIcon mIcon;
    PresetEditorStyle *mIconSet;
};

class EqGui : public CurvePlot
{
    Q_OBJECT
    Q_PROPERTY(QColor mainCurveColor READ mainCurveColor WRITE setMainCurveColor)
    Q_PROPERTY(int mainCurveWidth READ mainCurveWidth WRITE setMainCurveWidth)
    Q_PROPERTY(QColor phaseCurveColor READ phaseCurveColor WRITE setPhaseCurveColor)
    Q_PROPERTY(int phaseCurveWidth READ phaseCurveWidth WRITE setPhaseCurveWidth)
    Q_PROPERTY(QColor highlightCurveColor READ highlightCurveColor WRITE setHighlightCurveColor)
    Q_PROPERTY(int highlightCurveWidth READ highlightCurveWidth WRITE setHighlightCurveWidth)
    Q_PROPERTY(QBrush highlightCurveBrush READ highlightCurveBrush WRITE setHighlightCurveBrush)
public:
    explicit EqGui(QWidget *parent = nullptr);
    ~EqGui() override;

    //! Marker drags write to the model on every move instead of at the release.
    bool commitWhileDragging = false;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return mModel; }
    void setYAxis(QwtCompat::AxisId axis);
    void setEqShown(bool on);
    void setBandsHidden(bool on);
    void setPhaseShown(bool on);
    void setPhaseAxisForced(bool on);
    void setOwnsCurves(bool on) { mOwnsCurves = on; }

    QColor mainCurveColor() const { return mMainPen.color(); }
    void setMainCurveColor(const QColor &color);
    int mainCurveWidth() const { return mMainPen.width(); }
    void setMainCurveWidth(int width);
    QColor phaseCurveColor() const { return mPhasePen.color(); }
    void setPhaseCurveColor(const QColor &color);
    int phaseCurveWidth() const { return mPhasePen.width(); }
    void setPhaseCurveWidth(int width);
    QColor highlightCurveColor() const;
    void setHighlightCurveColor(const QColor &color);
    int highlightCurveWidth() const;
    void setHighlightCurveWidth(int width);
    QBrush highlightCurveBrush() const;
    void setHighlightCurveBrush(const QBrush &brush);

    CurvePlotCurve *mainCurve() const { return mMainCurve; }
    CurvePlotCurve *phaseCurve() const { return mPhaseCurve; }
    CurvePlotCurve *highlightCurve() const { return mHighlightCurve; }
    const QList<EqMarker *> &markers() const { return mMarkers; }
    const QList<QAction *> &bandActions() const { return mBandActions; }
    QwtCompat::AxisId yAxis() const { return mYAxis; }
    EqGuiPlotPicker *picker() const { return mPicker; }
    //! First visible, enabled marker that is hovered or highlighted.
    EqMarker *activeMarker() const;

    void setEqType(int row, int type);
    //! Makes each band action show its band's state without writing anything.
    void syncEqActions();
    void updateHover();

public Q_SLOTS:
    void refresh();
    //! Also keeps the band markers clear of the legends on the canvas, which may have grown or gone.
    void replot() override;
    void updateLayout() override;
    void setHighlightedEq(int eqId);

Q_SIGNALS:
    void eqHovered(int eqId);

protected:
    //! The sum curve's pen as the style sets it.
    const QPen &mainPen() const { return mMainPen; }
    virtual void applyMainCurvePen();
    //! Multiplies the sum before it is drawn; none leaves the sum as it is.
    virtual std::unique_ptr<Filter> extraFilter() const;
    //! Runs after the sum and phase curves got new samples, before the replot.
    virtual void curvesUpdated() {}

    //! Redraws the sum and phase from the stored response.
    void updateCurves();
    //! The bands' own response at the plot frequencies, without the extra filter; empty means unity.
    const QList<std::complex<double>> &eqResponse() const { return mResponse; }
    void updateMarkers();
    void recomputeResponse();

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class EqGuiPlotPicker;
    struct QualityDrag;

    void updateHighlightCurve(EqMarker *marker);
    void updatePhaseAxis();
    void commitMarker(int row);
    void commitQuality();
    void updateAll();
    void rebuildBandActions();
    double sampleRate() const;
    QVariant raw(int row, int column) const;

    QPen mMainPen;
    QPen mPhasePen;
    QPointer<QAbstractItemModel> mModel;
    CurvePlotCurve *mMainCurve;
    CurvePlotCurve *mPhaseCurve;
    CurvePlotCurve *mHighlightCurve;
    EqGuiPlotPicker *mPicker = nullptr;
    QList<EqMarker *> mMarkers;
    QList<QAction *> mBandActions;
    EqMarker *mPressedMarker = nullptr;
    //! The pressed marker was moved since the press and its band not written since.
    bool mPressedMarkerMoved = false;
    std::unique_ptr<QualityDrag> mQualityDrag;
    QList<std::complex<double>> mResponse;
    QVector<double> mGainSamples;
    QwtCompat::AxisId mYAxis = QwtPlot::yLeft;
    int mHoveredId = -1;
    int mHighlightedId = -1;
    bool mShown = true;
    bool mPhaseShown = false;
    bool mPhaseAxisForced = false;
    bool mBandsHidden = false;
    bool mOwnsCurves = false;
    bool mWriting = false;
};

//! The tracker text over a band marker of the type: its name, frequency and, where the type has one, gain.
QString eqMarkerText(double frequency, double gain, int eqType);
//! The tracker text at a free point of an EQ plot: "1.235 kHz | -3.0 dB", the frequency as the EQ tables write it.
QString eqPositionText(double frequency, double gain);

//! Tracker of an EQ plot: over a marker it shows the band's values instead of the point's.
class EqGuiPlotPicker : public StylablePlotPicker
{
    Q_OBJECT
public:
    explicit EqGuiPlotPicker(EqGui *plot);
    //! A marker under the pointer changes the tracker text without a move.
    void refreshTracker() { updateDisplay(); }

protected:
    QwtText trackerTextF(const QPointF &pos) const override;
    virtual QString markerText(double frequency, double gain, int eqType) const = 0;

private:
    EqGui *mPlot;
};

} // namespace Tebik
