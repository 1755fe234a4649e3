/*
 * Ties the curve selection, the simulation and the four plots together. A change of input or
 * routing rebuilds the curve list, updateShowState() turns the selection into mShown and the
 * visible items, and showCurve() fetches each shown curve. A complete result is drawn; an
 * incomplete one is requested, which disables the group and shows the busy label until
 * finishIfComplete() finds the shown curves complete. Results reported later enter through
 * onResultCompleted(). The extra curve takes a path of its own: it comes from the picker and is
 * neither requested nor waited for.
 */
#include "zuv/designer/plots/plotgroup.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/plots/extracurvepicker.h"
#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/phaseplot.h"
#include "zuv/designer/plots/plotgroupcontrol.h"

#include "tebil/curves/curvecalculator.h"
#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/curveseries.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/style/uistyle.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <qwt_scale_widget.h>

#include <algorithm>

using Tebil::FullCurveId;

namespace {

// These limits fix which curve items exist. The control may list channels beyond them, and
// updateShowState() leaves those out.
constexpr int kPlottedInputs = 8;
constexpr int kPlottedOutputs = 6;

//! A result type that stands for a result not available yet: requested like an incomplete curve.
constexpr int kPendingResultType = 5;

//! Some output of the preset has its crossover FIR switched on.
bool usesFir(const Tebik::DPreset *preset)
{
    // Goes over the output count of the preset, not kPlottedOutputs, so a FIR on an output without
    // curve items counts as well.
    const int outputs = Tebik::deviceOutputCount(*preset);
    for (int o = 0; o < outputs; ++o) {
        const Tebik::TIAddr active =
            Tebik::deviceOutputAddr(o).child(QStringLiteral("crossover-fir")).child(QStringLiteral("active"));
        if (Tebik::presetValueFlag(preset, active, false))
            return true;
    }
    return false;
}

QList<double> toDoubles(const std::vector<float> &values)
{
    return QList<double>(values.cbegin(), values.cend());
}

/*!
 * A plot's checkable box. Unchecked, it still asks for the width its plot
 * needs: the column's least width is the same whichever plots are shown, so
 * that checking one in a window made as narrow as it goes neither squeezes
 * the plots below their least width nor widens the window under the user.
 */
class PlotBox : public QGroupBox
{
public:
    PlotBox(const QString &title, QWidget *plot)
        : QGroupBox(title)
        , mPlot(plot)
    {
    }

    QSize minimumSizeHint() const override
    {
        QSize hint = QGroupBox::minimumSizeHint();
        // A layout ignores hidden widgets, so the width of the plot is missing from the hint and
        // is added here with the margins of box and layout. A plot 300 wide with 4 on each side
        // asks for 308. The height stays as it is, which keeps an unchecked box low. isHidden() is
        // used because isVisible() is also false while just a parent is hidden.
        if (mPlot->isHidden() && layout()) {
            const QMargins around = contentsMargins() + layout()->contentsMargins();
            hint.setWidth(std::max(hint.width(), mPlot->minimumSizeHint().width() + around.left() + around.right()));
        }
        return hint;
    }

private:
    QWidget *mPlot;
};

} // namespace

// Lists every curve that gets items: 8 inputs with 5 kinds, 6 outputs with 6 kinds and the extra
// curve, 77 ids in all. The constructor creates the items from it once, so a new kind must be
// added here before it can be shown.
QList<FullCurveId> PlotGroup::plottedCurveIds()
{
    QList<FullCurveId> ids;
    for (int i = 0; i < kPlottedInputs; ++i)
        for (int kind : {FullCurveId::Sum, FullCurveId::MasterEq, FullCurveId::RoomEq, FullCurveId::Net, FullCurveId::Target})
            ids << FullCurveId{kind, FullCurveId::Input, i};
    for (int o = 0; o < kPlottedOutputs; ++o)
        for (int kind : {FullCurveId::Measurement, FullCurveId::Iir, FullCurveId::Fir, FullCurveId::NetFilter,
                         FullCurveId::NetFilterPlusAmp, FullCurveId::Net})
            ids << FullCurveId{kind, FullCurveId::Output, o};
    // Has to equal the picker's curveId, under which the extra curve is looked up, shown and
    // drawn.
    ids << FullCurveId{FullCurveId::ExtraCurve, FullCurveId::Input, 0};
    return ids;
}

