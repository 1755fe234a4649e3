/*
 * Plots the relative level along the line where the array's plane crosses the audience areas. With
 * one area selected it shows a broadband curve and octave curves for that area; with none it shows
 * one curve per area in the band chosen in the control. Changes to the array, area, band or
 * activity lead to recompute(), which cancels the running jobs, samples the areas and starts new
 * jobs. A single watcher reports their end to onJobsFinished(), which fills the curves. Distances,
 * gaps and job lists are shared between these two steps and belong to the latest run.
 */
#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"

#include "zuv/dadui/beamsteering/areadistributionplotcontrol.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/relativespl.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/synchronizer.h"

#include "tebik/preset/signal/din.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/stylableplotpicker.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QDebug>

#include <qwt_plot_canvas.h>
#include <qwt_plot_legenditem.h>
#include <qwt_picker_machine.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Zuv {
namespace Dad {

namespace {

class DistributionPicker : public Tebik::StylablePlotPicker
{
public:
    explicit DistributionPicker(QWidget *canvas)
        : Tebik::StylablePlotPicker(canvas)
    {
        // Shows the readout whenever the pointer is over the canvas, without a selection being
        // started.
        setTrackerMode(QwtPicker::AlwaysOn);
    }

protected:
    QString trackerString(const QPointF &pos) const override
    {
        return BsdAreaDistributionPlot::trackerText(pos);
    }
};

QColor distributionPrimaryColour()
{
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        return style->primaryCurveColour();
    return QColor(Qt::black);
}

// Without a style the hues lie 45 degrees apart, so i = 3 gives 135 and i = 8 is back at 0;
// highlighting only raises the brightness from 200 to 255.
QColor distributionOctaveColour(int i, bool highlighted)
{
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        return style->octaveColour(i, highlighted);
    return QColor::fromHsv((45 * i) % 360, 255, highlighted ? 255 : 200);
}

} // namespace

// Holds one curve per audience area and keeps its look in step with the area. The curves belong to
// the map and are merely attached to the plot, which is why the plot's automatic deletion is off.
class BsdAreaDistributionPlot::AudienceMap
    : public Tebil::SynchronizedMap<Tebil::ListenerAreaObject, Tebik::GappedQwtPlotCurve>
{
public:
    explicit AudienceMap(BsdAreaDistributionPlot *plot)
        : mPlot(plot)
    {
    }

    Tebik::GappedQwtPlotCurve *createItem(Tebil::ListenerAreaObject *area) override
    {
        Q_UNUSED(area)
        auto *curve = new Tebik::GappedQwtPlotCurve;
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setLegendAttribute(QwtPlotCurve::LegendShowLine);
        curve->attach(mPlot);
        return curve;
    }

    void updateItem(Tebil::ListenerAreaObject *area, Tebik::GappedQwtPlotCurve *curve) override
    {
        // Area curves show only while the plot is active, has an array and no single area is
        // selected; otherwise the band curves take their place or nothing is shown.
        if (mPlot->mActive && mPlot->mArray && !mPlot->mSelectedArea) {
            curve->setVisible(true);
            curve->setTitle(area->valueAt(2).toString());
            curve->setPen(mPlot->areaPen(area, false));
        } else {
            curve->setVisible(false);
        }
    }

    void redraw() override { mPlot->replot(); }

    void onObjectChanged(Tebil::ListenerAreaObject *area, Tebik::GappedQwtPlotCurve *curve,
                         const QString &column) override
    {
        // A new name or colour needs only a restyle, as the levels stay the same.
        if (column == QLatin1String("name") || column == QLatin1String("colour")) {
            updateItem(area, curve);
            mPlot->replot();
        } else if (column != QLatin1String("is_computed") && mPlot->mActive && mPlot->mArray && !mPlot->mSelectedArea) {
            mPlot->recompute();
        }
    }

    Tebik::GappedQwtPlotCurve *curveOf(Tebil::ListenerAreaObject *area) const
    {
        const auto it = items.find(area);
        return it == items.end() ? nullptr : it->second.get();
    }

    // Searches by curve address and gives null for an item that is no area curve, such as a band
    // curve.
    Tebil::ListenerAreaObject *areaOf(const QwtPlotItem *curve) const
    {
        for (const auto &entry : items)
            if (entry.second.get() == curve)
                return entry.first;
        return nullptr;
    }

    ~AudienceMap() override
    {
        // Takes the curves off the plot before the map lets go of them, so the plot keeps no
        // pointer to a deleted curve.
        for (auto &entry : items)
            entry.second->detach();
    }

private:
    BsdAreaDistributionPlot *const mPlot;
};

BsdAreaDistributionPlot::BsdAreaDistributionPlot(QWidget *parent)
    : Tebik::CurvePlot(parent, tr("d [m]"), tr("Relative SPL [dB]"))
    , mLegend(new Tebik::HideableLegend(this, true))
    , mPicker(new DistributionPicker(canvas()))
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
    , mYAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, -100.0, 10.0, 5.0, this))
    , mAudienceMap(std::make_shared<AudienceMap>(this))
    , mWatcher(new QFutureWatcher<void>(this))
{
    mBusy->setText(tr("Updating Curves..."));
    connect(mYAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, [this](double lo, double hi) {
        setAxisScale(QwtPlot::yLeft, lo, hi);
        replot();
    });
    // Attached items have owners outside the plot: the destructor deletes the band curves and the
    // audience map releases its own. With automatic deletion on, they would be deleted twice.
    setAutoDelete(false);
    const QStringList octaves = Tebik::Din::bandNames(Tebik::Din::Octave);
    // Position 0 is broadband and the later ones are octaves. bandPen(), the legend hover and
    // mBandJobs all rely on this order.
    for (int i = 0; i < BandCurveCount; ++i) {
        auto *curve = new Tebik::GappedQwtPlotCurve;
        if (i == 0) {
            const QString title = tr("broadband");
            if (!title.isEmpty())
                curve->setTitle(title);
        } else {
            curve->setTitle(octaves.value(octaveBandOfCurve(i)));
        }
        curve->setPen(bandPen(i, false));
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setLegendAttribute(QwtPlotCurve::LegendShowLine);
        curve->attach(this);
        curve->setVisible(true);
        mBandCurves.append(curve);
    }
    connect(mWatcher, &QFutureWatcherBase::finished, this, &BsdAreaDistributionPlot::onJobsFinished);
    // The adjuster and the axis get the same start range, -30 to 5 dB.
    mYAdjuster->setLimits(QwtInterval(-30.0, 5.0));
    setAxisScale(QwtPlot::yLeft, -30.0, 5.0);
}

