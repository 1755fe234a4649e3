/*
 * Turns a preset's input-to-output routing into a graph of curve calculators and relays their
 * state changes as signals. Preset changes lead to rebuild(), which derives the routing, adopts
 * the sample rate and then recreates the calculators; the order matters because the calculators
 * are built from the routing and the frequency list as they stand at that moment. Queries look a
 * calculator up by curve id in one shared table. A FIR curve that goes stale is requested again at
 * once, and when the last routed one is complete allFirsCompleted follows.
 */
#include "tebil/curves/signalflowsim.h"

#include "tebil/curves/autolcpmcomputation.h"
#include "tebil/curves/fircurvecalculators.h"
#include "tebil/curves/iircurvecalculator.h"
#include "tebil/curves/outputcurvecalculators.h"
#include "tebil/curves/sumcurvecalculator.h"

#include "tebil/devpresets/rules/inputrouting.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace Tebil {

namespace {

QList<double> plotFrequencies(double sampleRate)
{
    QList<double> f;
    // The upper end is half the sample rate, 24000 Hz at 48000 Hz, so the list has to be made anew
    // whenever the rate changes.
    Tebik::logSpacedFrequencies(f, 1000, 20.0, sampleRate / 2.0);
    return f;
}

Tebik::TIAddr inputAddr(int i)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), i};
}

} // namespace

// The frequency list starts out for 48000 Hz to match the initial mSampleRate; rebuild() then
// replaces both together or neither. The preset and the two measurement lists are kept as plain
// pointers and have to stay valid while this object is in use.
SignalFlowSim::SignalFlowSim(Tebik::DPreset *preset, MeasurementListModel *measurements,
                             MeasurementListModel *extraMeasurements, QObject *parent)
    : QObject(parent), mPreset(preset), mMeasurements(measurements), mExtraMeasurements(extraMeasurements),
      mFrequencies(plotFrequencies(48000.0))
{
    connect(preset, &Tebik::DPreset::presetChanged, this, &SignalFlowSim::rebuild);
    // Queued, so the rebuild runs from the event loop once the code that changed the structure has
    // returned. Until then the graph still reflects the previous structure.
    connect(
        preset, &Tebik::DPreset::structureChanged, this,
        [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) { onPresetStructureChanged(parent); },
        Qt::QueuedConnection);
    connect(preset, &Tebik::DPreset::valueChanged, this, &SignalFlowSim::onPresetValueChanged);
    // No one can be connected to this object's signals yet, so the owner learns the first routing
    // and rate from the getters.
    rebuild();
}

SignalFlowSim::~SignalFlowSim() = default;