PlotGroup::PlotGroup(Tebil::SignalFlowSim *sim, Tebil::DbManager *database, PresetManager *manager, QWidget *parent)
    : QWidget(parent)
    , mControl(new PlotGroupControl(sim->preset(), this))
    , mPicker(new ExtraCurvePicker(database, sim, manager, this))
    , mAmplitudePlot(new EqPlot(database->projectSettings()))
    , mPhasePlot(new PhasePlot)
    , mGroupDelayPlot(new GroupDelayPlot(database->projectSettings()))
    , mFirPlot(new FirCoeffPlot)
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://hmxdeveloper/busy.gif"), this))
    , mSim(sim)
    , mSplitter(new QSplitter(Qt::Vertical))
{
    Zuv::Designer::initDesignerResources();
    mBusy->setText(tr("Recomputing Graphs..."));
    mBusy->setAutoFillBackground(true);
    mBusy->setStyleSheet(Tebik::floatingLabelStyle);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(9, 0, 0, 0);
    grid->addWidget(mControl, 0, 0);
    grid->addWidget(mPicker, 1, 0);
    auto *plots = new QVBoxLayout;
    plots->setContentsMargins(0, 0, 0, 0);
    mSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Keeps the handles from dragging a box to nothing, so that its check box stays within reach.
    mSplitter->setChildrenCollapsible(false);
    plots->addWidget(mSplitter);
    grid->addLayout(plots, 0, 1, -1, 1);

    addPlotBox(tr("Amplitude"), mAmplitudePlot);
    addPlotBox(tr("Phase"), mPhasePlot);
    addPlotBox(tr("Group Delay"), mGroupDelayPlot);
    addPlotBox(tr("FIR Coeffs"), mFirPlot);
    // Unchecked only after addPlotBox() has connected the toggle, which hides the plot and folds
    // the box. The indexes follow the order of the calls above: 1 is the phase plot, 3 the FIR
    // plot.
    mBoxes.at(1)->setChecked(false);
    mBoxes.at(3)->setChecked(false);

    for (QwtPlot *plot : std::initializer_list<QwtPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot})
        plot->axisWidget(QwtPlot::xBottom)->setMinBorderDist(60, 50);
    for (QwtPlot *plot : std::initializer_list<QwtPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot, mFirPlot})
        plot->axisWidget(QwtPlot::yRight)->setMargin(1);

    connect(mSim, &Tebil::SignalFlowSim::resultInvalidated, this, &PlotGroup::onResultInvalidated);
    connect(mSim, &Tebil::SignalFlowSim::resultCompleted, this, &PlotGroup::onResultCompleted);
    connect(mSim, &Tebil::SignalFlowSim::routingChanged, this, &PlotGroup::onRoutingChanged);
    connect(mSim, &Tebil::SignalFlowSim::samplerateChanged, this, &PlotGroup::updateFrequencyRange);
    connect(mSim, &Tebil::SignalFlowSim::latencyChanged, mPhasePlot, &PhasePlot::setOutputLatency);
    connect(mControl, &PlotGroupControl::stateChanged, this, &PlotGroup::updateShowState);
    connect(mControl, &PlotGroupControl::currentInputChanged, this, &PlotGroup::onInputChanged);
    connect(mControl, &PlotGroupControl::currentFreqRangeChanged, this, &PlotGroup::updateFrequencyRange);
    connect(mPicker, &ExtraCurvePicker::curveChanged, this, &PlotGroup::onExtraCurveChanged);
    Tebik::DPreset *preset = mSim->preset();
    const auto followFirUse = [this, preset] { mFirPlot->setFirInUse(usesFir(preset)); };
    // Value changes can be frequent, so only those at a crossover FIR address start a new search
    // over the outputs. The two signals below may bring other outputs or values at once and always
    // start one.
    connect(preset, &Tebik::DPreset::valueChanged, this, [followFirUse](const Tebik::TIAddr &addr) {
        if (addr.containsTag(QStringLiteral("crossover-fir")))
            followFirUse();
    });
    connect(preset, &Tebik::DPreset::structureChanged, this, followFirUse);
    connect(preset, &Tebik::DPreset::presetChanged, this, followFirUse);
    // No signal has reported the present state yet, so it is taken over by hand.
    followFirUse();

    // The items must exist before the list is built and a selection is shown: hasCurveItems()
    // drops ids without items.
    const QList<FullCurveId> ids = plottedCurveIds();
    for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot, mFirPlot})
        plot->createCurves(ids);
    rebuildCurveList();
    const int input = mControl->currentInput();
    if (input >= 0)
        mControl->setSelection({FullCurveId{FullCurveId::Net, FullCurveId::Input, input}});
    mAmplitudePlot->restoreSplRange();
    mGroupDelayPlot->restoreRange();
    showAllCurves();
}