BsdAreaDistributionPlot::~BsdAreaDistributionPlot()
{
    // The area curves go below, while the plot is whole; no model adds any from here on.
    Tebil::Synchronizer::deleteChildrenOf(this);
    // Running jobs work on their own array copies and finish on the pool; only their report is dropped.
    disconnect(mWatcher, nullptr, this, nullptr);
    // Has to happen here, since the curves detach themselves from a plot that must still exist.
    mAudienceMap->clear();
    for (Tebik::GappedQwtPlotCurve *curve : mBandCurves) {
        curve->detach();
        delete curve;
    }
}

// Highlighting widens the broadband pen from 2 to 3 and an octave pen from 1 to 2. Octave colours
// count from 0, hence index - 1.
QPen BsdAreaDistributionPlot::bandPen(int index, bool highlighted) const
{
    if (index == 0)
        return QPen(QBrush(distributionPrimaryColour()), highlighted ? 3.0 : 2.0);
    const QColor colour = distributionOctaveColour(index - 1, highlighted);
    return highlighted ? QPen(QBrush(colour), 2.0) : QPen(colour);
}

// An area's curve is drawn at 80 % opacity and width 1, and when highlighted with its colour
// unchanged and width 2. A null area gets grey.
QPen BsdAreaDistributionPlot::areaPen(Tebil::ListenerAreaObject *area, bool highlighted) const
{
    QColor colour = area ? area->colour() : QColor(Qt::gray);
    if (!highlighted)
        colour.setAlphaF(0.8);
    return QPen(QBrush(colour), highlighted ? 2.0 : 1.0);
}

