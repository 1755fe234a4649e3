#pragma once

#include "tebik/dsp/geometry/point3d.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QBrush>
#include <QColor>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QVector3D>
#include <QVector>

#include <memory>
#include <vector>

class QwtPlotItem;

namespace Tebik {
class AxisAdjuster;
class ExtendedBusyAnimation;
class GappedQwtPlotCurve;
class HideableLegend;
class StylablePlotPicker;
} // namespace Tebik

namespace Tebil {
class AbstractPersistentObject;
class BeamsteeringArray;
class ListenerAreaObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AreaDistributionPlotControl;
class AudienceInSightOfSpeakerModel;

/*!
 * The level along the audience where the speaker's aim crosses it: one
 * curve per area in one band, relative to the loudest sample of all areas,
 * or for one area the broadband level and eight octave bands, each relative
 * to its own maximum. Computes only while its page is shown.
 */
class BsdAreaDistributionPlot : public Tebik::CurvePlot
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    //! The first octave band (of Tebik::Din's list) that band curve 1 shows: 63 Hz.
    static constexpr int FirstOctaveBand = 1;
    static constexpr int BandCurveCount = 9;
    static constexpr double SamplesPerMetre = 4.0;
    static constexpr int MaximumSamples = 1000;

    struct Segment
    {
        Tebik::Point3d start;
        Tebik::Point3d end;
    };
    struct SampleSet
    {
        QList<QVector3D> points;
        QList<int> gaps;
    };
    struct AreaJob
    {
        QPointer<Tebil::ListenerAreaObject> area;
        QList<double> distances;
        QList<int> gaps;
        QFuture<double> future;
    };
    class AudienceMap;

    explicit BsdAreaDistributionPlot(QWidget *parent = nullptr);
    ~BsdAreaDistributionPlot() override;

    void setAudienceModel(AudienceInSightOfSpeakerModel *model);
    void setArray(const std::shared_ptr<Tebil::BeamsteeringArray> &array);
    void setActive(bool active);
    void selectArea(Tebil::AbstractPersistentObject *area);
    void recompute();

    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

    //! Four samples a metre, both ends included, 2 to 1000 a segment; a gap index before every later segment.
    static SampleSet sampleSegments(const std::vector<Segment> &segments);
    /*!
     * (distance, value - reference) per sample, a NaN point before each gap
     * index; the reference is the values' maximum unless given. Nothing when
     * the values do not cover the distances.
     */
    static QVector<QPointF> relativeCurvePoints(const QList<double> &distances, const QList<double> &values,
                                                const QList<int> &gaps, const double *reference = nullptr);
    //! The picker's text at a plot position: metres and decibels in the default locale.
    static QString trackerText(const QPointF &pos);
    //! The octave band (index into Tebik::Din's octave list) that band curve k = 1 .. 8 shows.
    static int octaveBandOfCurve(int k) { return FirstOctaveBand + k - 1; }

    AreaDistributionPlotControl *control() const { return mControl; }
    Tebik::GappedQwtPlotCurve *bandCurve(int index) const { return mBandCurves.at(index); }
    Tebik::GappedQwtPlotCurve *areaCurve(Tebil::ListenerAreaObject *area) const;
    Tebik::HideableLegend *legend() const { return mLegend; }
    Tebik::ExtendedBusyAnimation *busy() const { return mBusy; }
    Tebik::AxisAdjuster *yAdjuster() const { return mYAdjuster; }
    Tebik::StylablePlotPicker *picker() const { return mPicker; }
    Tebil::ListenerAreaObject *selectedArea() const { return mSelectedArea; }
    const std::vector<Segment> &selectedSegments() const { return mSelectedSegments; }
    const QFutureWatcher<void> &watcher() const { return *mWatcher; }
    bool isActive() const { return mActive; }

private:
    void onAreaChanged();
    void updateSegments();
    bool updateDistanceAxis();
    void onJobsFinished();
    void onLegendHoverChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered);
    std::vector<Segment> segmentsOf(Tebil::ListenerAreaObject *area) const;
    QPen areaPen(Tebil::ListenerAreaObject *area, bool highlighted) const;
    QPen bandPen(int index, bool highlighted) const;

    AudienceInSightOfSpeakerModel *mModel = nullptr;
    Tebik::HideableLegend *mLegend;
    Tebik::StylablePlotPicker *mPicker;
    Tebik::ExtendedBusyAnimation *mBusy;
    Tebik::AxisAdjuster *mYAdjuster;
    AreaDistributionPlotControl *mControl = nullptr;
    QPointer<Tebil::ListenerAreaObject> mSelectedArea;
    std::vector<Segment> mSelectedSegments;
    std::shared_ptr<Tebil::BeamsteeringArray> mArray;
    std::shared_ptr<AudienceMap> mAudienceMap;
    QList<Tebik::GappedQwtPlotCurve *> mBandCurves;
    QList<double> mDistances;
    QList<int> mGaps;
    QList<QFuture<double>> mBandJobs;
    QList<AreaJob> mAreaJobs;
    QFutureWatcher<void> *mWatcher;
    bool mActive = false;
};

} // namespace Dad
} // namespace Zuv