PlotGroup::~PlotGroup() = default;

void PlotGroup::addPlotBox(const QString &title, QWidget *plot)
{
    auto *box = new PlotBox(title, plot);
    box->setCheckable(true);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(plot);
    // Taken before the box is added, this is the box's position in the splitter. The toggle
    // handler uses it to index the sizes, so boxes must not be reordered or removed later.
    const int index = mSplitter->count();
    mSplitter->addWidget(box);
    mBoxes << box;
    connect(box, &QGroupBox::toggled, this, [this, box, plot, index](bool on) {
        // The plot is hidden first, since the box's minimum height read below is only that of a
        // folded box once the plot is gone.
        plot->setVisible(on);
        QList<int> sizes = mSplitter->sizes();
        // The splitter treats the sizes as weights and respects minimum sizes: 0 leaves a folded
        // box its title, 400 gives an opened one a share beside the others.
        sizes[index] = on ? 400 : 0;
        // The maximum height holds a folded box at its title, so the room it gives up goes to the
        // other boxes.
        box->setMaximumHeight(on ? 10000 : box->minimumSizeHint().height());
        mSplitter->setSizes(sizes);
    });
}

bool PlotGroup::hasCurveItems(const FullCurveId &id) const
{
    // One plot can answer for the four, as the constructor creates the same ids in each.
    return mAmplitudePlot->curveItem(id) != nullptr;
}

bool PlotGroup::allCurvesComplete() const
{
    for (const FullCurveId &id : mShown) {
        // The simulation never computes the extra curve, so waiting for it would keep the group
        // disabled for good.
        if (id == mPicker->curveId)
            continue;
        if (!mSim->hasCurve(id) || !mSim->isCurveComplete(id))
            return false;
    }
    // With nothing shown there is nothing to wait for, and the answer is true.
    return true;
}

void PlotGroup::rebuildCurveList()
{
    // A negative index means that no input is chosen; the list then stays as it is.
    const int a = mControl->currentInput();
    if (a < 0)
        return;
    const QList<int> outs = mSim->routing().value(a);
    // Without input EQ the lists are shorter: 2 curves for the input and 3 for each output instead
    // of 5 and 6. An input routed to two outputs lists 17 curves with EQ and 8 without.
    const bool eq = mSim->hasInputEq();

    PlotGroupControl::CurveGroups groups;
    // Outputs are keyed by their index, so -1 is free for the curves of the input itself.
    QList<FullCurveId> &inputGroup = groups[-1];
    inputGroup << FullCurveId{FullCurveId::Net, FullCurveId::Input, a} << FullCurveId{FullCurveId::Target, FullCurveId::Input, a};
    if (eq)
        inputGroup << FullCurveId{FullCurveId::RoomEq, FullCurveId::Input, a}
                   << FullCurveId{FullCurveId::MasterEq, FullCurveId::Input, a}
                   << FullCurveId{FullCurveId::Sum, FullCurveId::Input, a};
    for (int f : outs) {
        QList<FullCurveId> &group = groups[f];
        group << FullCurveId{FullCurveId::Net, FullCurveId::Output, f};
        if (eq)
            group << FullCurveId{FullCurveId::NetFilterPlusAmp, FullCurveId::Output, f}
                  << FullCurveId{FullCurveId::NetFilter, FullCurveId::Output, f};
        group << FullCurveId{FullCurveId::Fir, FullCurveId::Output, f};
        if (eq)
            group << FullCurveId{FullCurveId::Iir, FullCurveId::Output, f};
        group << FullCurveId{FullCurveId::Measurement, FullCurveId::Output, f};
    }

    // Read before setCurves() replaces the list, because the choices for the previous input are
    // carried over below.
    const QSet<FullCurveId> previous = mControl->selection();
    mControl->setCurves(groups, mAmplitudePlot);
    // The automatic phase offset depends on both the outputs and their latencies. The delays are
    // read here as well, so outputs new to the plot do not have to wait for the next
    // latencyChanged().
    mPhasePlot->setOutputs(outs);
    for (int f : outs)
        mPhasePlot->setOutputLatency(f, mSim->targetDelay(f));
    updateOutputHeaders();

    // Input-side choices follow the user from input to input.
    QSet<FullCurveId> selection = mControl->selection();
    // With the room EQ of input 0 ticked, a change to input 2 ticks the room EQ of input 2. Output
    // choices are not carried over here; they stay as setCurves() left them.
    for (const FullCurveId &id : previous)
        if (id.side == FullCurveId::Input)
            selection.insert(FullCurveId{id.kind, FullCurveId::Input, a});
    mControl->setSelection(selection);
}