void BsdAreaDistributionPlot::setAudienceModel(AudienceInSightOfSpeakerModel *model)
{
    // Only the first model that is not null counts; later calls do nothing, so the control and the
    // connections are made once.
    if (mModel || !model)
        return;
    mModel = model;
    mControl = new AreaDistributionPlotControl(model, canvas());
    connect(mControl, &AreaDistributionPlotControl::areaChanged, this, &BsdAreaDistributionPlot::onAreaChanged);
    connect(mControl, &AreaDistributionPlotControl::bandChanged, this, &BsdAreaDistributionPlot::recompute);
    connect(mLegend, &Tebik::HideableLegend::hoveredItemChanged, this, &BsdAreaDistributionPlot::onLegendHoverChanged);
    // Called by hand to take over the control's initial area. It needs mControl, so it cannot come
    // before the control is created.
    onAreaChanged();
    // Without an area in the array's plane the plot stays empty: the room below its strip says why.
    auto *hint = new Tebik::EmptyRoomHint(
        canvas(),
        [this] {
            if (!mModel || mModel->rowCount() > 0)
                return QRect();
            QRect room = canvas()->rect();
            // The control is a child of the canvas, so its geometry is already in canvas
            // coordinates. If its last pixel row is 35, the hint's room starts at row 36.
            room.setTop(mControl->geometry().bottom() + 1);
            return room;
        },
        tr("No audience area lies in the array's plane: the level over one shows here once there is one."));
    // The hint's text depends on the row count, so it is repainted whenever that may have changed.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, hint, qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::modelReset, hint, qOverload<>(&QWidget::update));
    auto *synchronizer = new Tebil::Synchronizer(model, this);
    synchronizer->attach(mAudienceMap);
}

void BsdAreaDistributionPlot::setArray(const std::shared_ptr<Tebil::BeamsteeringArray> &array)
{
    mArray = array;
    // The selected area's segments are cut along the model's aim line, so they are renewed before
    // recompute() samples them.
    updateSegments();
    recompute();
}

void BsdAreaDistributionPlot::setActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    // Shows or hides the area curves at once; when switched off, recompute() merely cancels the
    // jobs and returns.
    mAudienceMap->updateAll();
    recompute();
}

void BsdAreaDistributionPlot::selectArea(Tebil::AbstractPersistentObject *area)
{
    // Passes on the id only. mSelectedArea itself changes in onAreaChanged(), once the control
    // reports the new area.
    if (mControl && area)
        mControl->setCurrentArea(area->id());
}

void BsdAreaDistributionPlot::onAreaChanged()
{
    // Otherwise edits of the area selected before would still trigger a recompute.
    if (mSelectedArea)
        disconnect(mSelectedArea, nullptr, this, nullptr);
    mSelectedArea = mControl ? mControl->currentArea() : nullptr;
    if (mSelectedArea) {
        connect(mSelectedArea, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &key) {
            if (Tebil::ListenerAreaObject::affectsDistribution(key)) {
                // recompute() reads the stored segments, so they have to be refreshed first.
                updateSegments();
                recompute();
            }
        });
    }
    updateSegments();
    recompute();
    // The visibility of the area curves depends on mSelectedArea, so it is renewed after the
    // selection has changed.
    mAudienceMap->updateAll();
}

