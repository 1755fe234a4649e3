#pragma once

#include "tebik/dsp/geometry/point3d.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <QBrush>
#include <QColor>
#include <QList>

#include <qwt_matrix_raster_data.h>
#include <qwt_plot.h>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QwtPlotGrid;
class QwtPlotSpectrogram;

namespace Tebik {
class StylablePlotPicker;
} // namespace Tebik

namespace Tebil {
class BeamsteeringArray;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class FoldingGrid;

//! "(x, y, z)" with six decimals each.
std::string pointToString(const Tebik::Point3d &point);

/*!
 * The level of an array on a vertical arc around a centre, over 300 linear
 * frequencies (rows of angles, columns of frequencies), each column
 * normalised to one direction or to its loudest pair. The array is
 * evaluated as it is, not copied: filter changes show at the next compute.
 */
class DirectivityData : public QwtMatrixRasterData
{
public:
    static constexpr int FrequencyCount = 300;
    static constexpr double DefaultRadius = 1000.0;

    explicit DirectivityData(const std::shared_ptr<Tebil::BeamsteeringArray> &array);

    //! The arc's points anew; levels keep their size in rows.
    void updatePoints();
    //! Absolute levels at every point and frequency, then normalise.
    void compute();
    //! The value matrix from the stored absolute levels.
    void normalise();

    //! The arc's centre, in the scenario's coordinates.
    void setCentre(const Tebik::Point3d &centre) { mCentre = centre; }
    const Tebik::Point3d &centre() const { return mCentre; }
    void setRadius(double radius) { mRadius = radius; }
    double radius() const { return mRadius; }
    void setMode(int mode) { mMode = mode; }
    int mode() const { return mMode; }
    //! Degrees.
    void setAxisAngle(double degrees);
    Tebik::Point3d acousticCentre() const;

    const QList<double> &frequencies() const { return mFrequencies; }
    const std::vector<Tebik::Point3d> &points() const { return mPoints; }
    const QList<double> &levels() const { return mLevels; }
    int rows() const { return int(mPoints.size()); }
    //! The angle of row j, degrees.
    double angleOfRow(int row) const;

private:
    double levelAt(double frequency, const Tebik::Point3d &point) const;

    Tebik::Point3d mCentre;
    double mRadius = DefaultRadius;
    double mAxisCos = 1.0;
    double mAxisSin = 0.0;
    double mAngleStep = 1.0;
    int mMode = 0;
    std::vector<Tebik::Point3d> mPoints;
    QList<double> mLevels;
    std::shared_ptr<Tebil::BeamsteeringArray> mArray;
    QList<double> mFrequencies;
};

//! The strip over the directivity plot: normalisation and the arc's centre and radius.
class DirectivityPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit DirectivityPlotControl(QWidget *parent = nullptr);
    ~DirectivityPlotControl() override;

    Tebik::Point3d centre() const;
    double radius() const;
    double normalizationAngle() const;
    int normalizationMode() const;
    //! Shows the geometry without emitting geometryChanged.
    void setGeometry(const Tebik::Point3d &centre, double radius);

    QComboBox *modeBox() const { return mModeBox; }
    QDoubleSpinBox *angleBox() const { return mAngleBox; }
    QDoubleSpinBox *xBox() const { return mXBox; }
    QDoubleSpinBox *zBox() const { return mZBox; }
    QDoubleSpinBox *radiusBox() const { return mRadiusBox; }
    QPushButton *resetButton() const { return mResetButton; }

    /*!
     * How the strip lies, so that it fits a canvas narrower than its one row
     * (the plot beside the advanced settings of the dialog): in one row; with
     * the centre and the radius in a second row below the normalisation; with
     * the normalisation, the centre and the radius in a row each.
     */
    enum class Fold { OneRow, GeometryBelow, RowEach };
    void setFold(Fold fold);
    Fold fold() const;
    //! The strip's size when it lies so.
    QSize sizeIn(Fold fold) const;
    //! The first way to lie, in the order above, that is no wider than \a room; the last where none is.
    Fold foldFor(int room) const;

Q_SIGNALS:
    void normalizationChanged();
    void geometryChanged();
    void resetGeometryRequested();

private:
    QComboBox *mModeBox;
    QDoubleSpinBox *mAngleBox;
    QDoubleSpinBox *mXBox;
    QDoubleSpinBox *mZBox;
    QDoubleSpinBox *mRadiusBox;
    QPushButton *mResetButton;
    std::unique_ptr<FoldingGrid> mGrid;
};

/*!
 * The vertical directivity of the steered array as a map over frequency and
 * angle in 3 dB colour steps, computed in the GUI thread under a wait
 * cursor, and only when shown.
 */
class DirectivityPlot : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    explicit DirectivityPlot(QWidget *parent = nullptr);
    ~DirectivityPlot() override;

    void setArray(const std::shared_ptr<Tebil::BeamsteeringArray> &array);
    void refreshIfVisible();

    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

    DirectivityPlotControl *control() const { return mControl; }
    DirectivityData *data() const { return mData; }
    QwtPlotSpectrogram *spectrogram() const { return mSpectrogram; }
    bool isDirty() const { return mDirty; }
    //! The picker's text at a plot position.
    static QString trackerText(const QPointF &pos);

    void updateLayout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onGeometryChanged();
    void onNormalizationChanged();
    void onResetGeometry();
    //! The data's centre and radius in the strip, without emitting.
    void showGeometry();
    //! The canvas keeps room for the strip in its narrowest way, and the strip lies as the canvas allows.
    void fitCanvasToStrip();
    void foldStrip();
    //! The angles' scale, from -90° at the canvas's bottom to 90° just below the strip.
    void fitAnglesBelowStrip();

    DirectivityPlotControl *mControl;
    QwtPlotSpectrogram *mSpectrogram;
    QwtPlotGrid *mGrid;
    Tebik::StylablePlotPicker *mPicker;
    bool mDirty = false;
    DirectivityData *mData = nullptr;
};

} // namespace Dad
} // namespace Zuv