void PlotGroup::updateOutputHeaders()
{
    QList<QPair<QString, bool>> headers;
    const QList<int> outs = mSim->routing().value(mControl->currentInput());
    // A header carries no output index, so the headers have to come in the order of the routing,
    // the same order in which the groups were filled.
    for (int f : outs)
        headers << qMakePair(mSim->outputName(f), mSim->isOutputMuted(f));
    mControl->setOutputHeaders(headers);
}

void PlotGroup::updateShowState()
{
    qDebug() << "Updating show state...";
    QSet<FullCurveId> set;
    for (const FullCurveId &id : mControl->selection()) {
        // A channel beyond the plotted ones is listed but has no items to draw into.
        if (hasCurveItems(id))
            set.insert(id);
    }
    if (mPicker->isCurveEnabled())
        set.insert(mPicker->curveId);
    for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot, mFirPlot})
        plot->setVisibleCurves(set);
    // Stored before showAllCurves(), which draws from mShown, and before results arrive, which are
    // checked against it.
    mShown = set;
    showAllCurves();
}

void PlotGroup::setSelectedInput(int input)
{
    mControl->setSelectedInput(input);
}

void PlotGroup::restoreAxisRanges()
{
    mAmplitudePlot->restoreSplRange();
    mGroupDelayPlot->restoreRange();
    showAllCurves();
}

void PlotGroup::showAllCurves()
{
    // Iterates over a copy: showing a curve can emit curveComputationCompleted(), and a receiver
    // that changes the selection would replace mShown during the loop.
    const QSet<FullCurveId> shown = mShown;
    for (const FullCurveId &id : shown)
        showCurve(id);
}

void PlotGroup::showCurve(const FullCurveId &id)
{
    if (id == mPicker->curveId) {
        showExtraCurve();
        return;
    }
    // A curve can have several results, such as a response and FIR coefficients, and each is
    // handed on separately.
    const QList<int> types = mSim->resultTypes(id);
    for (int type : types)
        showResult(id, type);
}

void PlotGroup::requestRecomputation(const FullCurveId &id)
{
    mSim->requestCurve(id);
    mBusy->setBusy(true);
    // Disabling the group also blocks the control and the picker, so the selection cannot be
    // changed by hand while a curve is computed. finishIfComplete() is the one place that enables
    // it again.
    setEnabled(false);
}

void PlotGroup::finishIfComplete()
{
    // Several curves may be pending at once; the group stays busy until the last shown one is
    // complete.
    if (!allCurvesComplete())
        return;
    mBusy->setBusy(false);
    setEnabled(true);
    Q_EMIT curveComputationCompleted();
}

void PlotGroup::showResult(const FullCurveId &id, int type)
{
    // An incomplete curve is not drawn even if it has a result. It comes back through
    // onResultCompleted(), which starts over with the result types.
    if (type == kPendingResultType || !mSim->isCurveComplete(id)) {
        qDebug().noquote() << id.toString() << "is not complete. Trigger recomputation.";
        requestRecomputation(id);
        return;
    }
    switch (type) {
    case Tebil::CurveCalculator::ComplexCurveResult:
        drawSeries(id, Tebik::CurveSeries::fromSplCurve(mSim->complexCurve(id)));
        break;
    case Tebil::CurveCalculator::CurveDataResult: {
        const Tebil::CurveData data = mSim->curveResult(id);
        const Tebik::SampledResponse response{data.values, data.frequencies};
        // Both kinds arrive as sampled values; only the id tells a gain from a sound pressure, and
        // the two are converted differently.
        drawSeries(id, id.isTransferFunction() ? Tebik::CurveSeries::fromGainCurve(response)
                                               : Tebik::CurveSeries::fromSplCurve2(response));
        break;
    }
    case Tebil::CurveCalculator::FirFilterResult:
        showFirCoeffs(id);
        break;
    default:
        // Curves on another grid and impulse responses have no plot here.
        break;
    }
    // Reached for results without a plot too, so that they do not leave the group disabled.
    finishIfComplete();
}