// Clips the model's aim line to the area and gives the pieces with their heights. The result is
// empty without an area or a model, and may hold several pieces, which sampleSegments() separates
// by gaps.
std::vector<BsdAreaDistributionPlot::Segment> BsdAreaDistributionPlot::segmentsOf(Tebil::ListenerAreaObject *area) const
{
    std::vector<Segment> segments;
    if (!area || !mModel)
        return segments;
    for (const Tebil::Dad::AreaSegment &piece : Tebil::Dad::clipLineToArea(area, mModel->aimLine()))
        segments.push_back({{piece.start.x(), piece.start.y(), piece.startHeight},
                            {piece.end.x(), piece.end.y(), piece.endHeight}});
    return segments;
}

void BsdAreaDistributionPlot::updateSegments()
{
    mSelectedSegments = segmentsOf(mSelectedArea);
}

BsdAreaDistributionPlot::SampleSet BsdAreaDistributionPlot::sampleSegments(const std::vector<Segment> &segments)
{
    SampleSet set;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const Tebik::Point3d &a = segments[s].start;
        const Tebik::Point3d &b = segments[s].end;
        const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        // The sample count follows the length in space, slope included. It is at least 2, because
        // t divides by n - 1 and both ends are sampled.
        const int n = int(std::clamp<long>(std::lround(length * SamplesPerMetre), 2, MaximumSamples));
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            set.points.append(QVector3D(float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t),
                                        float(a.z + (b.z - a.z) * t)));
        }
        // A gap is the index of the next segment's first point. Two segments with 4 and 3 samples
        // give 7 points and the gap 4; the last segment adds none.
        if (s + 1 < segments.size())
            set.gaps.append(set.points.size());
    }
    return set;
}

// Joins distances and levels into curve points, relative to the given reference or, without one,
// to the curve's own maximum. Each gap adds a NaN point that breaks the line: 7 samples with a gap
// at 4 give 8 points, the fifth of them NaN.
QVector<QPointF> BsdAreaDistributionPlot::relativeCurvePoints(const QList<double> &distances,
                                                              const QList<double> &values, const QList<int> &gaps,
                                                              const double *reference)
{
    QVector<QPointF> points;
    // With fewer values than distances the pairs would not match, so the curve stays empty.
    if (values.size() < distances.size())
        return points;
    double level = 0.0;
    if (reference)
        level = *reference;
    else if (!values.isEmpty())
        level = *std::max_element(values.begin(), values.end());
    points.reserve(distances.size() + gaps.size());
    for (int i = 0; i < distances.size(); ++i) {
        if (gaps.contains(i))
            points.append(QPointF(distances.at(i), std::numeric_limits<double>::quiet_NaN()));
        points.append(QPointF(distances.at(i), values.at(i) - level));
    }
    return points;
}

// Sets the bottom axis to the range of the projected segments and returns true if it shows height
// instead of distance. recompute() must use the same coordinate for its samples.
bool BsdAreaDistributionPlot::updateDistanceAxis()
{
    if (!mModel || !mModel->hasSpeaker())
        return false;
    const Tebik::PlaneProjection projection = mModel->speakerPlaneProjection();
    const auto projectedLine = [&projection](const std::vector<Segment> &segments) {
        if (segments.empty())
            return QLineF();
        return projection.project(segments.front().start, segments.back().end);
    };
    double xMin = 1000.0;
    double xMax = 0.0;
    double yMin = 1000.0;
    double yMax = 0.0;
    // With replace set, one line alone fixes the range; otherwise the range grows to take in each
    // area's line.
    const auto include = [&](const QLineF &line, bool replace) {
        xMin = replace ? line.x1() : std::min(xMin, line.x1());
        xMax = replace ? line.x2() : std::max(xMax, line.x2());
        yMin = replace ? std::min(line.y1(), line.y2()) : std::min({yMin, line.y1(), line.y2()});
        yMax = replace ? std::max(line.y1(), line.y2()) : std::max({yMax, line.y1(), line.y2()});
    };
    if (mSelectedArea) {
        include(projectedLine(mSelectedSegments), true);
    } else {
        for (Tebil::ListenerAreaObject *area : mModel->areas())
            include(projectedLine(segmentsOf(area)), false);
    }
    // With no areas the start values 1000 and 0 are still in place, and this turns them into an
    // empty range at 0.
    xMin = std::min(xMin, xMax);
    yMin = std::min(yMin, yMax);
    // The longer extent wins, so that a steep area is not squeezed. A line from (2, 0) to (12, 3)
    // spans 10 by 3 and shows distance 2 to 12; one from (4, 0) to (5, 6) shows height 0 to 6.
    if (std::abs(yMax - yMin) > std::abs(xMax - xMin)) {
        setAxisScale(QwtPlot::xBottom, yMin, yMax);
        setAxisTitle(QwtPlot::xBottom, tr("z [m]"));
        return true;
    }
    setAxisScale(QwtPlot::xBottom, xMin, xMax);
    setAxisTitle(QwtPlot::xBottom, tr("d [m]"));
    return false;
}