void SignalFlowSim::rebuild()
{
    mRouting.clear();
    // The type node of input 0 decides for the whole device. Without it there is a single input 0
    // of type 0, and every output gets type 0 as well.
    const bool typed = mPreset->contains(Tebik::TIAddr::fromString(QStringLiteral("/device/input[0]/inputtype")));
    QList<int> inputTypes{0};
    QList<int> outputTypes;
    if (typed) {
        inputTypes.clear();
        // The position in this list becomes the input index in mRouting, and the same holds for
        // the outputs below, so the values have to come in index order.
        for (const QVariant &v : Tebik::valuesUnder(*mPreset, Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]/inputtype"))))
            inputTypes.append(v.toInt());
        for (const QVariant &v : Tebik::valuesUnder(*mPreset, Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/inputtype"))))
            outputTypes.append(v.toInt());
    } else {
        for (int j = 0; j < outputCount(); ++j)
            outputTypes.append(0);
    }
    // An output may be listed under several inputs, and an input without a match keeps an empty
    // list. If input 0 accepts the types of outputs 0 and 2, and input 1 those of outputs 1 and 2,
    // the result is 0 to [0, 2] and 1 to [1, 2].
    for (int i = 0; i < inputTypes.size(); ++i) {
        const QSet<int> compatible = compatibleInputTypes(inputTypes.at(i));
        QList<int> outputs;
        for (int j = 0; j < outputTypes.size(); ++j)
            if (compatible.contains(outputTypes.at(j)))
                outputs.append(j);
        mRouting.insert(i, outputs);
    }
    const double r = Tebik::sampleRateOf(mPreset);
    // samplerateChanged goes out while the previous calculators are still in the table;
    // routingChanged is the signal after which the new graph can be queried.
    if (!(r == mSampleRate)) {
        mSampleRate = r;
        mFrequencies = plotFrequencies(r);
        Q_EMIT samplerateChanged();
    }
    buildCalculators();
    Q_EMIT routingChanged();
}

// Works output by output first and input by input second, because an input's sum and its joint FIR
// design take the calculators of its outputs as sources.
void SignalFlowSim::buildCalculators()
{
    mCalculators.clear();
    // Each output gets one set of calculators however many inputs feed it: [0, 2] and [1, 2] give
    // 0, 1, 2. QHash iterates in no defined order, hence the sorting here and of the feeding
    // inputs below.
    QList<int> routed;
    for (const QList<int> &outs : qAsConst(mRouting))
        for (int j : outs)
            if (!routed.contains(j))
                routed.append(j);
    std::sort(routed.begin(), routed.end());

    std::map<int, std::shared_ptr<CurveCalculator>> nets;
    std::map<int, std::shared_ptr<FirCurveCalculator>> firs;
    for (int j : qAsConst(routed)) {
        const Tebik::TIAddr out = Tebik::deviceOutputAddr(j);
        QList<Tebik::TIAddr> feeding;
        for (auto it = mRouting.cbegin(); it != mRouting.cend(); ++it)
            if (it.value().contains(j))
                feeding.append(inputAddr(it.key()));
        std::sort(feeding.begin(), feeding.end());
        auto measurement = std::make_shared<MeasurementCurveCalculator>(mMeasurements, mPreset,
                                                                        out.child(QStringLiteral("measurement-id")));
        // The calculators are chained through their constructor arguments: measurement to pre-FIR
        // to FIR, and from the FIR on to output, crossover and net filter. A source therefore has
        // to be created before its users.
        auto preFir = std::make_shared<FirSourceCurveCalculator>(measurement, mPreset, out, mMeasurements);
        auto fir = std::make_shared<FirCurveCalculator>(preFir, mFrequencies, mPreset, out, mExtraMeasurements);
        auto net = std::make_shared<OutputCurveCalculator>(preFir, fir, mPreset, out);
        auto iir = std::make_shared<IirCurveCalculator>(mFrequencies, mPreset, out, FullCurveId::Iir);
        auto crossover = std::make_shared<CrossoverCurveCalculator>(fir, mPreset, out);
        auto netFilter = std::make_shared<NetFilterCurveCalculator>(fir, mPreset, out, feeding);
        auto netFilterPlus = std::make_shared<NetFilterPlusCurveCalculator>(netFilter, mPreset, out);
        for (const std::shared_ptr<CurveCalculator> &c :
             {std::shared_ptr<CurveCalculator>(measurement), std::shared_ptr<CurveCalculator>(preFir),
              std::shared_ptr<CurveCalculator>(fir), std::shared_ptr<CurveCalculator>(net),
              std::shared_ptr<CurveCalculator>(iir), std::shared_ptr<CurveCalculator>(netFilter),
              std::shared_ptr<CurveCalculator>(netFilterPlus), std::shared_ptr<CurveCalculator>(crossover)})
            registerCalculator(c);
        // Kept with their concrete types for the second pass. The at() calls there find an entry
        // for each output, since routed holds every output that occurs in mRouting.
        nets[j] = net;
        firs[j] = fir;
    }

    QList<int> inputs = mRouting.keys();
    std::sort(inputs.begin(), inputs.end());
    for (int i : qAsConst(inputs)) {
        const QList<int> outs = mRouting.value(i);
        const Tebik::TIAddr in = inputAddr(i);
        QList<std::shared_ptr<CurveCalculator>> outputNets;
        // Filled in the order of outs, so that position p in the loop below names the same output
        // as entry p here.
        std::vector<std::shared_ptr<CurveCalculator>> preFirs;
        for (int j : outs) {
            outputNets.append(nets.at(j));
            preFirs.push_back(mCalculators.value(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, j}));
        }
        // The joint design is not put into mCalculators, and this function drops its own reference
        // at the end of the iteration. It lives on just through the FIR calculators that take it
        // over.
        auto lcpm = std::make_shared<AutoLcpmComputation>(mPreset, in, mExtraMeasurements, std::move(preFirs));
        connect(lcpm.get(), &AutoLcpmComputation::previousResultInvalidated, this,
                [this, in] { Q_EMIT autoLcpmFirsInvalidated(in); });
        // p is the position among this input's outputs, not the output index: output 2 in [0, 2]
        // has p = 1. A FIR shared by several inputs stays with the lowest input index. If output 2
        // already reports input 0 when input 1 is handled, 0 > 1 is false and it is left alone.
        for (int p = 0; p < outs.size(); ++p) {
            FirCurveCalculator *fir = firs.at(outs.at(p)).get();
            const std::optional<Tebik::TIAddr> held = fir->autoLcpmInput();
            if (!held || held->last().index > i)
                fir->setAutoLcpmComputation(lcpm, p);
        }
        auto sum = std::make_shared<SumCurveCalculator>(outputNets, mPreset, i);
        registerCalculator(sum);
        registerCalculator(std::make_shared<TotalCurveCalculator>(sum, mPreset, in));
        registerCalculator(std::make_shared<FirTargetCurveCalculator>(mPreset, in, mExtraMeasurements));
        for (int kind : {FullCurveId::MasterEq, FullCurveId::RoomEq, FullCurveId::Iir})
            registerCalculator(std::make_shared<IirCurveCalculator>(mFrequencies, mPreset, in, kind));
    }
}

// An equal curve id would replace the earlier entry. The two connections made here are what brings
// a calculator's state changes into this object's own signals and the FIR bookkeeping.
void SignalFlowSim::registerCalculator(const std::shared_ptr<CurveCalculator> &calculator)
{
    mCalculators.insert(calculator->curveId(), calculator);
    connect(calculator.get(), &CurveCalculator::resultInvalidated, this, &SignalFlowSim::onCalculatorInvalidated);
    connect(calculator.get(), &CurveCalculator::resultCompleted, this, &SignalFlowSim::onCalculatorCompleted);
}

void SignalFlowSim::onCalculatorInvalidated(const FullCurveId &id)
{
    Q_EMIT resultInvalidated(id);
    if (id.kind == FullCurveId::Fir) {
        // Set before the request, because a request that completes at once would otherwise reach
        // onCalculatorCompleted() with the flag still down and allFirsCompleted would be missed.
        mFirsPending = true;
        if (const auto c = calculator(id))
            c->request();
    }
}

// Sends allFirsCompleted once per round of stale FIRs: if three go stale, the first two
// completions still find an incomplete one and the third sends it. It precedes the resultCompleted
// of that last FIR.
void SignalFlowSim::onCalculatorCompleted(const FullCurveId &id)
{
    if (id.kind == FullCurveId::Fir && mFirsPending && allFirsComplete()) {
        // Lowered before the signal, so that a slot that makes a FIR stale again starts a new
        // round whose flag is not wiped afterwards.
        mFirsPending = false;
        Q_EMIT allFirsCompleted();
    }
    Q_EMIT resultCompleted(id);
}

bool SignalFlowSim::allFirsComplete() const
{
    // Every routed output counts: a FIR of an output fed only by a later input is written back too.
    for (const QList<int> &outs : mRouting)
        for (int j : outs)
            if (!isCurveComplete(FullCurveId{FullCurveId::Fir, FullCurveId::Output, j}))
                return false;
    // Also reached when nothing is routed: an empty routing counts as complete.
    return true;
}

void SignalFlowSim::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty())
        return;
    const QString tag = addr.last().tag;
    // A target delay changes no routing, so it is passed on without a rebuild. For
    // /device/output[3]/crossover-fir/target-delay the signal carries output 3 and the new value.
    if (tag == QLatin1String("target-delay") && addr.containsTag(QStringLiteral("crossover-fir"))) {
        Q_EMIT latencyChanged(addr.tagIndex(QStringLiteral("output")), mPreset->value(addr).toDouble());
        return;
    }
    // Unlike a structure change, this rebuilds directly within the preset's signal. Other values
    // leave the graph as it is.
    if (tag == QLatin1String("inputtype") || tag == QLatin1String("samplerate"))
        rebuild();
}