void PlotGroup::drawSeries(const FullCurveId &id, const Tebik::CurveSeries &series)
{
    mAmplitudePlot->setCurveSamples(id, series.frequency, series.level);
    mPhasePlot->setCurveSamples(id, series.frequency, series.phase);
    // The group delay is derived from the series and brings its own frequencies, which must be
    // used with it instead of those of the series.
    const Tebik::GroupDelaySeries delay = series.groupDelay();
    mGroupDelayPlot->setCurveSamples(id, delay.frequency, delay.groupDelay);
}

void PlotGroup::showFirCoeffs(const FullCurveId &id)
{
    const Tebik::FirFilter *fir = mSim->firFilter(id);
    if (!fir)
        return;
    const Tebil::DelayValue delay = mSim->firTiming(id.index);
    qDebug().noquote() << "Show FIR coeffs" << id.toString() << ", coeffs:" << fir->taps().size()
                       << ", window:" << fir->window().size() << ", delay:" << delay.seconds * delay.sampleRate
                       << "samples";
    const double fs = fir->grid().sr;
    const auto timesOf = [fs, &delay](size_t count) {
        QList<double> times;
        times.reserve(int(count));
        // Sample i lies at i / fs seconds plus the delay of the filter, in ms. At 48000 Hz with a
        // delay of 0.002 s, tap 0 is drawn at 2 ms and tap 48 at 3 ms.
        for (size_t i = 0; i < count; ++i)
            times << 1000.0 * double(i) / fs + 1000.0 * delay.seconds;
        return times;
    };
    // Taps and window get time lists of their own, as nothing here requires them to be equally
    // long.
    mFirPlot->setCurveSamples(id, timesOf(fir->taps().size()), toDoubles(fir->taps()));
    mFirPlot->setWindowSamples(id, timesOf(fir->window().size()), toDoubles(fir->window()));
}

void PlotGroup::showExtraCurve()
{
    const Tebik::ComplexCurve curve = mPicker->curve();
    const FullCurveId id = mPicker->curveId;
    // No points means no curve, and empty samples clear the old one. The FIR plot is left out
    // because the extra curve is never drawn there.
    if (curve.values.isEmpty()) {
        for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot})
            plot->setCurveSamples(id, {}, {});
        return;
    }
    drawSeries(id, Tebik::CurveSeries::fromSplCurve(curve));
}

void PlotGroup::onExtraCurveChanged()
{
    // The shown set holds the extra curve exactly while its box is checked.
    if (mPicker->isCurveEnabled() != mShown.contains(mPicker->curveId))
        updateShowState();
    else
        showExtraCurve();
}

void PlotGroup::onResultCompleted(const FullCurveId &id)
{
    // A result for a curve that is not shown is ignored; it is fetched from the simulation once
    // the curve is selected.
    if (mShown.contains(id))
        showCurve(id);
}

void PlotGroup::onResultInvalidated(const FullCurveId &id)
{
    // Hidden curves are not recomputed here. If one is shown later, showResult() finds it
    // incomplete and requests it then.
    if (!mShown.contains(id))
        return;
    qDebug().noquote() << "Triggering recomputation of" << id.toString();
    requestRecomputation(id);
}

void PlotGroup::onInputChanged()
{
    // The picker gets the input first, so that the extra curve fetched further down already has
    // the EQs of the new input.
    mPicker->setInput(mControl->currentInput());
    onRoutingChanged();
}

void PlotGroup::onRoutingChanged()
{
    // The order matters: the rebuilt list settles the selection, and updateShowState() reads it.
    // The last call is needed when the new selection holds no simulated curve, since no result
    // would then end a busy state left from before.
    rebuildCurveList();
    updateShowState();
    finishIfComplete();
}

void PlotGroup::updateFrequencyRange()
{
    // Range 0 ends at 20 kHz, any other at half the sample rate, which is 24000 Hz for 48000 Hz.
    // The FIR plot is left out because its horizontal axis is time.
    const double upper = mControl->currentFreqRange() == 0 ? 20000.0 : mSim->sampleRate() / 2.0;
    for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{mAmplitudePlot, mPhasePlot, mGroupDelayPlot})
        plot->setFrequencyRange(upper);
}