// Drops the previous run completely before checking whether a new one is possible, so that results
// for an outdated array, area or band are not drawn.
void BsdAreaDistributionPlot::recompute()
{
    mDistances.clear();
    mGaps.clear();
    for (QFuture<double> &job : mBandJobs)
        job.cancel();
    mBandJobs.clear();
    for (AreaJob &job : mAreaJobs)
        job.future.cancel();
    mAreaJobs.clear();
    mWatcher->cancel();
    if (!mActive || !mArray || !mModel || !mModel->hasSpeaker())
        return;

    // Comes before the sampling, as its result decides which projected coordinate the samples use.
    const bool useHeight = updateDistanceAxis();
    const Tebik::PlaneProjection projection = mModel->speakerPlaneProjection();
    const auto abscissa = [&projection, useHeight](const QVector3D &p) {
        const QPointF projected = projection.project(p);
        return useHeight ? projected.y() : projected.x();
    };
    QList<QFuture<double>> parts;
    if (mSelectedArea) {
        const SampleSet samples = sampleSegments(mSelectedSegments);
        for (const QVector3D &p : samples.points)
            mDistances.append(abscissa(p));
        mGaps = samples.gaps;
        // Broadband goes first and the octaves follow in curve order, because onJobsFinished()
        // pairs jobs and curves by index.
        mBandJobs.append(mapRelativeSpl(*mArray, samples.points,
                                        Tebik::Din::bandGridFrequencies(Tebik::Din::Broadband, 0)));
        for (int k = 1; k < BandCurveCount; ++k)
            mBandJobs.append(mapRelativeSpl(*mArray, samples.points,
                                            Tebik::Din::bandGridFrequencies(Tebik::Din::Octave, octaveBandOfCurve(k))));
        parts = mBandJobs;
    } else {
        // The band curves belong to a selected area and would otherwise stay visible beside the
        // area curves.
        for (Tebik::GappedQwtPlotCurve *curve : mBandCurves)
            curve->setVisible(false);
        const QList<double> band = Tebik::Din::bandGridFrequencies(mControl->bandType(), mControl->bandIndex());
        for (Tebil::ListenerAreaObject *area : mModel->areas()) {
            const SampleSet samples = sampleSegments(segmentsOf(area));
            AreaJob job;
            // Each job carries its own distances and gaps, as every area has its own samples.
            job.area = area;
            for (const QVector3D &p : samples.points)
                job.distances.append(abscissa(p));
            job.gaps = samples.gaps;
            job.future = mapRelativeSpl(*mArray, samples.points, band);
            parts.append(job.future);
            mAreaJobs.append(job);
        }
    }
    mBusy->setBusy(true);
    // Joining the parts lets one finished signal stand for the whole run. It comes last, since
    // onJobsFinished() reads the lists filled above.
    mWatcher->setFuture(Tebik::AsyncFuture::combine(parts, this));
}