void SignalFlowSim::onPresetStructureChanged(const Tebik::TIAddr &parent)
{
    // Just children added or removed directly below /device count, which is where the inputs and
    // outputs sit.
    if (parent == Tebik::TIAddr::fromString(QStringLiteral("/device")))
        rebuild();
}

std::shared_ptr<CurveCalculator> SignalFlowSim::calculator(const FullCurveId &id) const
{
    return mCalculators.value(id);
}

FirCurveCalculator *SignalFlowSim::firCalculator(const FullCurveId &id) const
{
    // The cast yields null both for an unknown id and for a calculator of another type, so callers
    // need a single check.
    return dynamic_cast<FirCurveCalculator *>(mCalculators.value(id).get());
}

bool SignalFlowSim::hasCurve(const FullCurveId &id) const
{
    return mCalculators.contains(id);
}

bool SignalFlowSim::isCurveComplete(const FullCurveId &id) const
{
    const auto c = calculator(id);
    // An id without a calculator counts as not complete, which keeps allFirsComplete() false for
    // it.
    return c && c->stateId() == 2;
}

// The id has to be one for which hasCurve() holds, and the same goes for the result getters from
// here to firFilter().
void SignalFlowSim::requestCurve(const FullCurveId &id)
{
    calculator(id)->request();
}