void BsdAreaDistributionPlot::onJobsFinished()
{
    // Comes before the cancel check, so that a cancelled run also takes the busy animation down.
    mBusy->setBusy(false);
    if (mWatcher->future().isCanceled())
        return;
    // A job that failed keeps the curves as they are; it must not take the window down.
    try {
        if (!mBandJobs.isEmpty()) {
            for (int i = 0; i < mBandCurves.size() && i < mBandJobs.size(); ++i) {
                QFuture<double> job = mBandJobs.at(i);
                // Rethrows an exception from the job, which the handlers below then catch.
                job.waitForFinished();
                Tebik::setGappedSamples(mBandCurves.at(i), relativeCurvePoints(mDistances, job.results(), mGaps));
                mBandCurves.at(i)->setVisible(true);
            }
        } else {
            for (Tebik::GappedQwtPlotCurve *curve : mBandCurves)
                curve->setVisible(false);
        }
        // All area curves share the highest level of any area as reference, so they stay
        // comparable: peaks of -3 and -9 are drawn at 0 and -6.
        double reference = std::numeric_limits<double>::lowest();
        QList<QList<double>> results;
        // Every area result is collected before the first area curve changes, so a failing job
        // leaves all of them untouched.
        for (AreaJob &job : mAreaJobs) {
            job.future.waitForFinished();
            results.append(job.future.results());
            for (const double value : results.last())
                reference = std::max(reference, value);
        }
        for (int j = 0; j < mAreaJobs.size(); ++j) {
            const AreaJob &job = mAreaJobs.at(j);
            // An area that has left the map since the jobs started gives null, and its result is
            // dropped.
            if (Tebik::GappedQwtPlotCurve *curve = mAudienceMap->curveOf(job.area))
                Tebik::setGappedSamples(curve, relativeCurvePoints(job.distances, results.at(j), job.gaps, &reference));
        }
    } catch (const std::exception &e) {
        qWarning() << "Area distribution not updated:" << e.what();
    } catch (...) {
        qWarning() << "Area distribution not updated: a job failed";
    }
    replot();
}

void BsdAreaDistributionPlot::onLegendHoverChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered)
{
    const auto restyle = [this](QwtPlotItem *item, bool highlighted) {
        if (!item)
            return;
        // The cast serves only to compare addresses, so an item that is no band curve does no harm
        // here.
        const int band = mBandCurves.indexOf(static_cast<Tebik::GappedQwtPlotCurve *>(item));
        if (band >= 0) {
            mBandCurves.at(band)->setPen(bandPen(band, highlighted));
            return;
        }
        if (Tebil::ListenerAreaObject *area = mAudienceMap->areaOf(item))
            mAudienceMap->curveOf(area)->setPen(areaPen(area, highlighted));
    };
    // The old item is reset first, so if both are the same item it ends up highlighted.
    restyle(unhovered, false);
    restyle(hovered, true);
    replot();
}

// Static, as the picker calls it without a plot. The first number is in metres whether the axis
// shows distance or height.
QString BsdAreaDistributionPlot::trackerText(const QPointF &pos)
{
    return QStringLiteral("%1 m | %2 dB").arg(Tebik::readoutNumber(pos.x(), 2), Tebik::readoutNumber(pos.y(), 1));
}

Tebik::GappedQwtPlotCurve *BsdAreaDistributionPlot::areaCurve(Tebil::ListenerAreaObject *area) const
{
    return mAudienceMap->curveOf(area);
}

// The legend holds the text colour and background for the getters; the setters pass the same value
// to the picker, so both have to be changed together.
QColor BsdAreaDistributionPlot::fontColor() const
{
    return mLegend->textPen().color();
}

void BsdAreaDistributionPlot::setFontColor(const QColor &colour)
{
    mLegend->setTextPen(QPen(colour));
    mPicker->setTextColor(colour);
}

QBrush BsdAreaDistributionPlot::fontBackground() const
{
    return mLegend->backgroundBrush();
}

void BsdAreaDistributionPlot::setFontBackground(const QBrush &brush)
{
    mLegend->setBackgroundBrush(brush);
    mPicker->setBackgroundBrush(brush);
}

} // namespace Dad
} // namespace Zuv