Tebik::ComplexCurve SignalFlowSim::complexCurve(const FullCurveId &id) const
{
    return calculator(id)->complexCurve();
}

Tebik::ComplexCurve SignalFlowSim::complexCurveOn(const FullCurveId &id, const Tebik::SamplingMetaData &grid) const
{
    return calculator(id)->complexCurveOn(grid);
}

CurveData SignalFlowSim::curveResult(const FullCurveId &id) const
{
    return calculator(id)->result();
}

const Tebik::FirFilter *SignalFlowSim::firFilter(const FullCurveId &id) const
{
    return calculator(id)->firFilter();
}

int SignalFlowSim::firImpulseCentre(const FullCurveId &id) const
{
    const FirCurveCalculator *fir = firCalculator(id);
    return fir ? fir->impulseCentre() : -1;
}

bool SignalFlowSim::isFirDesigned(const FullCurveId &id) const
{
    const FirCurveCalculator *fir = firCalculator(id);
    return fir && fir->hasDesignedFilter();
}

DelayValue SignalFlowSim::firTiming(int output) const
{
    const FirCurveCalculator *fir = firCalculator(FullCurveId{FullCurveId::Fir, FullCurveId::Output, output});
    return fir ? fir->timing() : DelayValue{};
}

QList<int> SignalFlowSim::resultTypes(const FullCurveId &id) const
{
    const auto c = calculator(id);
    return c ? c->resultTypes() : QList<int>();
}

bool SignalFlowSim::hasInputEq() const
{
    const Tebik::TreeItemDescription *input = mPreset->itemDescription(QStringLiteral("input"));
    // Asks the preset's description and not its content, so the answer is true even while no EQ
    // item exists under an input.
    return input && input->childSpec(QStringLiteral("eq")).maxElements > 0;
}

int SignalFlowSim::inputCount() const
{
    return mPreset->deviceItem()->childCount(QStringLiteral("input"));
}

int SignalFlowSim::outputCount() const
{
    return Tebik::deviceOutputCount(*mPreset);
}

QString SignalFlowSim::inputTypeName(int input) const
{
    const QVariant v = mPreset->value(inputAddr(input).child(QStringLiteral("inputtype")));
    // A missing type falls back to 0, the same default rebuild() assumes.
    return Tebik::inputtypeName(v.isValid() ? v.toInt() : 0);
}

QString SignalFlowSim::outputName(int output) const
{
    return OutputLayout(*mPreset).outputName(Tebik::deviceOutputAddr(output));
}

bool SignalFlowSim::isOutputMuted(int output) const
{
    const Tebik::TreeItem *item = mPreset->findItem(Tebik::deviceOutputAddr(output).child(QStringLiteral("mute")));
    // An output without a mute node counts as not muted.
    return item && item->value().toBool();
}

// Here the node is required, since the item is used without a check; the output must have a
// crossover-fir with a target-delay.
double SignalFlowSim::targetDelay(int output) const
{
    return mPreset
        ->item(Tebik::deviceOutputAddr(output).child(QStringLiteral("crossover-fir")).child(QStringLiteral("target-delay")))
        ->value()
        .toDouble();
}

} // namespace Tebil
